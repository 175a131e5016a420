// The launch order, what it refuses to start on, and what going to the background saves.
#include "ContentFixture.h"
#include "GameTestSupport.h"

#include "app/AppDelegate.h"
#include "core/Settings.h"
#include "core/Singleton.h"
#include "core/Static.h"
#include "core/Util.h"
#include "data/CubeData.h"
#include "data/DrillData.h"
#include "data/FactoryData.h"
#include "data/GlobalString.h"
#include "data/LabData.h"
#include "data/LevelData.h"
#include "data/QuestData.h"
#include "data/ResourceData.h"
#include "data/StorageData.h"

#include "engine/Audio.h"
#include "engine/SettingsStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// One flag per launch step that leaves something behind, in launch order: design space, frame
// interval, language, first-run flags, strings, quests, resources, drill, levels, lab, factory.
std::string loaded(const eng::Director& director) {
    // The result has eleven digits, so "11100000000" means that design space, frame interval and
    // language are set and nothing later is.
    auto flag = [](bool b) { return b ? '1' : '0'; };
    std::string s;
    s += flag(director.getDesignResolution().width == 960 && director.getDesignResolution().height == 640);
    // An exact comparison works because the literal is the same double as 1.0 / 60.0.
    s += flag(director.getAnimationInterval() == 0.016666666666666666);
    // hasInstance() is asked first, here and below, so that looking does not itself create the
    // singleton. This digit stays 0 in a launch in English.
    s += flag(Singleton<Static>::hasInstance() && Singleton<Static>::instance()->language == "ko");
    s += flag(isFirst == 1 && isFirstHold == 1);
    s += flag(Singleton<GlobalString>::hasInstance() && !Singleton<GlobalString>::instance()->strings().empty());
    s += flag(MAXQUESTCOUNT > 0);
    s += flag(Singleton<ResourceData>::hasInstance() && Singleton<ResourceData>::instance()->planetCount > 0);
    s += flag(Singleton<DrillData>::hasInstance() && !Singleton<DrillData>::instance()->powers().empty());
    s += flag(Singleton<LevelData>::hasInstance() && !Singleton<LevelData>::instance()->getFactoryTable(5).empty());
    s += flag(Singleton<LabData>::hasInstance() && !Singleton<LabData>::instance()->labs().empty());
    // Three tables share the last digit, which turns 1 only once the cube, storage and factory
    // tables are all filled.
    s += flag(Singleton<CubeData>::hasInstance() && Singleton<StorageData>::hasInstance() && Singleton<FactoryData>::hasInstance() &&
              !Singleton<FactoryData>::instance()->planets().empty() && !Singleton<StorageData>::instance()->planets().empty() &&
              Singleton<CubeData>::instance()->rows().size() == 6);
    return s;
}

// Starts every flag of loaded() at 0, so that a 1 can only come from the launch. The content is a
// small written set in the temporary directory, which a test may damage before it launches.
class LaunchTest : public GameTest {
protected:
    LaunchTest() {
        writeContentFixture(dir.path());
        // Stored as 1 because 0 is also the default: a flag that reads 1 must have come from the
        // store.
        settings.setIntegerForKey("FIRST", 1);
        settings.setIntegerForKey("HOLD", 1);
        director.setSettings(&settings);
        // Deliberately not the launch's 960 x 640 and 1/60 s, or the first two digits would be 1
        // before step 1.
        director.setDesignResolution({100, 100});
        director.setAnimationInterval(1.0 / 30.0);
    }

    // Every slot records what it saw, so a test reads the whole order of events.
    AppHooks recordingHooks() {
        // The hooks write to the fixture's own list, which outlives an application object local to
        // a test, so the saves made as that object ends are still recorded.
        AppHooks hooks;
        // Called before the work of the step it names: "step 2 10000000000" shows what step 1
        // left.
        hooks.onStep = [this](int step) { events.push_back("step " + std::to_string(step) + " " + loaded(director)); };
        hooks.readPlayerRecord = [this](std::string*) {
            // The quest count is logged because it has to be known by the time the record is read;
            // a 0 here would mean the quest table came too late.
            events.push_back("read player record, quests: " + std::to_string(MAXQUESTCOUNT));
            return true;
        };
        hooks.readOwnedLevels = [this](std::string*) {
            events.push_back("read owned levels " + loaded(director));
            return true;
        };
        hooks.readHistory = [this](std::string*) {
            events.push_back("read history " + loaded(director));
            return true;
        };
        hooks.runFirstScene = [this] { events.push_back("title scene"); };
        // The argument says which parts the launch has read, and only those are logged, so a test
        // sees exactly what the application offers for saving.
        hooks.saveGame = [this](SaveParts read) {
            if (read.record) events.push_back("save player record");
            if (read.levels) events.push_back("save owned levels");
            if (read.history) events.push_back("save history");
            return SaveParts{false, false, false};
        };
        hooks.stopFrameLoop = [this] { events.push_back("stop frame loop"); };
        hooks.startFrameLoop = [this] { events.push_back("start frame loop"); };
        return hooks;
    }

