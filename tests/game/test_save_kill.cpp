// A process killed at any moment of saving leaves a whole save behind, the old one or the new one.
#include "GameTestSupport.h"
#include "KillAtRandom.h"

#include "core/Settings.h"
#include "core/Singleton.h"
#include "data/QuestData.h"
#include "player/MyInfoData.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <random>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Puts the save through repeated kills. A child process stamps the record and saves it without
// pause until KillAtRandom ends it, then the parent opens the same store and judges what was left
// there. The coin number ties the rounds together: stamp derives the other tested fields from it,
// stampMismatch works them out again after loading, and a child carries on from the number it
// finds stored. The parent can therefore tell a mixed save from a whole one, and a lost save from
// a landed one.
const int kKills = 220;

// Every saved field is a function of the coins, so a save put together from two different
// records cannot pass for either of them.
void stamp(MyInfoData& data, int64_t c) {
    // For c = 1000 the star is 0, the drill level 13, the depth of planet 2 is 10002 and its stock
    // 3 is 1003.
    data.info.coin = c;
    data.info.star = c % 1000;
    data.info.drillLevel = static_cast<int>(c % 21);
    for (int p = 0; p < 5; ++p) {
        data.getPlanetInfo(p)->meter = c * 10 + p;
        for (int id = 0; id < 18; ++id) data.setResourceQt(p, id, c + id);
    }
    for (int id = 0; id < 20; ++id) {
        MyLab* lab = data.getLabData(id);
        lab->count = static_cast<int>((c + id) % 100);
        // Quarters and halves this small are exact in a float, so stampMismatch can compare the
        // timers with != and needs no tolerance.
        lab->timer1 = static_cast<float>(c % 4096) * 0.25f;
        lab->timer2 = static_cast<float>(c % 7) + 0.5f;
    }
    data.quests().get(0)->progress = c;
}

// Empty when the record is one stamp throughout.
std::string stampMismatch(const MyInfoData& data) {
    // The coins are taken as the truth and the rest is checked against them. The formulas mirror
    // those in stamp, so a change to one has to be made in the other.
    const int64_t c = data.info.coin;
    if (data.info.star != c % 1000 || data.info.drillLevel != c % 21) return "currencies or levels";
    for (int p = 0; p < 5; ++p) {
        if (data.getPlanetInfo(p)->meter != c * 10 + p) return "depth of planet " + std::to_string(p);
        for (int id = 0; id < 18; ++id) {
            if (data.getResourceQt(p, id) != c + id) return "stock " + std::to_string(id) + " of planet " + std::to_string(p);
        }
    }
    for (int id = 0; id < 20; ++id) {
        const MyLab* lab = data.getLabData(id);
        if (lab->count != (c + id) % 100 || lab->timer1 != static_cast<float>(c % 4096) * 0.25f ||
            lab->timer2 != static_cast<float>(c % 7) + 0.5f)
            return "lab " + std::to_string(id);
    }
    if (data.quests().get(0)->progress != c) return "quest progress";
    return "";
}

// Parent and child open the same two places; that is how a save passes from one to the other.
struct Paths {
    std::string db;
    std::string writable;
};

// Drops the record in memory before reading, so that the fields compared afterwards come from the
// store. The quest table is read before the record. The director gets pointers to files and store,
// so both must live as long as it uses them.
MyInfoData& loadRecord(eng::Director& director, eng::FileUtils& files, eng::SettingsStore& store, const Paths& paths) {
    files.setSearchPaths({BEDROCKLY_ASSETS_DIR});
    files.setWritablePath(paths.writable);
    director.setFileUtils(&files);
    director.setSettings(&store);
    resetTestState();
    Singleton<MyInfoData>::destroyInstance();
    Singleton<QuestData>::instance()->readQuestData();
    UtilImage::loadFirst();
    MyInfoData& data = *Singleton<MyInfoData>::instance();
    data.readMyInfo();
    return data;
}

// The child: saves a new stamp as fast as it can until it is killed.
[[noreturn]] void saveUntilKilled(const Paths& paths, KillAtRandom<>& kills) {
    eng::setLogSink([](const std::string&) {});
    eng::Director director;
    eng::FileUtils files;
    eng::SqliteSettingsStore store;
    // A child that cannot start leaves with its own status, 2 to 4, which tells the step that
    // failed. _exit runs no destructors and no exit handlers.
    if (!store.open(paths.db)) _exit(2);
    MyInfoData& data = loadRecord(director, files, store, paths);
    if (data.getReadSource() != MyInfoData::Source::Stored) _exit(3);
    // Numbers go on rising from child to child: after the first launch's 1000 the first child
    // begins with 1001.
    int64_t c = data.info.coin + 1;
    stamp(data, c);
    if (!data.saveMyInfo()) _exit(4);
    // From here on one more save has landed, whenever the kill comes.
    kills.started();
    for (;;) {
        stamp(data, ++c);
        data.saveMyInfo();
    }
}

}  // namespace

TEST(SaveKill, EveryKillLeavesAWholeSave) {
    TempDir dir;
    const Paths paths{dir.file("settings.db"), dir.file("writable")};
    eng::LogCapture quiet;
    eng::Director director;
    eng::FileUtils files;

    // The first launch makes the save the children start from.
    int64_t last = 0;
    {
        eng::SqliteSettingsStore store;
        ASSERT_TRUE(store.open(paths.db));
        MyInfoData& data = loadRecord(director, files, store, paths);
        ASSERT_EQ(data.getReadSource(), MyInfoData::Source::StartingFile);
        stamp(data, 1000);
        ASSERT_TRUE(data.saveMyInfo());
        last = 1000;
        store.close();
    }

    KillAtRandom<> kills(20240611u, 4000);
    int64_t saves = 0;
    const auto began = std::chrono::steady_clock::now();
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        ASSERT_TRUE(kills.round([&] { saveUntilKilled(paths, kills); }));

        eng::SqliteSettingsStore store;
        ASSERT_TRUE(store.open(paths.db));
        std::string why;
        const std::string saved = store.getStringForKey("MYINFO", "");
        ASSERT_TRUE(MyInfoData::checkSaveText(saved, &why)) << why;
        ASSERT_TRUE(MyInfoData::checkSaveText(store.getStringForKey("MYINFO_BAK", ""), &why)) << "backup: " << why;

        MyInfoData& data = loadRecord(director, files, store, paths);
        ASSERT_EQ(data.getReadSource(), MyInfoData::Source::Stored);
        ASSERT_EQ(stampMismatch(data), "");
        // The child saves last + 1 before it calls started(), so an equal number would already
        // mean a lost save.
        ASSERT_GT(data.info.coin, last) << "a kill took back a save that had landed";
        // Each stamp adds one coin, so going from 1000 to 1007 counts as seven saves.
        saves += data.info.coin - last;
        last = data.info.coin;
        store.close();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf("%d kills, %lld saves landed, %.1f s\n", kKills, static_cast<long long>(saves), seconds);
    Singleton<MyInfoData>::destroyInstance();
    resetTestState();
}
