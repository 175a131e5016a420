// The sprite sheets the game's pictures come in, loaded together before any screen that shows them.
#include "core/ArtSheets.h"

#include "core/UtilImage.h"
#include "engine/Armature.h"
#include "engine/Director.h"

#include <dirent.h>

const std::vector<std::string>& ArtSheets::names() {
    // The bar and common buttons, the mining screen's panels, the help's pictures, the lab's pictures.
    // Frame names are the same in every sheet's namespace, so which sheet holds a picture only groups
    // them. The order is the title's, which loads them one by one behind its ring.
    static const std::vector<std::string> sheets{"game_ui", "layer0", "event", "lab"};
    return sheets;
}

bool ArtSheets::loadAll() {
    bool all = true;
    for (const std::string& sheet : names()) all = UtilImage::loadImageByPlist(sheet) && all;
    return all;
}

void ArtSheets::registerAnimations(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        const std::string suffix = ".ExportJson";
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            eng::Director::get().getArmatureDataManager().addArmatureFileInfo(name);
    }
    closedir(dir);
}
