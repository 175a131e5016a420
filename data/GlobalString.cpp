// The string table: every text a screen shows, by number, in the language chosen at launch.
#include "data/GlobalString.h"

#include "core/Singleton.h"
#include "core/Static.h"
#include "data/UserData.h"

#include "engine/Director.h"

// Loads the texts of one language into a map keyed by the number that starts each line, and hands
// them out by that number. The file name comes from the language held in Static, so that must be
// set before readString is called.
bool GlobalString::readString(TableError* error) {
    const std::string name = "string_" + Singleton<Static>::instance()->language + ".dat";
    return readStringFile(eng::Director::get().getFileUtils(), name, error);
}

bool GlobalString::readStringFile(const eng::FileUtils& files, const std::string& name, TableError* error) {
    strings_.clear();
    TableFile file;
    bool ok = file.open(files, name);
    std::vector<std::string> fields;
    for (size_t i = 0; ok && i < file.lineCount(); ++i) {
        if (!file.needFields(i, 2, "a string line: number;text", fields)) {
            ok = false;
            break;
        }
        eng::RefPtr<GString> entry(new GString);
        entry->text = fields[1];
        strings_.set(UserData::toInt(fields[0]), entry);
    }
    if (!ok && error) *error = file.error();
    return ok;
}

// The pointer leads into the table's own entry, so do not keep it across another read, which
// clears the table; getString2 gives a copy that lasts.
const char* GlobalString::getString(int n) const {
    if (const GString* entry = strings_.get(n)) return entry->text.c_str();
    missing_.miss("string " + std::to_string(n) + " is not in the string table");
    return "";
}

std::string GlobalString::getString2(int n) const { return getString(n); }
