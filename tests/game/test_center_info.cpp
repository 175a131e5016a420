// The drill information screen: the drill's still picture in capped poses, its total power, each planet's depth, output and storage, and the depth achievements handed over on opening.
#include "CenterFixture.h"

#include "center/LayerInfo.h"
#include "core/Singleton.h"
#include "data/FactoryData.h"
#include "data/LevelData.h"
#include "data/StorageData.h"
#include "player/MyInfoData.h"

#include "engine/Armature.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// Sets levels and depths in the player's record, opens the information screen and compares what it
// shows with the data tables and with the calls the host received. The record has to be filled
// before openInfo(), because opening is the moment that picks the poses, fills the planet rows and
// asks for the achievements. The host's call list grows over openings, so a test that loops has to
// clear it between cases.
class CenterInfoTest : public CenterTest {
protected:
    CenterInfoTest() {
        // Shallow everywhere, so only what a case sets can reach an achievement.
        for (int p = 0; p < 5; ++p) record().getPlanetInfo(p)->meter = 10;
    }
    LayerInfo* openInfo() { return dynamic_cast<LayerInfo*>(open(SceneCenter::kInfo)); }
    // Names the movement a drill part stands on. A missing part reads as "(none)", so the
    // comparison fails instead of crashing.
    static std::string movement(const LayerInfo* info, int tag) {
        auto* part = dynamic_cast<eng::Armature*>(info->getDrill()->getChildByTag(tag));
        return part ? part->getAnimation()->getCurrentMovementID() : "(none)";
    }
    // Planet rows share one tag range with ten tags to a planet, so a piece of planet 3 lies at
    // kRowTag + 30 + piece, and piece numbers must stay below 10.
    static std::string number(const LayerInfo* info, int p, int piece) {
        auto* label = findTagged<eng::TextAtlas>(info->getPanel(), LayerInfo::kRowTag + 10 * p + piece);
        return label ? label->getString() : "(none)";
    }
    // Picks the unlock requests out of all host calls and keeps their order and repeats, so a test
    // can tell one request from two.
    std::vector<std::string> unlocked() const {
        std::vector<std::string> ids;
        for (const HostCall& call : host.calls)
            if (call.method == "unlockAchievement") ids.push_back(call.text);
        return ids;
    }
};

TEST_F(CenterInfoTest, TheDrillIsShownStillInItsPartsPosesUpToTheLastOneDrawn) {
    struct Case {
        int drill, engine, power;
        const char *head, *engineMove, *powerMove;
    };
    // The poses end at head 7, engine 7 and power 10. The second case stands exactly on those
    // ends; the last two go past them and must keep the last pose while the levels themselves stay
    // higher.
    const Case cases[] = {
        {3, 2, 5, "ani_drill_03", "ani_engine_02", "ani_power_05"},
        {7, 7, 10, "ani_drill_07", "ani_engine_07", "ani_power_10"},
        {9, 8, 12, "ani_drill_07", "ani_engine_07", "ani_power_10"},
        {20, 13, 17, "ani_drill_07", "ani_engine_07", "ani_power_10"},
    };
    ASSERT_NE(enterCenter(), nullptr);
    LevelData* levels = Singleton<LevelData>::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE("drill " + std::to_string(c.drill) + ", engine " + std::to_string(c.engine) + ", power " +
                     std::to_string(c.power));
        // The centre is already built here, so a screen that took its levels on entering rather
        // than on opening would show the wrong parts.
        record().info.drillLevel = c.drill;
        record().info.engineLevel = c.engine;
        record().info.powerLevel = c.power;
        LayerInfo* info = openInfo();
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(movement(info, LayerInfo::kBaseTag), "ani_base");
        EXPECT_EQ(movement(info, LayerInfo::kHeadTag), c.head);
        EXPECT_EQ(movement(info, LayerInfo::kEngineTag), c.engineMove);
        EXPECT_EQ(movement(info, LayerInfo::kPowerUnitTag), c.powerMove);
        // The loop relies on the four part tags being consecutive, from the base to the power
        // unit.
        for (int tag = LayerInfo::kBaseTag; tag <= LayerInfo::kPowerUnitTag; ++tag) {
            auto* part = dynamic_cast<eng::Armature*>(info->getDrill()->getChildByTag(tag));
            ASSERT_NE(part, nullptr);
            EXPECT_FALSE(part->getAnimation()->isPlaying()) << "part " << tag << " is a still picture";
        }
        // The total is of the real levels, not the capped poses, each taken from its own table.
        const int total = levels->getDrillData().get(c.drill)->power + levels->getPowerData().get(c.power)->power +
                          levels->getEngineData().get(c.engine)->power;
        auto* shown = dynamic_cast<eng::Text*>(info->getPanel()->getChildByTag(LayerInfo::kPowerTag));
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->getString(), std::to_string(total));
        closeScreen();
    }
}

