// Monkey: seeded random play of the whole game (touches, back keys, shakes, waits, trips to the background) that checks every save it can see.
#pragma once

#include "engine/Director.h"

#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <string>

class Monkey {
public:
    struct Hooks {
        std::function<void()> enterBackground;
        std::function<void()> enterForeground;
    };

    Monkey(long seed, double hours, Hooks hooks);

    // What to do before the next frame. False once the hours are played or a check failed.
    bool beforeFrame(eng::Director& director);
    // The second half of a shake lands one frame after the first.
    void afterFrame(eng::Director& director);

    // Compares what the store, the outside copies and the history file hold with the game in
    // memory; false, with the first difference in `why`.
    static bool savesMatchMemory(const std::string& folder, std::string* why);
    // A short, stable digest of a save text, for the account of what was saved.
    static std::string digest(const std::string& text);
    // The account's line of what the launch read: both records' digests and where they came from.
    static std::string launchedLine();

    // The runner's loop has stopped: before the hours were played, that is a finding, since the one
    // way out the monkey leaves alone is the exit prompt's confirmation.
    void loopEnded();

    bool failed() const { return !failure_.empty(); }
    const std::string& failure() const { return failure_; }
    // One line of figures for the end of the run.
    std::string summary() const;

private:
    void act(eng::Director& director);
    bool tapWidget(eng::Director& director);
    void touchPoint(eng::Director& director, float x, float y);
    // Taps one of the current scene's ways on; false when none is in sight.
    bool takeWayOn(eng::Director& director);
    void backgroundTrip(eng::Director& director);
    int64_t framesFor(double seconds, const eng::Director& director) const;

    std::mt19937_64 rng_;
    int64_t framesTotal_;
    int64_t frame_ = 0;      // frames played, not counting those spent in the background
    int64_t waitFrames_ = 0;
    int64_t awayFrames_ = 0;  // frames left in the background
    bool shakePending_ = false;
    eng::Acceleration accel_{0, 0, -1, 0};
    int touchId_ = 1000;
    Hooks hooks_;
    std::string failure_;
    // Figures for the summary.
    int64_t taps_ = 0, points_ = 0, backs_ = 0, shakes_ = 0, waits_ = 0, trips_ = 0, ways_ = 0, scenes_ = 0;
    int64_t sceneFrames_ = 0;
    const void* lastScene_ = nullptr;
        std::string lastAction_;
    std::set<std::string> scenesSeen_;
    std::set<std::string> layersSeen_;
};
