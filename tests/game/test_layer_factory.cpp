// The mineral panel's production: capacity, the fill gauge, the timer's interval, the draw by depth, breakdowns.
#include "FactoryTestSupport.h"

#include "core/Singleton.h"
#include "data/EventData.h"
#include "game/LayerFactory.h"
#include "player/HistoryData.h"
#include "player/MyInfoData.h"

#include "engine/TextureCache.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/TouchGroup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

using namespace eng;

namespace {

class FactoryPanel : public MiningTest {
protected:
    LayerFactory* build(int workers = 1) {
        if (panel) panel->removeFromParent();
        panel = LayerFactory::create(workers);
        scene->addChild(panel);
        return panel.get();
    }
    Node* panelLayout() const { return panel->getTouchGroup()->getChildByTag(0); }
    Node* inPanel(int tag) const { return panelLayout()->getChildByTag(tag); }
    Node* inGrid(int tag) const {
        auto* view = dynamic_cast<ScrollView*>(panelLayout()->getChildByTag(2));
        return view ? view->getInnerContainer()->getChildByTag(tag) : nullptr;
    }
    int64_t stock(int id) const { return info->getResourceQt(0, id); }
    int64_t total() const { return info->currentResourceQt(0); }
    // Frames until the stock next grows; -1 when it does not within the limit.
    int framesUntilProduced(int limit) {
        const int64_t before = total();
        for (int n = 1; n <= limit; ++n) {
            director.stepFrame();
            if (total() != before) return n;
        }
        return -1;
    }
    void setAmplifier(int research, bool active) {
        MyLab* lab = info->getLabData(research);
        lab->state = 2;
        lab->ampState = active ? 1 : 0;
    }
    // "full", or the number the gauge shows; the pictures must agree with each other.
    std::string gauge() const {
        const bool full = inPanel(101)->isVisible();
        EXPECT_EQ(inPanel(100)->isVisible(), !full);
        EXPECT_EQ(inPanel(105)->isVisible(), !full);
        EXPECT_EQ(inPanel(106)->isVisible(), !full);
        if (full) return "full";
        return dynamic_cast<TextAtlas*>(inPanel(105))->getString();
    }
    size_t historySize() const { return Singleton<HistoryData>::instance()->entries().size(); }
    const History* lastHistory() const {
        const auto& entries = Singleton<HistoryData>::instance()->entries();
        return entries.empty() ? nullptr : entries.entries().back().second.get();
    }

