// What one save costs the disk: flushes counted around the real saves of a launched game on a real store.
#include "../../bench/FlushCounter.h"

#include "GameTestSupport.h"

#include "app/AppDelegate.h"
#include "app/PlayerHooks.h"
#include "core/SaveCopy.h"
#include "core/SaveSet.h"
#include "core/Singleton.h"
#include "data/LevelData.h"
#include "player/HistoryData.h"
#include "player/MyInfoData.h"

#include "engine/SettingsStore.h"
#include "engine/SlotFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

const std::string kAssets = BEDROCKLY_ASSETS_DIR;

class SaveFlushesTest : public GameTest {
protected:
    SaveFlushesTest() {
        files.setSearchPaths({kAssets});
        files.setWritablePath(dir.file("writable"));
        EXPECT_TRUE(store.open(files.writableFile("settings.db")));
        director.setSettings(&store);
        AppHooks hooks;
        addPlayerHooks(hooks);
        addPlayerSaveHooks(hooks);
        app.setHooks(hooks);
        app.setLanguageOption("en");
        EXPECT_TRUE(app.launch());
    }
    ~SaveFlushesTest() override {
        app.exit();
        store.close();
    }

    MyInfoData& record() { return *Singleton<MyInfoData>::instance(); }
    LevelData& levels() { return *Singleton<LevelData>::instance(); }
    // What the copy beside the store holds of a record.
    std::string copied(const std::string& record) {
        std::string slot;
        if (!eng::SlotFile(files.writableFile(SaveSet::kCopyFile)).read(slot)) return "<no copy>";
        return SaveCopy::parse(slot, SaveSet::kCopyAlone)[record].text;
    }

    eng::SqliteSettingsStore store;
    AppDelegate app;
};

TEST_F(SaveFlushesTest, ASaveOfBothRecordsCostsTwoFlushesAndAnUnchangedOneNone) {
    struct Case {
        const char* name;
        std::function<void()> change;
        std::function<bool()> save;
        long long most;
    };
    auto swapDrill = [this] {
        LevelTable& drill = levels().getDrillData();
        std::swap(drill.get(0)->hold, drill.get(1)->hold);
    };
    // As the shops save a purchase: the record, then the levels.
    auto upgrade = [this] { return record().saveMyInfo() && levels().saveHoldData(); };
    const Case cases[] = {
        {"an upgrade", [&] { record().addCoin(-1); swapDrill(); }, upgrade, 2},
        {"a sale", [this] { record().addCoin(5); }, [this] { return record().saveMyInfo(); }, 2},
        {"a level switched alone", swapDrill, [this] { return levels().saveHoldData(); }, 2},
        {"nothing changed", [] {}, upgrade, 0},
        // The history goes where it always went, at the background and the exit: two more.
        {"the exit",
         [&] {
             record().addCoin(1);
             swapDrill();
             Singleton<HistoryData>::instance()->addHistory("a sale", 1, 5);
         },
         [this] { return app.exit(); }, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        const long long before = flushCount();
        ASSERT_TRUE(c.save());
        const long long made = flushCount() - before;
        EXPECT_LE(made, c.most);
        if (c.most > 0) {
            EXPECT_GE(made, 2) << "a save that lands reaches the disk: the commit and the copy";
        }
        // Whatever the count, the save is whole: the store and its copy hold what is in memory.
        EXPECT_EQ(store.getStringForKey("MYINFO", ""), record().saveText());
        EXPECT_EQ(store.getStringForKey("MYHOLD", ""), levels().holdText());
        EXPECT_EQ(copied("MYINFO"), record().saveText());
        EXPECT_EQ(copied("MYHOLD"), levels().holdText());
    }
}

}  // namespace