    eng::MemorySettingsStore settings;
    std::vector<std::string> events;
};

}  // namespace

TEST_F(LaunchTest, FourteenStepsInOrderWithTheQuestCountBeforeThePlayerRecord) {
    {
        // The inner scope ends the application object before the last check, which looks at what
        // its end saved.
        AppDelegate app;
        app.setLanguageOption("ko");
        app.setHooks(recordingHooks());
        std::string error;
        ASSERT_TRUE(app.launch(&error)) << error;
        EXPECT_TRUE(app.isLaunched());
        // Each digit turns 1 in the line after the step that did the work. The strings are read in
        // step 5, so the fifth digit is still 0 at "step 5 11110000000" and 1 at "step 6
        // 11111000000".
        const std::vector<std::string> expected = {
            "step 1 00000000000",
            "step 2 10000000000",
            "step 3 11000000000",
            "step 4 11100000000",
            "step 5 11110000000",
            "step 6 11111000000",
            "step 7 11111100000",
            "read player record, quests: " + std::to_string(kFixtureQuestCount),
            "step 8 11111100000",
            "step 9 11111110000",
            "step 10 11111111000",
            "read owned levels 11111111100",  // after the level tables, before the lab
            "step 11 11111111100",
            "step 12 11111111110",
            "step 13 11111111111",
            "read history 11111111111",
            "step 14 11111111111",
            "title scene",
        };
        EXPECT_EQ(events, expected);

        // Tables are read once per run.
        events.clear();
        // A second launch reports success without running a step or a read hook.
        EXPECT_TRUE(app.launch());
        EXPECT_TRUE(events.empty());
        events.clear();
    }
    // The application object's end saves like the background does.
    EXPECT_EQ(events, (std::vector<std::string>{"save player record", "save owned levels", "save history"}));
}

TEST_F(LaunchTest, BackgroundSavesAllThreeAndStopsTheMusicWhichStaysOff) {
    AppDelegate app;
    app.setLanguageOption("en");
    app.setHooks(recordingHooks());
    ASSERT_TRUE(app.launch());
    // Started after the launch so that there is music to stop; otherwise the check that none is
    // playing would pass without proving anything.
    director.getAudio().playBackgroundMusic("bgm/bgm_map.mp3", true);
    events.clear();

    app.enterBackground();
    // The frame loop stops before the first save, so no frame can change the game between the
    // three.
    EXPECT_EQ(events, (std::vector<std::string>{"stop frame loop", "save player record", "save owned levels", "save history"}));
    EXPECT_TRUE(app.isFrameLoopStopped());
    EXPECT_FALSE(director.getAudio().isBackgroundMusicPlaying());

    events.clear();
    app.enterForeground();
    EXPECT_EQ(events, (std::vector<std::string>{"start frame loop"}));
    EXPECT_FALSE(app.isFrameLoopStopped());
    // Coming back restarts the frame loop only; the music is not resumed.
    EXPECT_FALSE(director.getAudio().isBackgroundMusicPlaying());

    // Going away twice saves twice, even with nothing changed.
    events.clear();
    app.enterBackground();
    app.enterBackground();
    EXPECT_EQ(std::count(events.begin(), events.end(), "save history"), 2);
}

