// The exit prompt of every scene: one prompt however often the back key is pressed, a cancel that gives the screen back, and what quitting saves before the game ends.
#include "CenterFixture.h"
#include "TitleFixture.h"

#include "bridge/JniHelpers.h"
#include "center/SceneCenter.h"
#include "core/Singleton.h"
#include "core/UtilImage.h"
#include "data/LevelData.h"
#include "game/SceneGame.h"
#include "player/HistoryData.h"
#include "player/MyInfoData.h"
#include "scenes/SceneEnd.h"
#include "scenes/SceneMap.h"
#include "scenes/SceneProg.h"
#include "scenes/SceneTitle.h"
#include "widgets/LayerExit.h"

#include "engine/ui/Button.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

// One screen to quit from. The name picks the scene in showParam() and also ends the test's name,
// so it must be made of characters GoogleTest accepts there, without blanks or hyphens.
struct ExitCase {
    const char* screen;
    // Quitting here stores the record, the owned levels and the history; elsewhere nothing.
    bool savesProgress;
};

// GoogleTest finds this by argument type, so it has to stay in the namespace of ExitCase; failures
// then show the screen's name instead of raw bytes.
void PrintTo(const ExitCase& c, std::ostream* out) { *out << c.screen; }

// Runs the same prompt test on each screen, on top of what TitleTest sets up.
class ExitPromptTest : public TitleTest, public ::testing::WithParamInterface<ExitCase> {
protected:
    ExitPromptTest() {
        JniHelpers::setHost(&host);
        for (const char* file : {"mainmap", "ui2"})
            EXPECT_TRUE(director.getArmatureDataManager().addArmatureFileInfo(std::string(file) + ".ExportJson")) << file;
        gTutoMap = 0;
    }
    // The host is a member and is destroyed after this body, so the global pointer to it has to be
    // cleared first.
    ~ExitPromptTest() override { JniHelpers::setHost(nullptr); }

    // Shows the scene the parameter names. The last return serves "mining", and would also take a
    // name not listed above.
    eng::Node* showParam() {
        const std::string which = GetParam().screen;
        if (which == "title") return show<SceneTitle>();
        if (which == "prologue") return show<SceneProg>();
        if (which == "ending") return show<SceneEnd>();
        if (which == "map") return show<SceneMap>();
        if (which == "centre") return show<SceneCenter>();
        return show<SceneGame>();
    }

    RecordingHost host;
};

TEST_P(ExitPromptTest, TheBackKeyAsksOnceAndQuittingSavesWhatTheScreenHolds) {
    eng::Node* screen = showParam();
    ASSERT_NE(screen, nullptr);
    seconds(5);  // the title is ready for a touch by now
    // What play leaves in memory since the last saves: both records changed and a moment to tell.
    if (GetParam().savesProgress) {
        // Gives quitting something to store: without fresh changes, the values compared at the end
        // could come from an earlier save.
        changeBothRecords();
        Singleton<HistoryData>::instance()->addHistory("a moment before quitting", 0, 0);
        // With the old file gone, history.dat on disk means it was written after this point, which
        // the order check below relies on.
        std::filesystem::remove(dir.file("history.dat"));
    }
    const bool historyBefore = std::filesystem::exists(dir.file("history.dat"));
    // Forgets what showing the screen wrote, so that only writes from the first back key on are
    // judged.
    settings.writes.clear();

    back();
    back();
    int prompts = 0;
    // Counted by type, because a lookup by tag returns one child and would hide a second prompt.
    for (const auto& child : screen->getChildren()) prompts += dynamic_cast<LayerExit*>(child.get()) != nullptr;
    EXPECT_EQ(prompts, 1);
    auto* prompt = dynamic_cast<LayerExit*>(screen->getChildByTag(LayerExit::kTag));
    ASSERT_NE(prompt, nullptr);
    tap(prompt->getCancelButton());
    EXPECT_EQ(screen->getChildByTag(LayerExit::kTag), nullptr);
    if (auto* title = dynamic_cast<SceneTitle*>(screen)) {
        EXPECT_FALSE(title->isLoading()) << "a touch on the prompt is the prompt's alone";
    }
    EXPECT_FALSE(ISEXIT);
    back();
    prompt = dynamic_cast<LayerExit*>(screen->getChildByTag(LayerExit::kTag));
    ASSERT_NE(prompt, nullptr) << "a fresh prompt after a cancel";
    // Time passing under an open prompt must not end the game; only the confirm button below may.
    seconds(1);  // what runs underneath goes on
    EXPECT_FALSE(director.isEnded());
    tap(prompt->getConfirmButton());
    EXPECT_TRUE(director.isEnded());
    EXPECT_FALSE(ISEXIT);

    if (!GetParam().savesProgress) {
        // The message is evaluated only on failure, when the list has a first entry to name.
        EXPECT_TRUE(settings.writes.empty()) << settings.writes.front().key;
        EXPECT_EQ(std::filesystem::exists(dir.file("history.dat")), historyBefore);
        return;
    }
    // Finds the first write of a key, or end() if there was none, hence the two assertions before
    // either result is used.
    auto first = [&](const std::string& key) {
        return std::find_if(settings.writes.begin(), settings.writes.end(),
                            [&](const RecordingSettings::Write& w) { return w.key == key; });
    };
    const auto info = first("MYINFO");
    const auto hold = first("MYHOLD");
    ASSERT_NE(info, settings.writes.end());
    ASSERT_NE(hold, settings.writes.end());
    EXPECT_LT(info - settings.writes.begin(), hold - settings.writes.begin()) << "the record first";
    EXPECT_FALSE(hold->historyOnDisk) << "the owned levels go in the record's commit, before the history";
    // The stored texts must equal what the records give now, so the late changes are in them.
    EXPECT_EQ(settings.getStringForKey("MYINFO", ""), record().saveText());
    EXPECT_EQ(settings.getStringForKey("MYHOLD", ""), Singleton<LevelData>::instance()->holdText());
    EXPECT_NE(readFile(dir.file("history.dat")).find("a moment before quitting"), std::string::npos) << "the history";
}

INSTANTIATE_TEST_SUITE_P(Screens, ExitPromptTest,
                         ::testing::Values(ExitCase{"title", false}, ExitCase{"prologue", false}, ExitCase{"ending", false},
                                           ExitCase{"map", true}, ExitCase{"mining", true}, ExitCase{"centre", true}),
                         [](const ::testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.screen); });

}  // namespace
