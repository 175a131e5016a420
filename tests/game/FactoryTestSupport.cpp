// A mining-screen test bed: the content fixture, a fresh player on planet 0, sound and a running scene.
#include "FactoryTestSupport.h"

#include "ContentFixture.h"

#include "core/Settings.h"
#include "core/Singleton.h"
#include "data/EventData.h"
#include "data/FactoryData.h"
#include "data/GlobalString.h"
#include "data/LabData.h"
#include "data/QuestData.h"
#include "data/ResourceData.h"
#include "data/StorageData.h"
#include "player/HistoryData.h"
#include "player/MyInfoData.h"

#include <algorithm>

namespace {

// Planet 0 produces every 0.5 s at factory level 0, every 2 s at level 1 and every 0.05 s at
// level 2; the other planets are slow. Cargo level 0 holds 1000, level 1 a million.
const char* const kFactoryTable = "5\n3\n0.5;1\n2.0;2\n0.05;3\n3\n9;1\n9;1\n9;1\n3\n9;1\n9;1\n9;1\n3\n9;1\n9;1\n9;1\n3\n9;1\n9;1\n9;1\n";
const char* const kStorageTable = "5\n2\n1000\n1000000\n2\n1000\n1000000\n2\n1000\n1000000\n2\n1000\n1000000\n2\n1000\n1000000\n";

std::string emptySave() {
    std::string text = "7;1000\n0;0;0\n0\n0;0;0;0;0;\n0;0;0;0;0;\n5\n0\n0\n0\n0\n0\n18\n";
    for (int p = 0; p < 5; ++p) {
        text += std::to_string(p) + "\n";
        for (int id = 0; id < 18; ++id) text += "0;0\n";
    }
    text += "20;\n";
    for (int id = 0; id < 20; ++id) text += std::to_string(id) + ";0;0;0;0.000000;0.000000;0\n";
    text += "0\n" + std::to_string(kFixtureQuestCount) + "\n";
    for (int q = 0; q < kFixtureQuestCount; ++q) text += "0;0;\n";
    return text;
}

}  // namespace

MiningTest::MiningTest() {
    writeContentFixture(dir.path());
    write("factory_info.dat", kFactoryTable);
    write("storage_info.dat", kStorageTable);
    // The panels' animation files are the shipped ones.
    files.setSearchPaths({dir.path(), std::string(BEDROCKLY_ASSETS_DIR) + "/anim"});
    files.setWritablePath(dir.file("writable"));
    director.setSettings(&settings);
    director.setAudio(&audio);
    gSound = 1;

    EXPECT_TRUE(Singleton<GlobalString>::instance()->readString());
    EXPECT_TRUE(Singleton<QuestData>::instance()->readQuestData());
    EXPECT_TRUE(Singleton<ResourceData>::instance()->readRsourceBase());
    EXPECT_TRUE(Singleton<ResourceData>::instance()->readResourceData());
    EXPECT_TRUE(Singleton<LabData>::instance()->readLabData());
    EXPECT_TRUE(Singleton<StorageData>::instance()->readStorageData());
    EXPECT_TRUE(Singleton<FactoryData>::instance()->readFactoryData());

    Singleton<HistoryData>::destroyInstance();
    Singleton<MyInfoData>::destroyInstance();
    settings.setStringForKey("MYINFO", emptySave());
    settings.setIntegerForKey("FIRST", 1);
    UtilImage::loadFirst();
    info = Singleton<MyInfoData>::instance();
    std::string error;
    EXPECT_TRUE(info->readMyInfo(&error)) << error;

    scene = eng::Scene::create();
    director.runWithScene(scene);
    director.stepFrame();
    audio.clearCalls();
}

MiningTest::~MiningTest() {
    // The panels go while the director, its sound and the player record they use are all there.
    scene->removeAllChildren();
    scene.reset();
    Singleton<MyInfoData>::destroyInstance();
    Singleton<HistoryData>::destroyInstance();
}

void MiningTest::frames(int n) {
    for (int i = 0; i < n; ++i) director.stepFrame();
}

bool MiningTest::played(const std::string& file) const {
    const std::string wanted = "playEffect " + file + " ";
    return std::any_of(audio.calls().begin(), audio.calls().end(),
                       [&](const std::string& line) { return line.rfind(wanted, 0) == 0; });
}
