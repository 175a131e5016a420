// BalanceBot: plays the mining scene by touching its widgets, to see how the content paces.
#pragma once

#include "engine/Director.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Decides from the player record (reading it is cheap and changes nothing), acts only by touches
// on tag paths, exactly as the runner's script does, so what it reaches a player can reach.
// Decisions are taken every couple of game seconds, not every frame, to keep the run near the
// speed of the bare frame loop.
class MyInfoData;
class LevelData;

class BalanceBot {
public:
    struct Milestone {
        double seconds = 0;
        std::string what;
    };
    struct Sample {
        double seconds = 0;
        int64_t coin = 0, star = 0;
        std::vector<int64_t> depth;  // per planet opened, in the record's order
        int drill = 0, power = 0, engine = 0, factory = 0, cargo = 0;
        double storageFill = 0;      // 0..1 of the current planet's capacity
        int questsClaimed = 0;
    };

    explicit BalanceBot(long seed);

    // Called before every frame; may touch the running scene.
    void beforeFrame(eng::Director& director);
    // The run's last milestones and sample, as the record stands when it ends.
    void finish(double now);

    const std::vector<Milestone>& milestones() const { return milestones_; }
    const std::vector<Sample>& samples() const { return samples_; }
    // Touches whose tag path found no widget: the scene was not what the bot expected.
    int64_t refusedTouches() const { return refused_; }
    int64_t touches() const { return touches_; }
    const std::vector<std::string>& refusedPaths() const { return refusedPaths_; }
    bool endingReached() const { return ending_; }
    // The quests on the board as the run ends, with where each stands: what the bot could not finish.
    std::vector<std::string> boardAtEnd() const;
    // Each line's next level on the planet the run ends on, and what it still asks for.
    std::vector<std::string> upgradesAtEnd() const;

private:
    struct Step {
        std::string path;  // empty: only wait
        double waitAfter = 0;
        bool optional = false;  // a missing widget is not a refusal (a message that may not show)
        // Reveal: drags the scroll list at `list` until `path` lies inside it, as a finger would;
        // Release: lifts the finger of the last drag.
        // Close: touches `path` until the pop-up at `list` has left the screen (a close touched
        // while a purchase's effect still counts is not taken).
        enum Kind { Tap, Reveal, Release, Close } kind = Tap;
        std::string list;
        int attempts = 0;
        bool tapped = false;

        Step(std::string path, double waitAfter, bool optional = false, Kind kind = Tap, std::string list = {})
            : path(std::move(path)), waitAfter(waitAfter), optional(optional), kind(kind), list(std::move(list)) {}
    };

    void plan(eng::Director& director);
    void observe(double now);
    void sample(double now);
    bool tap(eng::Director& director, const std::string& path, bool optional);
    bool visible(eng::Director& director, const std::string& path);
    eng::Node* find(eng::Director& director, const std::string& path);
    void buyPlan(int shop, int kind, int row);
    void reveal(eng::Director& director, const Step& step);
    void sellPlan(eng::Director& director);
    int questPlanetWanted(const MyInfoData& record) const;
    int mineralPlanetWanted(const MyInfoData& record) const;
    bool lockPlan(eng::Director& director, const MyInfoData& record);
    int64_t coinReserve(const MyInfoData& record) const;
    bool equipPlan(const MyInfoData& record, LevelData& levels);
    void equipPlanFor(int line, int row);

    std::deque<Step> queue_;
    double busyUntil_ = 0;
    double nextDecision_ = 0;
    double nextSample_ = 0;
    uint64_t rng_;
    // BEDROCKLY_BOT_TRACE set: every touch on standard error, to see where a plan went wrong.
    bool trace_ = false;
    double dumpAt_ = 0;
    int touchId_ = 5000;
    int dragId_ = -1;
    eng::Vec2 dragAt_{};
    // A line whose purchase did not take is left alone for a while instead of tried every decision.
    double lineBlockedUntil_[5] = {};
    int pendingLine_ = -1;
    int pendingLevel_ = 0;
    int64_t refused_ = 0;
    int64_t touches_ = 0;
    std::vector<std::string> refusedPaths_;
    bool researchWanted_ = false;
    bool labOpen_ = false;
    double researchBlockedUntil_ = 0;
    bool ending_ = false;
    bool firstUpgrade_ = false;
    int startLevels_ = -1;
    bool openSeen_[5] = {};
    bool playedSeen_[8] = {};
    int targetPlanet_ = 0;
    double stayUntil_ = 0;
    bool preferMinerals_ = false;
    std::vector<int> claimedSeen_;
    int claimed_ = 0;
    std::vector<Milestone> milestones_;
    std::vector<Sample> samples_;
};
