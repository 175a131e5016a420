// BalanceBot: plays the game by touching its widgets, as a player who looks at the phone now and then, to see how the content paces.
#pragma once

#include "BotEars.h"
#include "BotMemory.h"

#include "engine/Director.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace eng {
class ManualClock;
}
class MyInfoData;
class LevelData;

// Acts only by touches (and shakes) on what the screens show, exactly as the runner's script
// does, so what it reaches a player can reach. It reads the coins, the stock and the board as
// their screens draw them (from the player record, which holds the same numbers), but learns a
// research's price by opening the lab and a planet's ore by watching its stock grow.
//
// Attention: the bot looks at the game once every `attention` seconds of game time and acts for
// up to a minute each time, then leaves the phone on the table while the game runs on. With 2 s
// it never puts the phone down. The lab's early warning, which buzzes when an event starts,
// brings it back at once.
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
    // The features the report counts, in the order of its table.
    enum Feature {
        EngineBooster, FactoryBooster, CargoBooster, FreeStarVideo, StarShop, MineralShop, Exchange, Lab, Help, History,
        DrillInfo, PlanetRevisits, FeatureCount
    };
    static const char* featureName(int feature);
    // An event quest's time on the board: from the look that first found it there to the one
    // that found it met (-1 while it is not).
    struct EventQuest {
        int index = 0;
        std::string title;
        double joined = 0;
        double met = -1;
    };

    BalanceBot(long seed, double attentionSeconds);

    // Called before every frame; may touch the running scene.
    void beforeFrame(eng::Director& director);
    // The run's last milestones and sample, as the record stands when it ends.
    void finish(double now);
    // The wall clock of a bot run follows game time, so the free-star video's hour passes as it
    // would for the player; `start` is the clock's reading at game time 0.
    void keepTime(eng::ManualClock* clock, int64_t start) {
        clock_ = clock;
        clockStart_ = start;
    }
    // What the game plays through in a headless run: the bot feels the phone buzz.
    eng::Audio* ears() { return &ears_; }

    double attention() const { return attention_; }
    const std::vector<Milestone>& milestones() const { return milestones_; }
    const std::vector<Sample>& samples() const { return samples_; }
    // Touches whose tag path found no widget a finger could reach: the screen was not what the
    // bot expected.
    int64_t refusedTouches() const { return refused_; }
    int64_t touches() const { return touches_; }
    const std::vector<std::string>& refusedPaths() const { return refusedPaths_; }
    // Touches after which nothing on the screen had changed.
    int64_t idleTouches() const { return idle_; }
    const std::vector<std::string>& idlePaths() const { return idlePaths_; }
    int64_t featureUses(int feature) const { return features_[static_cast<size_t>(feature)]; }
    bool endingReached() const { return ending_; }
    double endingAt() const { return endingAt_; }
    const std::vector<double>& claimTimes() const { return claims_; }
    // When the mining screen first came up, after the title and the story; -1 before.
    double firstMiningAt() const { return firstMining_; }
    // Upgrades, researches and mineral packs bought, and quests claimed, in game seconds.
    const std::vector<double>& purchaseTimes() const { return purchases_; }
    const std::vector<EventQuest>& eventQuests() const { return eventQuests_; }
    // Level quests met only by putting an older row back in use.
    const std::vector<std::string>& partsBackInUse() const { return backInUse_; }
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
        // Do: runs `action` (reads what the screen shows, or plans the next steps from it).
        // Shake: one shake of the phone.
        enum Kind { Tap, Reveal, Release, Close, Do, Shake } kind = Tap;
        std::string list;
        int attempts = 0;
        bool tapped = false;
        std::function<void(eng::Director&)> action;

        Step(std::string path, double waitAfter, bool optional = false, Kind kind = Tap, std::string list = {})
            : path(std::move(path)), waitAfter(waitAfter), optional(optional), kind(kind), list(std::move(list)) {}
        Step(std::function<void(eng::Director&)> action, double waitAfter)
            : waitAfter(waitAfter), kind(Do), action(std::move(action)) {}
    };

    void runStep(eng::Director& director, Step step);
    void runClose(eng::Director& director, Step step);
    void decide(eng::Director& director);
    void plan(eng::Director& director);
    void planTitle(eng::Director& director);
    void planMap(eng::Director& director);
    void planCentre(eng::Director& director);
    void planGame(eng::Director& director);
    bool answerEvents(eng::Director& director);
    bool fireBoosters(eng::Director& director, const MyInfoData& record);
    bool claimQuest(const MyInfoData& record);
    bool wantsCentre(const MyInfoData& record, double now) const;
    bool choosePlanet(const MyInfoData& record, double now);
    bool buyMinerals(eng::Director& director, const MyInfoData& record);
    void buyUpgrade(const MyInfoData& record, double now);

    void readLabItem(eng::Director& director, int id);
    void readDrillInfo(eng::Director& director);
    void queueLabScan(eng::Director& director);
    bool queueLabPurchase(const MyInfoData& record, double now);
    void queueExchange(eng::Director& director, const MyInfoData& record);

    bool tap(eng::Director& director, const std::string& path, bool optional);
    bool touchAt(eng::Director& director, eng::Node* node, const std::string& path);
    void shake(eng::Director& director);
    bool visible(eng::Director& director, const std::string& path);
    eng::Node* find(eng::Director& director, const std::string& path);
    std::string shows(eng::Director& director, const std::string& path);
    void refuse(const std::string& path);
    void buyPlan(int shop, int kind, int row);
    // Queues the panel's close, taken only if the panel is still in when its turn comes.
    void slideOut(const char* panel, const char* close);
    bool panelIn(eng::Director& director, const char* panel);
    void reveal(eng::Director& director, const Step& step);
    void sellPlan(eng::Director& director);
    void toMap();
    int questPlanetWanted(const MyInfoData& record) const;
    // An event quest (a repair, a ship, the hero, the rain) waits on the board.
    bool eventQuestWaiting(const MyInfoData& record) const;
    int eventPlanetWanted(const MyInfoData& record) const;
    int mineralPlanetWanted(const MyInfoData& record) const;
    int bestPlanetFor(const MyInfoData& record, int resource) const;
    bool lockPlan(eng::Director& director, const MyInfoData& record);
    bool huntingShips(const MyInfoData& record) const;
    // A quest of that type is open on the board.
    bool waitingFor(const MyInfoData& record, int questType) const;
    int64_t coinReserve(const MyInfoData& record) const;
    bool equipPlan(const MyInfoData& record, LevelData& levels);
    void equipPlanFor(int line, int row);
    void observe(double now, bool mining);
    void watchStock(double now, bool counted);
    void watchDrill(double now, bool mining);
    void sample(double now);
    void use(Feature feature) { ++features_[static_cast<size_t>(feature)]; }

    const double attention_;
    std::deque<Step> queue_;
    double busyUntil_ = 0;
    double nextDecision_ = 0;
    double nextSample_ = 0;
    // A look lasts from its first decision until the bot has nothing left to do, or a minute.
    bool looking_ = false;
    double lookEnds_ = 0;
    double nextLook_ = 0;
    double watchUntil_ = 0;
    uint64_t rng_;
    BotEars ears_;
    eng::ManualClock* clock_ = nullptr;
    int64_t clockStart_ = 0;
    BotMemory memory_;
    // BEDROCKLY_BOT_TRACE set: every touch on standard error, to see where a plan went wrong.
    bool trace_ = false;
    double dumpAt_ = 0;
    int touchId_ = 5000;
    int dragId_ = -1;
    eng::Vec2 dragAt_{};
    std::array<int64_t, FeatureCount> features_{};
    // A line whose purchase did not take is left alone for a while instead of tried every decision.
    double lineBlockedUntil_[5] = {};
    int pendingLine_ = -1;
    int pendingLevel_ = 0;
    int64_t refused_ = 0;
    int64_t touches_ = 0;
    int64_t idle_ = 0;
    std::vector<std::string> refusedPaths_;
    std::vector<std::string> idlePaths_;
    // Where the bot is going and what it means to do in the centre.
    enum class Errand { None, Planet, Centre, Video };
    Errand errand_ = Errand::None;
    int targetPlanet_ = 0;
    double stayUntil_ = 0;
    bool chasingEvent_ = false;     // an event quest was waiting at the last choice of planet
    bool preferMinerals_ = false;
    bool centreStarted_ = false;
    std::vector<std::function<void(eng::Director&)>> chores_;
    double labSeenAt_ = -1;
    int labShown_ = 0;              // the research the lab's detail panel shows
    int64_t coinsAtLab_ = 0;
    bool labWanted_ = false;        // a quest has opened a research the lab has not shown yet
    double infoSeenAt_ = -1;
    double historySeenAt_ = -1;
    double videoAt_ = -1;
    int mapWaits_ = 0;
    bool helpSeen_ = false;
    bool starsBought_ = false;
    bool starsWanted_ = false;      // a star price the purse could not pay
    double titleSince_ = -1;
    double engineCheckAt_ = 0;      // when the drill panel is next opened to see the engine booster
    double boostedUntil_ = 0;       // the engine booster fired last may run until then
    bool ending_ = false;
    double endingAt_ = 0;
    double firstMining_ = -1;
    bool firstUpgrade_ = false;
    int64_t lastLevels_ = -1;
    int64_t lastResearch_ = -1;
    int64_t lastCoin_ = 0;
    int64_t earned_ = 0;            // coins gained between looks, for the trace
    bool openSeen_[5] = {};
    bool playedSeen_[8] = {};
    int lastPlanet_ = -1;
    std::vector<int> claimedSeen_;
    int claimed_ = 0;
    std::vector<double> claims_;
    std::vector<double> purchases_;
    std::vector<EventQuest> eventQuests_;
    std::vector<std::string> backInUse_;
    std::vector<Milestone> milestones_;
    std::vector<Sample> samples_;
};