    RefPtr<LayerFactory> panel;
};

TEST_F(FactoryPanel, OneStepBelowCapacityOvershootsOnceThenStops) {
    info->getPlanetInfo(0)->meter = 7000;  // below every row: always mineral 0
    info->setResourceQt(0, 5, 999);
    build(6);
    EXPECT_EQ(gauge(), "99");
    EXPECT_EQ(historySize(), 0u);

    EXPECT_EQ(framesUntilProduced(100), 30);
    EXPECT_EQ(stock(0), 6);
    EXPECT_EQ(total(), 1005);
    EXPECT_EQ(dynamic_cast<TextAtlas*>(inGrid(80))->getString(), "6");
    EXPECT_EQ(gauge(), "full");
    EXPECT_TRUE(played("fx/fx_recfull.mp3"));
    ASSERT_EQ(historySize(), 1u);
    EXPECT_EQ(lastHistory()->text, "Text 10|nText  storage is full");
    EXPECT_EQ(lastHistory()->kind, 0);
    EXPECT_EQ(lastHistory()->value, 0);

    // Full: nothing more comes up, and nothing more is logged while nobody asks for the gauge.
    EXPECT_EQ(framesUntilProduced(200), -1);
    EXPECT_EQ(total(), 1005);
    EXPECT_EQ(historySize(), 1u);
}

TEST_F(FactoryPanel, ProductionStopsWithTheStockExactlyAtTheRoom) {
    info->getPlanetInfo(0)->meter = 7000;  // always mineral 0
    struct Case {
        const char* name;
        bool cargoAmplifier;
        int64_t stock;
        int64_t stopsAt;
    };
    // The room is 1000 at this cargo level, 2000 while the cargo amplifier runs.
    const Case cases[] = {
        {"one below the room", false, 999, 1000},
        {"at the room", false, 1000, 1000},
        {"one below the doubled room", true, 1999, 2000},
        {"at the doubled room", true, 2000, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setAmplifier(8, c.cargoAmplifier);
        for (int id = 0; id < LayerFactory::kResourceCount; ++id) info->setResourceQt(0, id, 0);
        info->setResourceQt(0, 5, c.stock);
        build(1);
        for (int step = 0; step < 5; ++step) panel->factoryStep(0);
        EXPECT_EQ(total(), c.stopsAt);
        EXPECT_EQ(gauge(), "full");
    }
}

TEST_F(FactoryPanel, GaugeIsTheStockOverTheCapacity) {
    director.getTextureCache().setPlaceholderSize("mineral_percent.png", {30, 20});
    build();
    struct Case {
        int64_t stock;
        bool cargoAmplifier;
        std::string shows;
    };
    const Case cases[] = {
        {0, false, "0"},      {290, false, "29"},  {999, false, "99"},  {1000, false, "full"}, {4000, false, "full"},
        {1500, true, "75"},   {1999, true, "99"},  {2000, true, "full"}, {999, true, "49"},
    };
    for (const Case& c : cases) {
        setAmplifier(8, c.cargoAmplifier);
        info->setResourceQt(0, 3, c.stock);
        panel->refreshMineralQt();
        EXPECT_EQ(gauge(), c.shows) << c.stock << (c.cargoAmplifier ? " with the cargo amplifier" : "");
        EXPECT_EQ(dynamic_cast<TextAtlas*>(inGrid(83))->getString(), std::to_string(c.stock));
    }
    // The number sits left of centre by half the sign, and the sign 15 beyond the number's edge.
    setAmplifier(8, false);
    info->setResourceQt(0, 3, 750);
    panel->refreshMineralQt();
    EXPECT_FLOAT_EQ(inPanel(105)->getPositionX(), 104.5f - 15);
    EXPECT_FLOAT_EQ(inPanel(106)->getPositionX(), 104.5f - 15 + 20 + 15);
    EXPECT_FLOAT_EQ(inPanel(106)->getPositionY(), 57);
}

TEST_F(FactoryPanel, FullAtBuildPlaysAndLogsEachTimeTheGaugeIsAsked) {
    info->setResourceQt(0, 0, 1000);
    build();
    EXPECT_EQ(gauge(), "full");
    EXPECT_EQ(historySize(), 1u);
    EXPECT_TRUE(played("fx/fx_recfull.mp3"));
    panel->refreshMineralQt();
    EXPECT_EQ(historySize(), 2u);
}

TEST_F(FactoryPanel, CargoAmplifierDoublesTheRoomUntilItEnds) {
    info->getPlanetInfo(0)->meter = 3000;
    info->setResourceQt(0, 5, 1500);
    setAmplifier(8, true);
    build();
    EXPECT_EQ(gauge(), "75");
    EXPECT_EQ(framesUntilProduced(100), 30);
    EXPECT_EQ(total(), 1501);

    // Over the normal capacity once the boost is gone: stopped, and full as soon as it is redrawn.
    setAmplifier(8, false);
    EXPECT_EQ(framesUntilProduced(200), -1);
    panel->refreshMineralQt();
    EXPECT_EQ(gauge(), "full");
}

TEST_F(FactoryPanel, IntervalFollowsTheFactoryLevelTheWeatherAndTheAmplifier) {
    EventData* events = Singleton<EventData>::instance();
    struct Case {
        int level;
        bool weather;
        bool amplifier;
        float seconds;
    };
    const Case cases[] = {
        {0, false, false, 0.5f}, {1, false, false, 2.0f}, {0, true, false, 1.0f},
        {0, false, true, 0.25f}, {0, true, true, 0.5f},   {1, true, true, 2.0f},
    };
    for (const Case& c : cases) {
        info->setCurrentFactoryLevel(c.level);
        events->setEvent(EventData::Weather, c.weather);
        setAmplifier(7, c.amplifier);
        build();
        const std::string what = "level " + std::to_string(c.level) + (c.weather ? " in weather" : "") +
                                 (c.amplifier ? " with the amplifier" : "");
        EXPECT_FLOAT_EQ(panel->getProductInterval(), c.seconds) << what;
        const int expected = static_cast<int>(std::lround(c.seconds * 60));
        EXPECT_EQ(framesUntilProduced(200), expected) << what;
        EXPECT_EQ(framesUntilProduced(200), expected) << what << ", second step";
    }
}

TEST_F(FactoryPanel, ChangesTakeEffectWhenTheTimerIsArmedAgain) {
    build();
    ASSERT_EQ(framesUntilProduced(100), 30);
    // Switched on between two steps: the step already armed keeps its time, the next is halved.
    setAmplifier(7, true);
    EXPECT_EQ(framesUntilProduced(100), 30);
    EXPECT_EQ(framesUntilProduced(100), 15);
    EXPECT_FLOAT_EQ(panel->getProductInterval(), 0.25f);
    setAmplifier(7, false);
    Singleton<EventData>::instance()->setEvent(EventData::Weather, true);
    EXPECT_EQ(framesUntilProduced(100), 15);
    EXPECT_EQ(framesUntilProduced(100), 60);
}

TEST_F(FactoryPanel, MineralIsDrawnByTheCurrentDepth) {
    srand48(20240601);
    build();
    // The fixture's rows: down to 100 m minerals 0 and 1; to 1000 m 0-3; to 5000 m only 11 (but
    // a roll of 0 always gives mineral 0, whatever its chance); deeper than every row, mineral 0.
    struct Case {
        int64_t meter;
        std::set<int> possible;
        std::set<int> common;  // each of these must come up in 200 draws
    };
    const Case cases[] = {
        {0, {0, 1}, {0, 1}},         {100, {0, 1}, {0, 1}}, {101, {0, 1, 2, 3}, {0, 1, 2, 3}},
        {3000, {0, 11}, {11}},       {7000, {0}, {0}},
    };
    for (const Case& c : cases) {
        for (int id = 0; id < 18; ++id) info->setResourceQt(0, id, 0);
        // The panel keeps the planet's record, so the drill's progress shows without a rebuild.
        info->getPlanetInfo(0)->meter = c.meter;
        for (int step = 0; step < 200; ++step) panel->factoryStep(0);
        std::set<int> seen;
        for (int id = 0; id < 18; ++id)
            if (stock(id) > 0) seen.insert(id);
        for (int id : seen) EXPECT_TRUE(c.possible.count(id)) << "mineral " << id << " at " << c.meter << " m";
        for (int id : c.common) EXPECT_TRUE(seen.count(id)) << "mineral " << id << " never came up at " << c.meter << " m";
        EXPECT_EQ(total(), 200) << c.meter << " m";
    }
}

TEST_F(FactoryPanel, ProducedQuantityIsShownAndItsFrameFlashes) {
    info->setCurrentCargoLevel(1);  // room for a million
    info->getPlanetInfo(0)->meter = 7000;  // always mineral 0
    build(6);
    struct Case {
        int64_t before;
        std::string text;
        float scale;
    };
    // A count is written on its slot's 48-wide strip in 13-wide digits: from four digits it shrinks to fit.
    for (const Case& c : {Case{99994, "100000", 48.0f / 78}, Case{99993, "99999", 48.0f / 65}, Case{0, "6", 1.0f},
                          Case{992, "998", 1.0f}}) {
        info->setResourceQt(0, 0, c.before);
        panel->factoryStep(0);
        auto* label = dynamic_cast<TextAtlas*>(inGrid(80));
        EXPECT_EQ(label->getString(), c.text);
        EXPECT_FLOAT_EQ(label->getScale(), c.scale) << c.text;
        EXPECT_TRUE(inGrid(30)->isVisible());
        frames(3);
        EXPECT_FALSE(inGrid(30)->isVisible());
    }
}

TEST_F(FactoryPanel, BrokenDrillBringsNothingUpUntilRepaired) {
    EventData* events = Singleton<EventData>::instance();
    events->setEvent(EventData::Breakdown, true);
    build();
    EXPECT_EQ(framesUntilProduced(150), -1);
    panel->factoryStep(0);
    EXPECT_EQ(total(), 0);
    // The timer kept running: the first tick after the repair produces.
    events->setEvent(EventData::Breakdown, false);
    const int frames = framesUntilProduced(100);
    EXPECT_GT(frames, 0);
    EXPECT_LE(frames, 30);
}

}  // namespace