TEST_F(LaunchTest, EachLanguageReadsOnlyItsOwnFiles) {
    struct Case {
        const char* option;
        const char* otherStrings;
        const char* otherQuests;
        const char* language;
        const char* stringTen;
    };
    const Case cases[] = {{"ko", "string_en.dat", "quest_en.dat", "ko", "글 10\n글 "},
                          {"en", "string_ko.dat", "quest.dat", "en", "Text 10\nText "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        // The second round must not find the first one's tables in memory, and the content is
        // written again because the first round deleted two of its files.
        resetTestState();
        writeContentFixture(dir.path());
        // With the other language's strings and quests gone, a launch that tried to read them
        // would fail on a missing file.
        std::remove(dir.file(c.otherStrings).c_str());
        std::remove(dir.file(c.otherQuests).c_str());
        AppDelegate app;
        app.setLanguageOption(c.option);
        std::string error;
        ASSERT_TRUE(app.launch(&error)) << error;
        EXPECT_EQ(Singleton<Static>::instance()->language, c.language);
        // The string table keeps "|n"; the screens turn it into a line break.
        EXPECT_EQ(Util::replaceAll(Singleton<GlobalString>::instance()->getString2(10), "|n", "\n"), c.stringTen);
    }
}

TEST_F(LaunchTest, AMissingTableStopsTheLaunchWithItsName) {
    std::remove(dir.file("lab_info.dat").c_str());
    {
        AppDelegate app;
        app.setLanguageOption("ko");
        app.setHooks(recordingHooks());
        std::string error;
        // Has to exist before the launch to catch the line logged during it.
        eng::LogCapture log;
        EXPECT_FALSE(app.launch(&error));
        EXPECT_FALSE(app.isLaunched());
        EXPECT_NE(error.find("lab_info.dat"), std::string::npos) << error;
        EXPECT_NE(error.find("not found"), std::string::npos) << error;
        EXPECT_TRUE(log.contains("cannot start: lab_info.dat"));
        // Guards the back() below, which is undefined on an empty list.
        ASSERT_FALSE(events.empty());
        // The step is announced before its table is read, so step 11 appears although it failed,
        // with the lab digit still 0.
        EXPECT_EQ(events.back(), "step 11 11111111100");  // nothing after the lab step ran
        events.clear();
    }
    // What was read before the fault is saved as usual; the history never was, so it is not.
    EXPECT_EQ(events, (std::vector<std::string>{"save player record", "save owned levels"}));
}

TEST_F(LaunchTest, NothingUnreadIsEverSaved) {
    // The quest table is short, so the player record is never read: saving it would replace the
    // stored one with an empty record.
    writeFile(dir.file("quest.dat"), "1;0;Quest;0;1;0\n");
    {
        // Scoped so that both ways of saving are tried after the failed launch: going to the
        // background, and the end of the object.
        AppDelegate app;
        app.setLanguageOption("ko");
        app.setHooks(recordingHooks());
        std::string error;
        EXPECT_FALSE(app.launch(&error));
        EXPECT_NE(error.find("quest.dat:1:"), std::string::npos) << error;
        events.clear();
        app.enterBackground();
        // The frame loop is stopped even though the launch failed, but no save is asked for.
        EXPECT_EQ(events, (std::vector<std::string>{"stop frame loop"}));
        events.clear();
    }
    EXPECT_TRUE(events.empty());
}

TEST_F(LaunchTest, APlayerRecordThatCannotBeReadStopsTheLaunch) {
    AppHooks hooks = recordingHooks();
    // Replaces one hook and keeps the others. The hook gives only the reason; the launch puts
    // "cannot start: " in front of it.
    hooks.readPlayerRecord = [](std::string* error) {
        *error = "the player save is cut short";
        return false;
    };
    AppDelegate app;
    app.setHooks(hooks);
    std::string error;
    EXPECT_FALSE(app.launch(&error));
    EXPECT_EQ(error, "cannot start: the player save is cut short");
    // Resources are the next table after the player record, so their absence shows that the launch
    // went no further.
    EXPECT_FALSE(Singleton<ResourceData>::hasInstance());
}

TEST_F(LaunchTest, FirstRunFlagsDefaultToZero) {
    // An empty store takes the place of the fixture's, which holds 1 for both keys.
    eng::MemorySettingsStore fresh;
    director.setSettings(&fresh);
    // 7 is neither the default nor a stored value, so the zeros below must have been written by
    // the launch.
    isFirst = 7;
    isFirstHold = 7;
    AppDelegate app;
    ASSERT_TRUE(app.launch());
    EXPECT_EQ(isFirst, 0);
    EXPECT_EQ(isFirstHold, 0);
}