TEST_F(CenterInfoTest, EachPlanetRowShowsWholeKilometresItsFactorysOutputAndItsStorage) {
    // The depths sit around the division by 1000, which truncates: 99999 m shows 99, 999 m shows 0
    // and 123456789 m shows 123456.
    const std::array<int64_t, 5> meters = {99999, 100000, 0, 999, 123456789};
    const std::array<const char*, 5> km = {"99", "100", "0", "0", "123456"};
    const std::array<int, 5> factory = {0, 3, 1, 5, 2};
    const std::array<int, 5> cargo = {4, 0, 2, 1, 3};
    // Each planet on levels of its own, and the tables differ from planet to planet, so a row that
    // read another planet's levels or table would show other figures.
    for (int p = 0; p < 5; ++p) {
        record().getPlanetInfo(p)->meter = meters[static_cast<size_t>(p)];
        record().info.factoryLevels[static_cast<size_t>(p)] = factory[static_cast<size_t>(p)];
        record().info.cargoLevels[static_cast<size_t>(p)] = cargo[static_cast<size_t>(p)];
    }
    ASSERT_NE(enterCenter(), nullptr);
    LayerInfo* info = openInfo();
    ASSERT_NE(info, nullptr);
    for (int p = 0; p < 5; ++p) {
        SCOPED_TRACE("planet " + std::to_string(p));
        // The expected figures come from the same planet and level in the tables, so the test
        // holds when the shipped numbers change. Both lookups must succeed before their fields are
        // read.
        const Factory* f = Singleton<FactoryData>::instance()->getFactory(p, factory[static_cast<size_t>(p)]);
        const Storage* s = Singleton<StorageData>::instance()->getStorage(p, cargo[static_cast<size_t>(p)]);
        ASSERT_NE(f, nullptr);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(number(info, p, LayerInfo::kRowKm), km[static_cast<size_t>(p)]);
        EXPECT_EQ(number(info, p, LayerInfo::kRowOutput), std::to_string(f->amount));
        // The capacity is shown as a whole number, hence the cast before it is turned into text.
        EXPECT_EQ(number(info, p, LayerInfo::kRowCapacity), std::to_string(static_cast<int>(s->capacity)));
    }
}

TEST_F(CenterInfoTest, OpeningWhileSignedInUnlocksThePlanetsDeeperThan99999Metres) {
    struct Case {
        const char* name;
        bool signedIn;
        int planet;
        int64_t meter;
        std::vector<std::string> unlocked;
    };
    // The limit is strict: 99999 m asks for nothing and 100000 m does. The achievement number is
    // 32 plus the planet, so planet 4 asks for GS_ID_36. Signed out, even a deep planet asks for
    // nothing.
    const Case cases[] = {
        {"99999 m is not deep enough", true, 0, 99999, {}},
        {"100000 m on planet 0", true, 0, 100000, {"GS_ID_32"}},
        {"100000 m on planet 2", true, 2, 100000, {"GS_ID_34"}},
        {"far deeper on planet 4", true, 4, 5000000, {"GS_ID_36"}},
        {"signed out", false, 1, 100000, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All five depths are written again for each case. Otherwise planet 0, left at 100000 m,
        // would be asked for again in the case of planet 2.
        for (int p = 0; p < 5; ++p) record().getPlanetInfo(p)->meter = p == c.planet ? c.meter : 10;
        host.signedIn = c.signedIn;
        ASSERT_NE(enterCenter(), nullptr);
        EXPECT_TRUE(unlocked().empty()) << "building the centre is no opening";
        openInfo();
        EXPECT_EQ(unlocked(), c.unlocked);
        closeScreen();
        EXPECT_EQ(unlocked(), c.unlocked) << "closing unlocks nothing";
        // Without this the next case would find the old requests and fail its check that entering
        // the centre unlocks nothing.
        host.calls.clear();
    }
}

// The screen does not remember what it has asked for. Planets 1 and 3 give 33 and 35 in planet
// order, and the second opening appends the same pair again.
TEST_F(CenterInfoTest, EveryOpeningAsksAgainForEveryDeepPlanet) {
    record().getPlanetInfo(1)->meter = 100001;
    record().getPlanetInfo(3)->meter = 250000;
    host.signedIn = true;
    ASSERT_NE(enterCenter(), nullptr);
    openInfo();
    closeScreen();
    EXPECT_EQ(unlocked(), (std::vector<std::string>{"GS_ID_33", "GS_ID_35"}));
    openInfo();
    EXPECT_EQ(unlocked(), (std::vector<std::string>{"GS_ID_33", "GS_ID_35", "GS_ID_33", "GS_ID_35"}));
}

}  // namespace
