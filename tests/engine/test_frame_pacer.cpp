// The frame pacer of the browser page: game frames at the game's own rate whatever the display refreshes at.
#include "engine/FramePacer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kFrame = 1.0 / 60.0;

// The frames played over `seconds` of refreshes every `refresh` seconds, each up to `jitter` late
// (alternately early and late by it); and the refreshes that played more than `burst` at once.
struct Played {
    long frames = 0;
    int bursts = 0;
};

Played play(eng::FramePacer& pacer, double start, double seconds, double refresh, double jitter = 0, int burst = 1) {
    Played played;
    const long refreshes = std::lround(seconds / refresh);
    for (long i = 0; i < refreshes; ++i) {
        const double now = start + i * refresh + (i % 2 ? jitter : -jitter);
        const int frames = pacer.framesDue(now);
        played.frames += frames;
        played.bursts += frames > burst;
    }
    return played;
}

TEST(FramePacer, KeepsTheGamesRateOnEveryDisplay) {
    struct Display {
        const char* name;
        double refresh;
        double jitter;
        int mostAtOnce;
    };
    const std::vector<Display> displays = {
        {"60 Hz", 1.0 / 60, 0, 1},
        {"60 Hz, refreshes 3 ms early and late", 1.0 / 60, 0.003, 1},
        // A little slower than the game: now and then a refresh makes up for the frame it lost.
        {"59.94 Hz", 1.0 / 59.94, 0, 2},
        {"120 Hz", 1.0 / 120, 0, 1},
        {"144 Hz, 1 ms of jitter", 1.0 / 144, 0.001, 1},
        {"30 Hz", 1.0 / 30, 0, 2},
        {"20 Hz", 1.0 / 20, 0, 3},
    };
    for (const Display& d : displays) {
        eng::FramePacer pacer(kFrame);
        const Played played = play(pacer, 1000.0, 60.0, d.refresh, d.jitter, d.mostAtOnce);
        // A minute of play is 3,600 frames, give or take the refresh at either end.
        EXPECT_NEAR(static_cast<double>(played.frames), 3600.0, 3.0) << d.name;
        EXPECT_EQ(played.bursts, 0) << d.name << ": a refresh played more than " << d.mostAtOnce << " frames";
    }
}

TEST(FramePacer, AStallCostsAFewFramesAtMostAndNoBurstAfter) {
    eng::FramePacer pacer(kFrame);
    play(pacer, 0, 1.0, kFrame);
    // Ten seconds without a refresh (a tab in the background, a long wait for the storage).
    const int first = pacer.framesDue(11.0);
    EXPECT_EQ(first, eng::FramePacer::kMaxFramesPerRefresh);
    // From then on the game goes on at its rate, with nothing more owed for the stall.
    const Played after = play(pacer, 11.0 + kFrame, 1.0, kFrame);
    EXPECT_NEAR(static_cast<double>(after.frames), 60.0, 1.0);
    EXPECT_EQ(after.bursts, 0);
}

TEST(FramePacer, RestartOwesNothingForTheTimeAway) {
    eng::FramePacer pacer(kFrame);
    play(pacer, 0, 1.0, kFrame);
    pacer.restart();
    EXPECT_EQ(pacer.framesDue(500.0), 1);
    EXPECT_EQ(pacer.framesDue(500.0 + kFrame), 1);
}

TEST(FramePacer, HeldPlaysOnlyTheFramesGranted) {
    eng::FramePacer pacer(kFrame);
    pacer.setHeld(true);
    EXPECT_EQ(pacer.framesDue(0.0), 0);
    EXPECT_EQ(pacer.framesDue(10.0), 0) << "time passing plays nothing while held";

    pacer.grant(300);
    pacer.grant(-5);  // ignored
    long played = 0;
    int refreshes = 0;
    for (double now = 10.0; pacer.framesGranted() > 0; now += kFrame, ++refreshes) {
        const int frames = pacer.framesDue(now);
        EXPECT_LE(frames, eng::FramePacer::kMaxGrantedPerRefresh);
        played += frames;
    }
    EXPECT_EQ(played, 300);
    EXPECT_EQ(refreshes, 3);
    EXPECT_EQ(pacer.framesDue(20.0), 0);

    pacer.grant(50);
    pacer.dropGranted();
    EXPECT_EQ(pacer.framesDue(21.0), 0);

    // Let go, it plays from the refresh it was let go at, not from before it was held.
    pacer.setHeld(false);
    EXPECT_EQ(pacer.framesDue(30.0), 1);
    EXPECT_EQ(pacer.framesDue(30.0 + kFrame), 1);
}

} // namespace
