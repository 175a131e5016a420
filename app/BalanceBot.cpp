// BalanceBot: plays the game by touching its widgets, as a player who looks at the phone now and then, to see how the content paces.
#include "BalanceBot.h"

#include "BotSight.h"

#include "core/GameIds.h"
#include "core/Settings.h"
#include "core/Singleton.h"
#include "data/FactoryData.h"
#include "data/LabData.h"
#include "data/LevelData.h"
#include "data/QuestData.h"
#include "data/ResourceData.h"
#include "data/StorageData.h"
#include "player/MyInfoData.h"
#include "player/MyPlanetResource.h"
#include "player/QuestRules.h"
#include "player/UpgradeRules.h"

#include "engine/Clock.h"
#include "engine/Scene.h"
#include "engine/SceneQuery.h"
#include "engine/ui/Widget.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A decision every two game seconds while the bot looks: events last several seconds and
// storage fills in tens, so nothing is missed, and the tree is searched 30 times less often than
// every frame.
constexpr double kDecisionSeconds = 2.0;
// What a look lasts at most: the bot acts for up to a minute, then puts the phone down.
constexpr double kLookSeconds = 60.0;
constexpr double kSampleSeconds = 60.0;
// How long a buzz keeps the player looking: an event's first seconds.
constexpr double kWatchSeconds = 12.0;
// Sold a little before it is full, so the production of the next decision is not wasted.
constexpr double kSellFill = 0.9;
constexpr double kRepairSellFill = 0.4;
// What the bot keeps in its purse while it waits for a spaceship.
constexpr int64_t kShipPurse = 200000;
// At most this share of the storage is kept back for the next upgrades; the rest is sold.
constexpr double kSaveShare = 0.6;
// Long enough on a planet for a few fills of storage and the purchases they pay for.
constexpr double kStaySeconds = 600.0;
// While an event quest waits: long enough to time the drill where it went (the pace is timed over
// three minutes), so that a planet that turned out slower than remembered is soon left.
constexpr double kEventStaySeconds = 240.0;
// The rain has been seen to begin only at whole multiples of this depth (the drill panel shows the
// depth as it starts).
constexpr int64_t kRainMetres = 3512;
// From the mining screen to another planet's, by the map.
constexpr double kFlightSeconds = 15.0;
// Longer than any run of the engine booster the lab sells.
constexpr double kBoostSeconds = 120.0;
// The free-star video rests an hour after it has paid; the bot goes to look a little after.
constexpr double kVideoSeconds = 3660.0;
// The drill info and the history are looked at now and then, not on every visit.
constexpr double kInfoSeconds = 3600.0;
constexpr double kHistorySeconds = 3 * 3600.0;
// A lab not looked at for this long is looked at again once the purse has doubled.
constexpr double kLabSeconds = 1800.0;
// The drill panel slid in: its touch group stands at the screen's left edge, not off it.
constexpr float kPanelShownX = -200.0f;

// The tags of the screens' widgets, as their paths below the running scene.
const char* const kDrillTab = "900/120";
const char* const kFactoryTab = "900/121";
const char* const kDrillPanel = "1003/0";
const char* const kDrillPanelClose = "1003/0/3/70";
const char* const kFactoryPanel = "1004/0";
const char* const kFactoryPanelClose = "1004/0/10/115";
const char* const kMapButton = "1002/0/2/122";
const char* const kMessage = "19000/1";

std::vector<int> tagsOf(const std::string& path) {
    std::vector<int> tags;
    eng::parseTagPath(path, &tags);
    return tags;
}

bool sceneHolds(eng::Director& director, const char* kind) {
    eng::Scene* scene = director.getRunningScene();
    if (!scene) return false;
    for (const auto& child : scene->getChildren())
        if (std::strcmp(child->kind(), kind) == 0) return true;
    return false;
}

// The map lets the drill-ship onto the fourth planet only with a drill head past level 4, and onto
// the fifth with an engine past level 9; the first three are open from the start. The map says so
// when a locked planet is touched; the bot keeps it in mind.
bool planetOpen(const MyInfo& info, int planet) {
    if (planet == 3) return info.drillLevel > 4;
    if (planet == 4) return info.engineLevel > 9;
    return planet >= 0 && planet < 3;
}

// Where the quest board stands for the player, as the board itself draws it.
int questStatus(const MyInfoData& record, int index, const MyQuest& mine) {
    const Quest* quest = Singleton<QuestData>::instance()->getQuest(index);
    if (!quest) return QuestStatus::NotOffered;
    MyQuest copy(mine.id, mine.status, mine.progress);
    copy.retain();  // on the stack: never released to zero
    return QuestRules::evaluate(record, *quest, copy);
}

// A planet's storage at its cargo level, as the drill info and the cargo shop show it; 0 when the
// table has no row for it.
double capacityOf(const MyInfoData& record, int planet) {
    const Storage* storage = Singleton<StorageData>::instance()->getStorage(planet, record.getCargoLevel(planet));
    return storage && storage->capacity > 0 ? storage->capacity : 0;
}

// The storage gauge of the mining screen, 0 to 1.
double storageFill(const MyInfoData& record) {
    const int planet = record.info.planet;
    const double capacity = capacityOf(record, planet);
    if (capacity <= 0) return 1.0;
    return static_cast<double>(record.currentResourceQt(planet)) / capacity;
}

// The units of stock a row takes.
int64_t mineralsOf(const LevelInfo& row) {
    int64_t sum = 0;
    for (const auto& [k, need] : row.needMinerals.entries()) sum += std::max<int64_t>(0, need->amount);
    return sum;
}

// The total power the drill screens and the drill info show.
int drillPower(const MyInfoData& record) {
    return Singleton<LevelData>::instance()->getTotalPower(record.info.drillLevel, record.info.powerLevel, record.info.engineLevel);
}

int64_t levelSum(const MyInfoData& record) {
    int64_t sum = record.info.drillLevel + record.info.engineLevel + record.info.powerLevel;
    for (int p = 0; p < 5; ++p) sum += record.getFactoryLevel(p) + record.getCargoLevel(p);
    return sum;
}

// Grows with every research bought: a state, a step or a stack of charges.
int64_t researchSum(const MyInfoData& record) {
    int64_t sum = 0;
    for (int id = 0; id < Research::Count; ++id)
        if (const MyLab* lab = record.getLabData(id)) sum += lab->state + lab->level + lab->count;
    return sum;
}

} // namespace

const char* BalanceBot::featureName(int feature) {
    static const char* const names[FeatureCount] = {
        "engine booster", "factory booster", "cargo booster", "free-star video", "star shop", "mineral shop",
        "exchange",       "lab",             "help",          "history",         "drill info", "planet revisits"};
    return feature >= 0 && feature < FeatureCount ? names[feature] : "?";
}

BalanceBot::BalanceBot(long seed, double attentionSeconds)
    : attention_(attentionSeconds > 0 ? attentionSeconds : kDecisionSeconds),
      rng_(static_cast<uint64_t>(seed) * 6364136223846793005ULL + 1442695040888963407ULL),
      trace_(std::getenv("BEDROCKLY_BOT_TRACE") != nullptr) {
    // BEDROCKLY_BOT_DUMP_AT=S: the scene as it stands at game second S, to see why a plan stalls.
    if (const char* at = std::getenv("BEDROCKLY_BOT_DUMP_AT")) dumpAt_ = std::atof(at);
}

// ---- seeing and touching ----------------------------------------------------------------------

// The runner's search by tag path, started where the screens keep their layers: the running scene
// holds one full-screen layer, whose children carry the first tag of every path the bot uses, so
// a first tag that is not among them is not on the screen. A search from the scene itself would
// walk every layer before it, and the whole tree for a pop-up that is not there, every decision.
// A path that starts with -1 (the layer itself) is searched as the runner does.
eng::Node* BalanceBot::find(eng::Director& director, const std::string& path) {
    eng::Scene* scene = director.getRunningScene();
    const std::vector<int> tags = tagsOf(path);
    if (!scene || tags.empty()) return nullptr;
    if (tags[0] >= 0 && scene->getChildren().size() == 1) {
        eng::Node* layer = scene->getChildren()[0].get();
        eng::Node* first = layer->getChildByTag(tags[0]);
        if (!first || !first->isVisible()) return nullptr;
        return tags.size() == 1 ? first : eng::findByTagPath(first, std::vector<int>(tags.begin() + 1, tags.end()));
    }
    return eng::findByTagPath(scene, tags);
}

bool BalanceBot::visible(eng::Director& director, const std::string& path) { return find(director, path) != nullptr; }

std::string BalanceBot::shows(eng::Director& director, const std::string& path) {
    eng::Node* n = find(director, path);
    return n ? BotSight::text(n) : std::string();
}

// A widget scrolled out of its list is drawn nowhere: a touch at its centre would land on
// whatever lies there instead, so it counts as not found.
static bool insideItsLists(const eng::Node* n, eng::Vec2 p) {
    for (const eng::Node* up = n->getParent(); up; up = up->getParent()) {
        if (std::strcmp(up->kind(), "ScrollView") != 0) continue;
        const eng::Vec2 c = eng::nodeCentreInWorld(up);
        const eng::Size size = up->getContentSize();
        if (p.x < c.x - size.width / 2 || p.x > c.x + size.width / 2 || p.y < c.y - size.height / 2 || p.y > c.y + size.height / 2)
            return false;
    }
    return true;
}

void BalanceBot::refuse(const std::string& path) {
    ++refused_;
    if (refusedPaths_.size() < 20) refusedPaths_.push_back(path);
}

bool BalanceBot::tap(eng::Director& director, const std::string& path, bool optional) {
    eng::Node* n = find(director, path);
    if (n && !insideItsLists(n, eng::nodeCentreInWorld(n))) n = nullptr;
    // A widget that takes no touch lets it through to whatever lies under it (the hero's cube
    // over the factory opens the factory's shop), and one under a panel or a pop-up is not
    // reached at all: neither is touched.
    const auto* widget = dynamic_cast<const eng::Widget*>(n);
    if (widget && (!widget->isTouchEnabled() || !widget->isActiveInTree())) n = nullptr;
    if (n && !BotSight::reaches(director.getRunningScene(), n)) n = nullptr;
    if (!n) {
        if (!optional) refuse(path);
        return false;
    }
    return touchAt(director, n, path);
}

// One finger down and up on the node, and a look at whether the screen answered.
bool BalanceBot::touchAt(eng::Director& director, eng::Node* node, const std::string& path) {
    const eng::Vec2 p = eng::nodeCentreInWorld(node);
    const uint64_t before = BotSight::digest(director.getRunningScene());
    const MyInfo& info = Singleton<MyInfoData>::instance()->info;
    const int64_t coins = info.coin, stars = info.star;
    const eng::Scene* scene = director.getRunningScene();
    const int id = touchId_++;
    director.touchBegan(id, p);
    director.touchEnded(id, p);
    ++touches_;
    const bool changed = director.getRunningScene() != scene || director.hasPendingScene() ||
                         BotSight::digest(director.getRunningScene()) != before ||
                         info.coin != coins || info.star != stars;
    if (!changed) {
        ++idle_;
        if (idlePaths_.size() < 20) idlePaths_.push_back(path);
        if (trace_) std::fprintf(stderr, "bot %.2f touch on %s changed nothing\n", director.getTotalTime(), path.c_str());
    }
    return true;
}

// As the runner's shake: a reading well above the last, then back on the next frame.
void BalanceBot::shake(eng::Director& director) {
    eng::Acceleration up;
    up.x = 0.5;
    up.timestamp = director.getTotalTime();
    director.acceleration(up);
    eng::Acceleration back;
    back.timestamp = director.getTotalTime();
    queue_.push_front({[back](eng::Director& d) { d.acceleration(back); }, 0.2});
}

// ---- the frame --------------------------------------------------------------------------------

void BalanceBot::beforeFrame(eng::Director& director) {
    const double now = director.getTotalTime();
    if (clock_) clock_->set(clockStart_ + static_cast<int64_t>(now));
    if (now >= nextSample_) {
        sample(now);
        nextSample_ = now + kSampleSeconds;
    }
    // The phone buzzes on the table: the player picks it up at once and watches what comes,
    // even while nothing can be touched yet (a spaceship still arriving).
    if (ears_.takeBuzzes() > 0) {
        watchUntil_ = now + kWatchSeconds;
        if (!looking_ && nextLook_ > now + 1.0) {
            nextLook_ = now + 1.0;
            nextDecision_ = std::min(nextDecision_, nextLook_);
        }
    }
    if (now < busyUntil_) return;
    if (!queue_.empty()) {
        Step step = std::move(queue_.front());
        queue_.pop_front();
        runStep(director, std::move(step));
        // What the bot's own touches did to the stock is not what the planet brought up.
        if (queue_.empty()) watchStock(now, false);
        return;
    }
    if (now < nextDecision_) return;
    if (!looking_) {
        if (now < nextLook_) return;
        looking_ = true;
        lookEnds_ = now + kLookSeconds;
        // Looks a little apart from the seed, so two seeds do not look on the same frames.
        rng_ = rng_ * 6364136223846793005ULL + 1442695040888963407ULL;
        nextLook_ = now + attention_ * (0.95 + 0.1 * static_cast<double>(rng_ >> 40) / static_cast<double>(1ULL << 24));
    }
    decide(director);
}

void BalanceBot::runStep(eng::Director& director, Step step) {
    const double now = director.getTotalTime();
    switch (step.kind) {
    case Step::Reveal: reveal(director, step); return;
    case Step::Close: runClose(director, std::move(step)); return;
    case Step::Release:
        director.touchEnded(dragId_, dragAt_);
        busyUntil_ = now + step.waitAfter;
        return;
    case Step::Do:
        busyUntil_ = now + step.waitAfter;
        step.action(director);
        return;
    case Step::Shake:
        shake(director);
        busyUntil_ = now + step.waitAfter;
        return;
    case Step::Tap: break;
    }
    if (!step.path.empty()) {
        const int64_t refusedBefore = refused_;
        const bool hit = tap(director, step.path, step.optional);
        if (trace_) std::fprintf(stderr, "bot %.2f tap %s%s\n", now, step.path.c_str(), hit ? "" : " (missing)");
        // The first refusal of a traced run shows the screen that refused it; every one does with
        // BEDROCKLY_BOT_TRACE=2.
        if (trace_ && !hit && refused_ > refusedBefore && (refused_ == 1 || std::strcmp(std::getenv("BEDROCKLY_BOT_TRACE"), "2") == 0))
            std::fputs(eng::dumpTree(director.getRunningScene()).c_str(), stderr);
    }
    busyUntil_ = now + step.waitAfter;
}

void BalanceBot::runClose(eng::Director& director, Step step) {
    const double now = director.getTotalTime();
    // The close button hides while a purchase's effect counts; until it shows again a search by
    // tag would find a list row of the same tag instead.
    eng::Node* root = find(director, step.list);
    eng::Node* close = root ? root->getChildByTag(22) : nullptr;
    const bool shown = close && close->isVisible();
    // A purchase that ends a line closes the screen itself, parked below the screen again.
    eng::Node* layer = root ? root->getParent() : nullptr;
    const bool parked = layer && layer->getPosition().y < -900;
    if ((!shown && (step.tapped || parked)) || step.attempts >= 30) {
        if (!step.tapped && !parked) refuse(step.path);
        return;
    }
    ++step.attempts;
    if (shown) {
        touchAt(director, close, step.path);
        step.tapped = true;
        if (trace_) std::fprintf(stderr, "bot %.2f close %s\n", now, step.path.c_str());
    }
    busyUntil_ = now + (shown ? step.waitAfter : 0.3);
    queue_.push_front(std::move(step));
}

void BalanceBot::reveal(eng::Director& director, const Step& step) {
    const double now = director.getTotalTime();
    eng::Node* row = find(director, step.path);
    eng::Node* list = find(director, step.list);
    if (!row || !list) return;  // the tap that follows says what is missing
    const eng::Vec2 rowAt = eng::nodeCentreInWorld(row);
    const eng::Vec2 listAt = eng::nodeCentreInWorld(list);
    // Whole inside the list is enough; the last rows of a list can come no nearer its middle.
    const float half = (list->getContentSize().height - row->getContentSize().height) * 0.5f;
    const float dy = listAt.y - rowAt.y;
    if ((dy <= half && dy >= -half) || step.attempts >= 6) return;
    // Pressed on the list where nothing else lies over it (a panel's close button may stand on
    // its edge), preferably on its left margin, away from the row buttons, whose press a drag
    // turns into a scroll anyway; held still long enough that the release flings nothing.
    dragId_ = touchId_++;
    eng::Vec2 from{listAt.x - list->getContentSize().width * 0.4f, listAt.y};
    for (float across : {-0.4f, 0.0f, -0.2f, 0.2f, 0.4f}) {
        const eng::Vec2 p{listAt.x + list->getContentSize().width * across, listAt.y};
        eng::Node* hit = BotSight::widgetAt(director.getRunningScene(), p);
        bool inList = false;
        for (eng::Node* up = hit; up && !inList; up = up->getParent()) inList = up == list;
        if (inList) {
            from = p;
            break;
        }
    }
    dragAt_ = {from.x, from.y + dy};
    director.touchBegan(dragId_, from);
    director.touchMoved(dragId_, dragAt_);
    Step again = step;
    ++again.attempts;
    queue_.push_front(again);
    queue_.push_front({"", 0.3, true, Step::Release});
    busyUntil_ = now + 0.3;
    if (trace_) std::fprintf(stderr, "bot %.2f drag %s by %.0f\n", now, step.list.c_str(), static_cast<double>(dy));
}

void BalanceBot::decide(eng::Director& director) {
    const double now = director.getTotalTime();
    rng_ = rng_ * 6364136223846793005ULL + 1442695040888963407ULL;
    nextDecision_ = now + kDecisionSeconds + static_cast<double>(rng_ >> 40) / static_cast<double>(1ULL << 24) * 0.25;
    const bool mining = sceneHolds(director, "SceneGame");
    observe(now, mining);
    watchStock(now, true);
    watchDrill(now, mining);
    if (dumpAt_ > 0 && now >= dumpAt_) {
        dumpAt_ = 0;
        std::fputs(eng::dumpTree(director.getRunningScene()).c_str(), stderr);
    }
    // Past its minute the look ends on the mining screen; elsewhere the bot first flies back to it,
    // where the game runs on while the phone lies on the table.
    if (mining && now >= lookEnds_ && now >= watchUntil_ && attention_ > kDecisionSeconds) {
        looking_ = false;
        return;
    }
    plan(director);
    if (queue_.empty() && mining && now >= watchUntil_) looking_ = false;
}

void BalanceBot::watchStock(double now, bool counted) {
    const MyInfoData& record = *Singleton<MyInfoData>::instance();
    const MyPlanetResource* stock = record.info.planetResources.get(record.info.planet);
    if (!stock) return;
    std::array<int64_t, BotMemory::kResources> qt{};
    for (const auto& [id, mine] : stock->resources.entries())
        if (id >= 0 && id < BotMemory::kResources) qt[static_cast<size_t>(id)] = mine->qt;
    memory_.watchStock(record.info.planet, qt, now, counted);
}

// The drill's pace is timed only while the mining screen is up, where it digs, and with the engine
// booster at rest: its 3-metre steps would make the planet look softer than it is.
void BalanceBot::watchDrill(double now, bool mining) {
    const MyInfoData& record = *Singleton<MyInfoData>::instance();
    const MyPlanet* here = record.getPlanetInfo(record.info.planet);
    if (!mining || !here || now < boostedUntil_) {
        memory_.stopWatchingDepth();
        return;
    }
    memory_.watchDepth(record.info.planet, here->meter, drillPower(record), now);
}

// ---- the screens --------------------------------------------------------------------------------

void BalanceBot::plan(eng::Director& director) {
    const double now = director.getTotalTime();
    if (sceneHolds(director, "SceneEnd")) {
        if (!ending_) {
            milestones_.push_back({now, "ending"});
            endingAt_ = now;
        }
        ending_ = true;
        return;
    }
    if (sceneHolds(director, "SceneTitle")) {
        planTitle(director);
        return;
    }
    titleSince_ = -1;
    // The story plays by itself and takes no touch.
    if (sceneHolds(director, "SceneProg")) return;
    if (visible(director, "20000")) {
        queue_.push_back({"20000", 1.2});
        return;
    }
    if (sceneHolds(director, "SceneMap")) planMap(director);
    else if (sceneHolds(director, "SceneCenter")) planCentre(director);
    else if (sceneHolds(director, "SceneGame")) planGame(director);
}

// The title takes a touch once its animation has played through; the first launch then tells the story.
void BalanceBot::planTitle(eng::Director& director) {
    const double now = director.getTotalTime();
    if (titleSince_ < 0) titleSince_ = now;
    if (now - titleSince_ < 4.5) return;
    queue_.push_back({"0", 0.5});
    titleSince_ = now + 5.0;  // the loading that follows takes its time; a second touch only after it
}

void BalanceBot::toMap() { queue_.push_back({kMapButton, 8.0}); }

void BalanceBot::planMap(eng::Director& director) {
    const double now = director.getTotalTime();
    if (visible(director, kMessage)) queue_.push_back({kMessage, 0.2, true});
    // Help, once, on the first visit: the settings' help pages leafed through.
    if (!helpSeen_) {
        helpSeen_ = true;
        use(Help);
        queue_.push_back({"1/0/16", 0.6});
        queue_.push_back({"71/0/2/170", 1.0});
        for (int page = 0; page < 3; ++page) queue_.push_back({"71/81/0/2/11", 1.2});
        queue_.push_back({"71/81/300/300", 0.5});
        queue_.push_back({"71/200/300", 0.6});
        return;
    }
    // The free-star button, whenever it is offered: bright and pulsing, not resting.
    eng::Node* video = find(director, "1/0/80");
    if (video && video->describe() == "freestar00.png") {
        const int64_t starsBefore = Singleton<MyInfoData>::instance()->info.star;
        queue_.push_back({"1/0/80", 0.6});
        queue_.push_back({"28900/0/0/200", 5.0});
        queue_.push_back({[this, starsBefore](eng::Director& d) {
                              if (Singleton<MyInfoData>::instance()->info.star > starsBefore) use(FreeStarVideo);
                              videoAt_ = d.getTotalTime();
                          },
                          0.1});
        queue_.push_back({kMessage, 0.2, true});
        if (errand_ == Errand::Video) errand_ = Errand::None;
        mapWaits_ = 0;
        return;
    }
    // Come for the video and none offered yet: the map asks its network for one when it opens,
    // and the answer takes a moment. Not offered after a few looks: tried again in ten minutes.
    if (errand_ == Errand::Video) {
        if (++mapWaits_ <= 3) return;
        videoAt_ = now - kVideoSeconds + 600;
        errand_ = Errand::None;
    }
    mapWaits_ = 0;
    if (errand_ == Errand::Centre) {
        queue_.push_back({"1/0/56", 3.0});
        return;
    }
    queue_.push_back({"1/0/" + std::to_string(50 + targetPlanet_), 4.0});
}

// The centre: whatever the visit came for and what is due, one screen after the other, then back
// to the map.
void BalanceBot::planCentre(eng::Director& director) {
    const double now = director.getTotalTime();
    for (const char* message : {"-1/100/19000/1", "-1/104/19000/1"})
        if (visible(director, message)) queue_.push_back({message, 0.2, true});
    if (!centreStarted_) {
        centreStarted_ = true;
        // The centre builds its lab anew on each visit, showing the first research; a second
        // look in the same visit finds the one shown last.
        labShown_ = 0;
        chores_.clear();
        chores_.push_back([this](eng::Director& d) { queueLabScan(d); });
        if (infoSeenAt_ < 0 || now - infoSeenAt_ >= kInfoSeconds)
            chores_.push_back([this](eng::Director&) {
                use(DrillInfo);
                queue_.push_back({"-1/2/1/13", 1.5});
                queue_.push_back({[this](eng::Director& d) { readDrillInfo(d); }, 0.5});
                queue_.push_back({"-1/101/200/300", 0.8});
            });
        if (historySeenAt_ < 0 ? now >= 3600 : now - historySeenAt_ >= kHistorySeconds)
            chores_.push_back([this](eng::Director& d) {
                use(History);
                historySeenAt_ = d.getTotalTime();
                queue_.push_back({"-1/2/1/15", 2.5});
                queue_.push_back({"-1/103/200/300", 0.8});
            });
        // Not while a spaceship quest waits: the ships come for full storages.
        chores_.push_back([this](eng::Director& d) {
            if (!huntingShips(*Singleton<MyInfoData>::instance())) queueExchange(d, *Singleton<MyInfoData>::instance());
        });
        // One pack of the smallest kind, once, when a star price first stood in the way.
        chores_.push_back([this](eng::Director& d) {
            if (starsBought_ || !starsWanted_ || d.getTotalTime() < 3600) return;
            starsBought_ = true;
            use(StarShop);
            queue_.push_back({"-1/3/0/5", 0.8});
            queue_.push_back({"-1/4/0/2/100", 0.8});
            queue_.push_back({"-1/4/10000/3/1013", 2.0});
            queue_.push_back({"-1/4/10000/3/1012", 0.6});
            queue_.push_back({"-1/4/200/300", 0.6});
            // The stars bought may pay for what the lab asked: one more look at it.
            chores_.insert(chores_.begin(), [this](eng::Director& d) { queueLabScan(d); });
        });
    }
    while (!chores_.empty() && queue_.empty()) {
        auto chore = std::move(chores_.front());
        chores_.erase(chores_.begin());
        chore(director);
    }
    if (!queue_.empty()) return;
    centreStarted_ = false;
    errand_ = Errand::None;
    queue_.push_back({"-1/3/0/300", 3.0});
}

// Every research the lab offers, looked at one by one: its detail shows the price.
void BalanceBot::queueLabScan(eng::Director& director) {
    use(Lab);
    labWanted_ = false;
    labSeenAt_ = director.getTotalTime();
    coinsAtLab_ = Singleton<MyInfoData>::instance()->info.coin;
    queue_.push_back({"-1/2/1/12", 1.5});
    queue_.push_back({[this](eng::Director& d) {
                          std::vector<Step> steps;
                          for (int id = 0; id < BotMemory::kResearches; ++id) {
                              const std::string item = "-1/100/0/2/" + std::to_string(10 + id);
                              eng::Node* button = find(d, item);
                              // A locked research shows its lock: nothing to read. The one shown
                              // already is read without a touch.
                              if (!button || button->describe() == "labb_lab04.png") continue;
                              if (id != labShown_) steps.push_back({item, 0.2});
                              labShown_ = id;
                              steps.push_back({[this, id](eng::Director& dd) { readLabItem(dd, id); }, 0});
                          }
                          steps.push_back({[this](eng::Director& dd) {
                                               if (!queueLabPurchase(*Singleton<MyInfoData>::instance(), dd.getTotalTime()))
                                                   queue_.push_front({"-1/100/200/300", 0.8});
                                           },
                                           0});
                          queue_.insert(queue_.begin(), steps.begin(), steps.end());
                      },
                      0});
}

void BalanceBot::readLabItem(eng::Director& director, int id) {
    BotMemory::LabItem& item = memory_.lab(id);
    item.seen = true;
    item.buyable = visible(director, "-1/100/0/3/39");
    if (!item.buyable) return;
    item.price = std::atoll(shows(director, "-1/100/0/3/39/38").c_str());
    eng::Node* currency = find(director, "-1/100/0/3/39/37");
    item.stars = currency && currency->describe() == "game_ui_star.png";
}

// The cheapest research the purse covers, bought and looked at again; false when there is none.
bool BalanceBot::queueLabPurchase(const MyInfoData& record, double now) {
    const int64_t reserve = std::max(coinReserve(record), huntingShips(record) ? kShipPurse : 0);
    int best = -1;
    for (int id = 0; id < BotMemory::kResearches; ++id) {
        const BotMemory::LabItem& item = memory_.lab(id);
        if (!item.seen || !item.buyable || now < item.refusedUntil) continue;
        const bool affordable = item.stars ? item.price <= record.info.star : item.price <= record.info.coin - reserve;
        if (!affordable) {
            if (item.stars) starsWanted_ = true;
            continue;
        }
        if (best < 0 || item.stars < memory_.lab(best).stars ||
            (item.stars == memory_.lab(best).stars && item.price < memory_.lab(best).price))
            best = id;
    }
    if (best < 0) return false;
    const std::string item = "-1/100/0/2/" + std::to_string(10 + best);
    const int64_t before = researchSum(record);
    std::vector<Step> steps;
    if (labShown_ != best) steps.push_back({item, 0.3});
    labShown_ = best;
    steps.push_back({"-1/100/0/3/39", 0.8});
    steps.push_back({"-1/100/19000/1", 0.3, true});
    steps.push_back({[this, best, before](eng::Director& d) {
                         // A purchase the lab refused (a stack of charges already full) is not tried again soon.
                         if (researchSum(*Singleton<MyInfoData>::instance()) == before)
                             memory_.lab(best).refusedUntil = d.getTotalTime() + 3600;
                         readLabItem(d, best);
                         if (!queueLabPurchase(*Singleton<MyInfoData>::instance(), d.getTotalTime()))
                             queue_.push_front({"-1/100/200/300", 0.8});
                     },
                     0});
    queue_.insert(queue_.begin(), steps.begin(), steps.end());
    return true;
}

// The drill info's rows: each planet's depth, factory output and storage, as the screen writes them.
void BalanceBot::readDrillInfo(eng::Director& director) {
    infoSeenAt_ = director.getTotalTime();
    for (int p = 0; p < BotMemory::kPlanets; ++p) {
        const std::string row = "-1/101/0/2/" + std::to_string(106 + 10 * p);
        BotMemory::Planet& seen = memory_.planet(p);
        seen.depthKm = std::atoll(shows(director, row).c_str());
        seen.output = std::atoll(shows(director, "-1/101/0/2/" + std::to_string(107 + 10 * p)).c_str());
        seen.capacity = std::atoll(shows(director, "-1/101/0/2/" + std::to_string(108 + 10 * p)).c_str());
    }
}

// What no next row of any line, on any planet, and no delivery quest on the board asks for,
// turned into coins wherever it lies, when it is worth the trip through the exchange's screen.
void BalanceBot::queueExchange(eng::Director& director, const MyInfoData& record) {
    const QuestData& quests = *Singleton<QuestData>::instance();
    const ResourceData& resources = *Singleton<ResourceData>::instance();
    LevelData& levels = *Singleton<LevelData>::instance();
    bool wanted[BotMemory::kResources] = {};
    for (const auto& entry : record.activeQuests().entries()) {
        const Quest* quest = quests.getQuest(entry.first);
        if (quest && quest->type == QuestType::HaveResource && quest->targetId >= 0 && quest->targetId < BotMemory::kResources)
            wanted[quest->targetId] = true;
    }
    for (int planet = 0; planet < BotMemory::kPlanets; ++planet) {
        for (int i = 0; i < 5; ++i) {
            const auto line = static_cast<UpgradeRules::Line>(i);
            if (i < 3 && planet > 0) continue;  // the drill's parts are the same on every planet
            const int level = UpgradeRules::level(record, line, planet);
            for (int row = level + 1; row <= level + 2; ++row) {
                const LevelInfo* info = UpgradeRules::table(levels, line, planet).get(row);
                if (!info) continue;
                for (const auto& [k, need] : info->needMinerals.entries())
                    if (need->amount > 0 && need->resourceId >= 0 && need->resourceId < BotMemory::kResources)
                        wanted[need->resourceId] = true;
            }
        }
    }
    std::vector<int> sell;
    for (int id = 0; id < BotMemory::kResources; ++id)
        if (!wanted[id] && record.getAllPlanetResourceQt(id) * resources.getSalePrice(id) >= 1000) sell.push_back(id);
    if (sell.empty()) return;
    (void)director;
    queue_.push_back({"-1/2/1/16", 1.5});
    for (int id : sell) {
        use(Exchange);
        // The exchange opens on the first mineral, already chosen.
        if (id > 0) queue_.push_back({"-1/104/0/2/" + std::to_string(100 + id), 0.3});
        queue_.push_back({"-1/104/0/3/164", 0.8});
        queue_.push_back({"-1/104/19000/1", 0.3, true});
    }
    queue_.push_back({"-1/104/200/300", 0.8});
}

// ---- the mining screen ----------------------------------------------------------------------------

void BalanceBot::planGame(eng::Director& director) {
    const double now = director.getTotalTime();
    if (visible(director, kMessage)) queue_.push_back({kMessage, 0.2, true});
    // A shop the bot did not open (a touch on an event that let it through to the building
    // under it) is closed before anything else, or its lock would keep every other screen shut.
    for (const char* root : {"1010/10", "1011/1", "1012/1"}) {
        eng::Node* layer = find(director, std::string(root).substr(0, 4));
        if (layer && layer->getPosition().y > -900) {
            queue_.push_back({std::string(root) + "/22", 0.6, false, Step::Close, root});
            return;
        }
    }
    if (answerEvents(director)) return;
    MyInfoData& record = *Singleton<MyInfoData>::instance();
    if (fireBoosters(director, record)) return;
    if (claimQuest(record)) return;

    if (wantsCentre(record, now)) {
        errand_ = Errand::Centre;
        targetPlanet_ = record.info.planet;
        toMap();
        return;
    }
    // The free-star video, an hour after the last one paid.
    if (videoAt_ < 0 ? now >= 120 : now - videoAt_ >= kVideoSeconds) {
        errand_ = Errand::Video;
        targetPlanet_ = record.info.planet;
        toMap();
        return;
    }
    if (choosePlanet(record, now)) return;

    if (lockPlan(director, record)) return;
    // While a repair quest waits the storage is sold down before it is half full: the drill has
    // been seen to break down only over a storage less than half full.
    const bool repairing = waitingFor(record, QuestType::BreakdownEnd);
    const bool sell = storageFill(record) >= (repairing ? kRepairSellFill : kSellFill);
    LevelData& levels = *Singleton<LevelData>::instance();
    if (equipPlan(record, levels)) {
        if (sell) sellPlan(director);
        return;
    }
    if (buyMinerals(director, record)) return;
    buyUpgrade(record, now);
    // After the purchase, which may need the stock the sale would take.
    if (sell) sellPlan(director);
    // The drill panel stays in, where the drill, its depth, the cubes and the engine booster show.
    if (queue_.empty() && !panelIn(director, kDrillPanel) && visible(director, kDrillTab)) queue_.push_back({kDrillTab, 0.4});
}

// Events: the cube in the drill panel, the breakdown (a shake repairs it), the hero, the
// spaceship while it hovers, and the rain while the weather button can dispel it. True when the
// decision went to one of them: what it leaves (a message, a cube) is answered at the next.
bool BalanceBot::answerEvents(eng::Director& director) {
    if (visible(director, "1003/0/300")) {
        if (!panelIn(director, kDrillPanel) && visible(director, kDrillTab)) queue_.push_back({kDrillTab, 0.6});
        queue_.push_back({"1003/0/300", 4.0});
        return true;
    }
    // The breakdown's overlay is the drill panel's full-screen layout 11 that takes the repairing
    // touch: not the bone of some animation that shares its tag, nor the notice a cube's payout
    // puts up under the same tag, which takes no touch.
    eng::Node* group = find(director, "1003/1");
    auto* overlay = group ? dynamic_cast<eng::Widget*>(group->getChildByTag(11)) : nullptr;
    if (overlay && overlay->isVisible() && overlay->isTouchEnabled()) {
        // Shaking repairs it where the settings let a shake act on events; a touch does otherwise.
        if (gVib && gSAKPOP) queue_.push_back({"", 0.4, true, Step::Shake});
        queue_.push_back({"1003/1/11", 0.2, true});
        return true;
    }
    bool event = false;
    // The hero's touch area, not the cube he leaves behind (which takes no touch).
    eng::Node* hero = find(director, "1000/1/17");
    if (hero && dynamic_cast<eng::Widget*>(hero) && static_cast<eng::Widget*>(hero)->isTouchEnabled() &&
        BotSight::reaches(director.getRunningScene(), hero)) {
        // His cube plays its payout over the screen for a few seconds.
        queue_.push_back({"1000/1/17", 3.5, true});
        event = true;
    }
    // After a theft the ship's touch area stays behind with no ship to shoot: only a hovering
    // ship is touched.
    if (visible(director, "1000/11") && visible(director, "1000/1/18")) {
        queue_.push_back({"1000/1/18", 0.2, true});
        event = true;
    }
    // The dispelled weather's effect takes the touches of a list for a moment: nothing else is
    // touched in the same decision.
    if (visible(director, "1000/15") && tap(director, "1002/0/2/123", true)) event = true;
    return event;
}

// Each booster when it pays off: the factory's while the factory has room to produce, the cargo
// line's once the storage is half full, the engine's whenever it is ready (it shows in the drill
// panel, which the bot keeps open) but for the rain.
bool BalanceBot::fireBoosters(eng::Director& director, const MyInfoData& record) {
    const double fill = storageFill(record);
    bool fired = false;
    if (fill < 0.8 && visible(director, "900/152")) {
        queue_.push_back({"900/152", 0.1, true});
        use(FactoryBooster);
        fired = true;
    }
    if (fill >= 0.5 && visible(director, "900/153")) {
        queue_.push_back({"900/153", 0.1, true});
        use(CargoBooster);
        fired = true;
    }
    // Not while a rain quest waits: the rain comes only at whole multiples of 3,512 m, and the
    // booster's 3-metre steps, as the lab describes them, step over two of every three.
    if (!waitingFor(record, QuestType::WeatherTap) && panelIn(director, kDrillPanel) && visible(director, "1003/0/405")) {
        queue_.push_back({"1003/0/405", 0.1, true});
        use(EngineBooster);
        boostedUntil_ = director.getTotalTime() + kBoostSeconds;
        memory_.stopWatchingDepth();
        fired = true;
    }
    return fired;
}

bool BalanceBot::claimQuest(const MyInfoData& record) {
    // The board's slot k shows the k-th quest on the board.
    int slot = 0;
    for (const auto& entry : record.activeQuests().entries()) {
        if (slot >= 5) break;
        if (questStatus(record, entry.first, *entry.second) == QuestStatus::Achieved) {
            const Quest* quest = Singleton<QuestData>::instance()->getQuest(entry.first);
            // The board says what the claim pays: a research means a look at the lab.
            if (quest && quest->rewardType == 1) labWanted_ = true;
            queue_.push_back({"1002/0/2/124", 0.8});
            queue_.push_back({"1016/0/2/" + std::to_string(30 + slot), 1.6});
            queue_.push_back({kMessage, 0.5, true});
            queue_.push_back({"1016/200/300", 0.6, true});
            return true;
        }
        ++slot;
    }
    return false;
}

// Off to the centre when a quest has opened a research, when the lab showed a price the purse now
// covers, or, now and then, when the purse has grown well past what it held at the last look.
bool BalanceBot::wantsCentre(const MyInfoData& record, double now) const {
    if (coinReserve(record) > 0) return false;
    if (labWanted_) return true;
    for (int id = 0; id < BotMemory::kResearches; ++id) {
        const BotMemory::LabItem& item = memory_.lab(id);
        if (!item.seen || !item.buyable || now < item.refusedUntil) continue;
        if (item.stars ? item.price <= record.info.star : item.price <= record.info.coin) return true;
    }
    return labSeenAt_ >= 0 && now - labSeenAt_ >= kLabSeconds && record.info.coin >= 2 * std::max<int64_t>(coinsAtLab_, 1000);
}

// Where to mine: the planet the board's oldest planet quest asks about, and the planet whose ore
// holds what the cheapest drill part still lacks, taken in turns and each kept a while, so that
// neither a long quest nor a missing mineral holds the rest back.
bool BalanceBot::choosePlanet(const MyInfoData& record, double now) {
    // An event quest that has just come onto the board is gone after at once: the planet kept for
    // another reason would spend its first minutes where the drill is slow.
    const bool chasing = eventQuestWaiting(record);
    if (chasing && !chasingEvent_) stayUntil_ = 0;
    chasingEvent_ = chasing;
    if (now < stayUntil_) return false;
    const int eventPlanet = eventPlanetWanted(record);
    const int questPlanet = questPlanetWanted(record);
    const int mineralPlanet = mineralPlanetWanted(record);
    const int wanted = eventPlanet >= 0                         ? eventPlanet
                       : preferMinerals_ && mineralPlanet >= 0 ? mineralPlanet
                       : questPlanet >= 0                      ? questPlanet
                                                               : mineralPlanet;
    preferMinerals_ = !preferMinerals_;
    // The rain's planet is chosen again at every look: each multiple passed makes another planet's next one nearer.
    const double stay = waitingFor(record, QuestType::WeatherTap) ? 0
                        : eventPlanet >= 0                        ? kEventStaySeconds
                        : wanted >= 0                             ? kStaySeconds
                                                                  : kDecisionSeconds * 30;
    stayUntil_ = now + stay;
    if (wanted < 0 || wanted == record.info.planet) return false;
    if (trace_)
        std::fprintf(stderr, "bot %.2f to planet %d (event %d, quest %d, mineral %d)\n", now, wanted, eventPlanet, questPlanet, mineralPlanet);
    targetPlanet_ = wanted;
    errand_ = Errand::Planet;
    toMap();
    return true;
}

// The mineral shop tops up what the cheapest next drill part lacks when a few packs cover it
// and the stars allow, keeping back what the lab asks in stars.
bool BalanceBot::buyMinerals(eng::Director& director, const MyInfoData& record) {
    if (!visible(director, "900/156")) return false;
    const ResourceData& resources = *Singleton<ResourceData>::instance();
    LevelData& levels = *Singleton<LevelData>::instance();
    const LabData& lab = *Singleton<LabData>::instance();
    int64_t starReserve = 0;
    for (int id = 0; id < BotMemory::kResearches; ++id) {
        const BotMemory::LabItem& item = memory_.lab(id);
        if (item.seen && item.buyable && item.stars) starReserve = std::max(starReserve, item.price);
    }
    const int here = record.info.planet;
    for (int i = 0; i < 5; ++i) {
        const auto line = static_cast<UpgradeRules::Line>(i);
        const int row = UpgradeRules::playerLevel(record, line) + 1;
        const LevelInfo* info = UpgradeRules::table(levels, line, here).get(row);
        if (!info || info->hold != HoldState::NotOwned || UpgradeRules::gateRefusal(record, lab, line, row) != 0) continue;
        if (UpgradeRules::isCoinShort(record, *info)) continue;
        int resource = -1, packs = 0;
        bool coverable = true;
        for (const auto& [k, need] : info->needMinerals.entries()) {
            if (need->amount <= 0 || !UpgradeRules::isShort(record, *need)) continue;
            const int size = resources.getResCount(need->resourceId);
            const int64_t lacking = need->amount - record.getResourceQt(here, need->resourceId);
            const int n = size > 0 ? static_cast<int>((lacking + size - 1) / size) : 99;
            if (resource >= 0 || n > 3) coverable = false;
            resource = need->resourceId;
            packs = n;
        }
        if (!coverable || resource < 0) continue;
        const int64_t cost = static_cast<int64_t>(packs) * resources.getStarCount(resource);
        if (record.info.star - cost < starReserve) continue;
        queue_.push_back({"900/156", 0.6});
        queue_.push_back({"1015/0/2/" + std::to_string(300 + resource), 0.3});
        for (int n = 0; n < packs; ++n) {
            queue_.push_back({"1015/0/3/264", 0.4});
            queue_.push_back({kMessage, 0.2, true});
            use(MineralShop);
            purchases_.push_back(director.getTotalTime());
        }
        queue_.push_back({"1015/400/300", 0.6});
        return true;
    }
    return false;
}

// The best affordable upgrade: the cheapest row that may be bought now, so every line moves.
void BalanceBot::buyUpgrade(const MyInfoData& record, double now) {
    LevelData& levels = *Singleton<LevelData>::instance();
    LabData& lab = *Singleton<LabData>::instance();
    static const UpgradeRules::Line lines[] = {UpgradeRules::DrillHead, UpgradeRules::Power, UpgradeRules::Engine,
                                               UpgradeRules::Factory, UpgradeRules::Cargo};
    // A coin quest at the head of the board is saved for: the chain waits on it, and a bot that
    // spends every coin as it comes never holds the sum. While a spaceship quest waits the purse
    // stays full enough to draw a ship (the help says they come for the rich).
    const bool ships = huntingShips(record);
    const int64_t reserve = std::max(coinReserve(record), ships ? kShipPurse : 0);
    if (pendingLine_ >= 0) {
        if (UpgradeRules::playerLevel(record, lines[pendingLine_]) < pendingLevel_) lineBlockedUntil_[pendingLine_] = now + 60;
        pendingLine_ = -1;
    }
    int bestLine = -1, bestRow = 0;
    int64_t bestPrice = 0;
    for (int i = 0; i < 5; ++i) {
        if (now < lineBlockedUntil_[i]) continue;
        const int row = UpgradeRules::playerLevel(record, lines[i]) + 1;
        const LevelInfo* info = UpgradeRules::table(levels, lines[i], record.info.planet).get(row);
        if (!info || info->hold != 0) continue;
        if (UpgradeRules::refusal(record, lab, lines[i], row, *info) != 0) continue;
        if (info->price > record.info.coin - reserve) continue;
        // A row that would take the storage below half full waits while a ship is awaited.
        if (ships && static_cast<double>(record.currentResourceQt(record.info.planet) - mineralsOf(*info)) <
                         0.5 * capacityOf(record, record.info.planet))
            continue;
        if (bestLine < 0 || info->price < bestPrice) {
            bestLine = i;
            bestRow = row;
            bestPrice = info->price;
        }
    }
    if (bestLine < 0) return;
    pendingLine_ = bestLine;
    pendingLevel_ = bestRow;
    // The drill screen lists head, power, engine in that order.
    if (bestLine < 3) buyPlan(0, bestLine, bestRow);
    else buyPlan(bestLine - 2, 0, bestRow);
}

// Sells everything the factory panel sells; what a delivery quest asks for is locked beforehand.
void BalanceBot::sellPlan(eng::Director& director) {
    // With every unlocked stock at 0 the sale sells nothing: not touched.
    const MyInfoData& record = *Singleton<MyInfoData>::instance();
    const MyPlanetResource* stock = record.info.planetResources.get(record.info.planet);
    bool any = false;
    if (stock)
        for (const auto& [id, mine] : stock->resources.entries()) any = any || (mine->locked != 1 && mine->qt > 0);
    if (!any) return;
    if (!panelIn(director, kFactoryPanel) && visible(director, kFactoryTab)) queue_.push_back({kFactoryTab, 0.5});
    queue_.push_back({"1004/102", 0.2});
}

// A mineral a delivery quest on the board still waits for is kept out of the sale by its lock, as
// a player keeps it; so is what the next upgrades ask for; so is the largest stock while a spaceship quest waits, enough of it that a
// sale leaves the storage over half full (the help says ships come for full storages). Every
// other lock is lifted, or the kept stock would fill the storage and stop the factory. Only
// minerals the planet has brought up take the touch.
bool BalanceBot::lockPlan(eng::Director& director, const MyInfoData& record) {
    const QuestData& quests = *Singleton<QuestData>::instance();
    bool keep[32] = {};
    for (const auto& entry : record.activeQuests().entries()) {
        const Quest* quest = quests.getQuest(entry.first);
        if (!quest || quest->type != QuestType::HaveResource || quest->targetId < 0 || quest->targetId >= 32) continue;
        if (questStatus(record, entry.first, *entry.second) == QuestStatus::Active) keep[quest->targetId] = true;
    }
    const MyPlanetResource* stock = record.info.planetResources.get(record.info.planet);
    if (!stock) return false;
    const double capacity = capacityOf(record, record.info.planet);
    // A lock keeps the whole stock of a mineral, not just what a row or a quest asks: what the
    // delivery quests keep counts first against what may be kept.
    double kept = 0;
    for (int id = 0; id < 32; ++id)
        if (keep[id]) kept += static_cast<double>(record.getResourceQt(record.info.planet, id));
    // What the next rows ask of this planet's stock is saved up rather than sold, the cheapest
    // row's first, as long as what is kept leaves room for the factory to go on; not while a
    // repair quest waits, when the storage is sold down as it fills.
    if (!waitingFor(record, QuestType::BreakdownEnd)) {
        LevelData& levels = *Singleton<LevelData>::instance();
        const LabData& lab = *Singleton<LabData>::instance();
        std::vector<std::pair<int64_t, int>> wants;  // (row price, line)
        for (int i = 0; i < 5; ++i) {
            const auto line = static_cast<UpgradeRules::Line>(i);
            const int row = UpgradeRules::playerLevel(record, line) + 1;
            const LevelInfo* info = UpgradeRules::table(levels, line, record.info.planet).get(row);
            if (info && info->hold == HoldState::NotOwned && UpgradeRules::gateRefusal(record, lab, line, row) == 0)
                wants.push_back({info->price, i});
        }
        std::sort(wants.begin(), wants.end());
        for (const auto& [price, i] : wants) {
            const auto line = static_cast<UpgradeRules::Line>(i);
            const LevelInfo* info = UpgradeRules::table(levels, line, record.info.planet).get(UpgradeRules::playerLevel(record, line) + 1);
            for (const auto& [k, need] : info->needMinerals.entries()) {
                if (need->amount <= 0 || need->resourceId < 0 || need->resourceId >= 32 || keep[need->resourceId]) continue;
                const double held = static_cast<double>(record.getResourceQt(record.info.planet, need->resourceId));
                if (kept + held > kSaveShare * capacity) continue;
                keep[need->resourceId] = true;
                kept += held;
            }
        }
    }
    if (huntingShips(record)) {
        std::vector<std::pair<int64_t, int>> largest;
        for (const auto& [id, mine] : stock->resources.entries())
            if (id >= 0 && id < 32) largest.push_back({mine->qt, id});
        std::sort(largest.rbegin(), largest.rend());
        const double wanted = 0.55 * capacity;
        double kept = 0;
        for (const auto& [qt, id] : largest) {
            if (kept >= wanted || qt <= 0) break;
            keep[id] = true;
            kept += static_cast<double>(qt);
        }
    }
    for (const auto& [id, mine] : stock->resources.entries()) {
        // What is to be kept is locked before it comes up, so no sale between can take it.
        if (id < 0 || id >= 32 || (mine->locked == 1) == keep[id] || (mine->qt <= 0 && !keep[id])) continue;
        const std::string list = "1004/0/0/2";
        const std::string button = list + "/-1/" + std::to_string(10 + id);
        if (trace_) std::fprintf(stderr, "bot %s mineral %d\n", keep[id] ? "lock" : "unlock", id);
        if (!panelIn(director, kFactoryPanel) && visible(director, kFactoryTab)) queue_.push_back({kFactoryTab, 0.5});
        queue_.push_back({button, 0, true, Step::Reveal, list});
        queue_.push_back({button, 0.3, true});
        return true;
    }
    return false;
}

bool BalanceBot::waitingFor(const MyInfoData& record, int questType) const {
    const QuestData& quests = *Singleton<QuestData>::instance();
    for (const auto& entry : record.activeQuests().entries()) {
        const Quest* quest = quests.getQuest(entry.first);
        if (quest && quest->type == questType && questStatus(record, entry.first, *entry.second) == QuestStatus::Active)
            return true;
    }
    return false;
}

// A breakdown comes to a drill that keeps selling, a ship to a storage kept full: while both
// quests wait, the repair goes first.
bool BalanceBot::huntingShips(const MyInfoData& record) const {
    return waitingFor(record, QuestType::SpaceshipDown) && !waitingFor(record, QuestType::BreakdownEnd);
}

int64_t BalanceBot::coinReserve(const MyInfoData& record) const {
    const QuestData& quests = *Singleton<QuestData>::instance();
    for (const auto& entry : record.activeQuests().entries()) {
        const Quest* quest = quests.getQuest(entry.first);
        if (quest && quest->type == QuestType::HaveCoin) return quest->target;
        break;
    }
    return 0;
}

// The planet of the oldest quest on the board that asks for a planet's level, depth or resource,
// among the planets the map lets the ship onto; -1 when there is none.
int BalanceBot::questPlanetWanted(const MyInfoData& record) const {
    const QuestData& quests = *Singleton<QuestData>::instance();
    for (const auto& entry : record.activeQuests().entries()) {
        const Quest* quest = quests.getQuest(entry.first);
        if (!quest || questStatus(record, entry.first, *entry.second) != QuestStatus::Active) continue;
        int wanted = -1;
        if (quest->type == QuestType::FactoryLevel || quest->type == QuestType::CargoLevel || quest->type == QuestType::Depth)
            wanted = static_cast<int>(quest->targetId);
        // A planet's own rare find comes up in its treasure cubes: id 12 + the planet; a mineral
        // where it has been seen coming up fastest.
        else if (quest->type == QuestType::HaveResource && quest->targetId >= 12)
            wanted = static_cast<int>(quest->targetId) - 12;
        else if (quest->type == QuestType::HaveResource && quest->targetId >= 0)
            wanted = bestPlanetFor(record, static_cast<int>(quest->targetId));
        if (wanted >= 0 && planetOpen(record.info, wanted)) return wanted;
    }
    return -1;
}

bool BalanceBot::eventQuestWaiting(const MyInfoData& record) const {
    const QuestData& quests = *Singleton<QuestData>::instance();
    for (const auto& entry : record.activeQuests().entries()) {
        const Quest* quest = quests.getQuest(entry.first);
        if (quest && quest->type >= QuestType::BreakdownEnd && questStatus(record, entry.first, *entry.second) == QuestStatus::Active)
            return true;
    }
    return false;
}

// Events come with depth: while an event quest waits on the board, the bot drills where the drill
// would go down fastest, by what it has seen there, the depth the drill info shows and the drill's
// power now, or where the drill has hardly begun.
int BalanceBot::eventPlanetWanted(const MyInfoData& record) const {
    if (!eventQuestWaiting(record)) return -1;
    auto rateOn = [&](int p) {
        const MyPlanet* planet = record.getPlanetInfo(p);
        const int64_t metres = planet ? planet->meter : 0;
        return !memory_.planet(p).played || metres < 500 ? 1e9 : memory_.metresPerSecondNow(p, metres, drillPower(record));
    };
    // The rain comes only as the drill reaches a whole multiple of 3,512 m: the planet where the
    // drill reaches the most of them before the bot looks again, counting the flight to another
    // planet, and of those the one whose next comes first. Looking every few seconds that is the
    // nearest multiple; a player who puts the phone down for minutes does better on a fast planet
    // than beside one multiple on a slow one.
    if (waitingFor(record, QuestType::WeatherTap)) {
        int best = -1;
        int most = 0;
        double soonest = 0;
        for (int p = 0; p < 5; ++p) {
            if (!planetOpen(record.info, p)) continue;
            const MyPlanet* planet = record.getPlanetInfo(p);
            const int64_t metres = planet ? planet->meter : 0;
            const double rate = rateOn(p);
            if (rate <= 0) continue;
            const double seconds = static_cast<double>(kRainMetres - metres % kRainMetres) / rate +
                                   (p == record.info.planet ? 0 : kFlightSeconds);
            const int reached = seconds > attention_ ? 0 : 1 + static_cast<int>((attention_ - seconds) * rate / static_cast<double>(kRainMetres));
            if (best < 0 || reached > most || (reached == most && seconds < soonest)) {
                best = p;
                most = reached;
                soonest = seconds;
            }
        }
        return best;
    }
    // Ships come only to a storage over half full, as the help says: for them the fastest of the
    // planets whose storage was left that full, or, with none, the fullest, whose storage gets
    // there first while the lock keeps it.
    auto fastest = [&](bool halfFull) {
        int best = -1;
        double bestRate = 0;
        for (int p = 0; p < 5; ++p) {
            if (!planetOpen(record.info, p)) continue;
            const double capacity = capacityOf(record, p);
            if (halfFull && (capacity <= 0 || static_cast<double>(record.currentResourceQt(p)) < 0.5 * capacity)) continue;
            const double rate = rateOn(p);
            if (best < 0 || rate > bestRate) {
                best = p;
                bestRate = rate;
            }
        }
        return best;
    };
    if (!huntingShips(record)) return fastest(false);
    const int full = fastest(true);
    if (full >= 0) return full;
    int fullest = -1;
    double most = -1;
    for (int p = 0; p < 5; ++p) {
        const double capacity = capacityOf(record, p);
        const double fill = capacity > 0 ? static_cast<double>(record.currentResourceQt(p)) / capacity : 0;
        if (planetOpen(record.info, p) && fill > most) {
            fullest = p;
            most = fill;
        }
    }
    return fullest;
}

// The cheapest next drill part that one fill of this planet's storage cannot pay in minerals, by
// what the bot has seen this planet bring up, sends the bot to the open planet it has seen bring
// that mineral up fastest (its share of the stock's growth there, times the factory's output the
// drill info gives); a planet it has not played yet is tried when none has shown the mineral.
// -1 when nothing is lacking here.
int BalanceBot::mineralPlanetWanted(const MyInfoData& record) const {
    LevelData& levels = *Singleton<LevelData>::instance();
    const LabData& lab = *Singleton<LabData>::instance();
    const int here = record.info.planet;
    int64_t cheapest = -1;
    int lacking = -1;
    for (int i = 0; i < 3; ++i) {
        const auto line = static_cast<UpgradeRules::Line>(i);
        const int row = UpgradeRules::playerLevel(record, line) + 1;
        const LevelInfo* info = UpgradeRules::table(levels, line, here).get(row);
        if (!info || info->hold != HoldState::NotOwned || UpgradeRules::gateRefusal(record, lab, line, row) != 0) continue;
        for (const auto& [k, need] : info->needMinerals.entries()) {
            if (need->amount <= 0 || !UpgradeRules::isShort(record, *need)) continue;
            const double share = memory_.shareOf(here, need->resourceId);
            if (share > 0 && share * capacityOf(record, here) * kSellFill >= static_cast<double>(need->amount)) continue;
            if (cheapest < 0 || info->price < cheapest) {
                cheapest = info->price;
                lacking = need->resourceId;
            }
        }
    }
    if (lacking < 0) return -1;
    const int best = bestPlanetFor(record, lacking);
    return best == here ? -1 : best;
}

// The open planet the bot has seen bring a mineral up fastest (its share of the stock's growth
// there, times the factory's output the drill info gives); a planet it has not played yet when
// none has shown the mineral; -1 when there is neither.
int BalanceBot::bestPlanetFor(const MyInfoData& record, int resource) const {
    const FactoryData& factories = *Singleton<FactoryData>::instance();
    int best = -1, unplayed = -1;
    double bestRate = 0;
    for (int p = 0; p < 5; ++p) {
        if (!planetOpen(record.info, p)) continue;
        const double share = memory_.shareOf(p, resource);
        if (share < 0) {
            if (unplayed < 0 && !memory_.planet(p).played) unplayed = p;
            continue;
        }
        const BotMemory::Planet& seen = memory_.planet(p);
        const double steps = seen.output > 0 ? static_cast<double>(seen.output)
                                             : 60.0 / std::max(0.01f, factories.getProductTime(p, record.getFactoryLevel(p)));
        const double rate = share * steps;
        if (rate > bestRate) {
            best = p;
            bestRate = rate;
        }
    }
    return best >= 0 ? best : unplayed;
}

// A level quest is met by the level put in use, bought or not: a quest for a row the bot has
// passed is met by putting that row back in use from the upgrade screen, as a player would, and the
// best row goes back in use once the quest is claimed.
bool BalanceBot::equipPlan(const MyInfoData& record, LevelData& levels) {
    const QuestData& quests = *Singleton<QuestData>::instance();
    bool wanted[5] = {};
    for (const auto& entry : record.activeQuests().entries()) {
        const Quest* quest = quests.getQuest(entry.first);
        if (!quest || quest->type > QuestType::CargoLevel) continue;
        if (questStatus(record, entry.first, *entry.second) != QuestStatus::Active) continue;
        const auto line = static_cast<UpgradeRules::Line>(quest->type);
        const bool planetLine = line == UpgradeRules::Factory || line == UpgradeRules::Cargo;
        if (planetLine && quest->targetId != record.info.planet) continue;
        const int row = static_cast<int>(quest->target);
        const LevelInfo* info = UpgradeRules::table(levels, line, record.info.planet).get(row);
        // Only a quest for a row already owned holds the line at that row; one for a row still
        // to buy leaves the best owned row in use meanwhile.
        if (!info || info->hold == HoldState::NotOwned) continue;
        wanted[line] = true;
        if (info->hold != HoldState::Owned) continue;
        char text[200];
        std::snprintf(text, sizeof text, "quest %d \"%s\": row %d put back in use", entry.first, quest->title.c_str(), row);
        if (std::find(backInUse_.begin(), backInUse_.end(), text) == backInUse_.end()) backInUse_.push_back(text);
        equipPlanFor(line, row);
        return true;
    }
    for (int i = 0; i < 5; ++i) {
        if (wanted[i]) continue;
        const auto line = static_cast<UpgradeRules::Line>(i);
        const LevelTable& table = UpgradeRules::table(levels, line, record.info.planet);
        int best = -1;
        for (const auto& [row, info] : table.entries())
            if (info->hold != HoldState::NotOwned && row > best) best = row;
        if (best > UpgradeRules::playerLevel(record, line)) {
            equipPlanFor(line, best);
            return true;
        }
    }
    return false;
}

void BalanceBot::equipPlanFor(int line, int row) {
    if (trace_) std::fprintf(stderr, "bot equip line %d row %d\n", line, row);
    // The owned row's button is where the buy button would be: the same touches put it in use.
    if (line < 3) buyPlan(0, line, row);
    else buyPlan(line - 2, 0, row);
}

// Shop 0 the drill (kinds: head, power, engine), 1 the factory, 2 the cargo line. The row's buy
// button, the message that follows, and the close button, with the waits the slides take. The
// drill panel lies over the drill's shop and the factory panel over the cargo line's: either is
// slid out first.
void BalanceBot::slideOut(const char* panel, const char* close) {
    queue_.push_back({[this, panel, close](eng::Director& d) {
                          if (panelIn(d, panel)) queue_.push_front({close, 0.4});
                      },
                      0});
}

// A panel slid in stands at the screen's edge; slid out it waits a whole width beyond it.
bool BalanceBot::panelIn(eng::Director& director, const char* panel) {
    eng::Node* group = find(director, panel);
    if (!group) return false;
    return std::strcmp(panel, kDrillPanel) == 0 ? group->getPositionX() >= kPanelShownX : group->getPositionX() < 900;
}

void BalanceBot::buyPlan(int shop, int kind, int row) {
    static const char* open[] = {"900/200", "900/150", "900/151"};
    static const char* root[] = {"1010/10", "1011/1", "1012/1"};
    const std::string r = root[shop];
    if (shop == 0) slideOut(kDrillPanel, kDrillPanelClose);
    if (shop == 2) slideOut(kFactoryPanel, kFactoryPanelClose);
    queue_.push_back({open[shop], 0.6});
    // The tab of the kind already shown is drawn chosen (not bright) and takes no second touch.
    if (shop == 0) {
        const std::string tab = r + "/20/" + std::to_string(10 + kind);
        queue_.push_back({[this, tab](eng::Director& d) {
                              const auto* w = dynamic_cast<const eng::Widget*>(find(d, tab));
                              if (w && w->isBright()) queue_.push_front({tab, 0.3});
                          },
                          0});
    }
    const int rowBase = shop == 0 ? 30 : 20;
    const std::string list = r + "/" + std::to_string(12 + kind);
    const std::string button = list + "/" + std::to_string(rowBase + row) + "/19";
    queue_.push_back({button, 0, true, Step::Reveal, list + "/11"});
    queue_.push_back({button, 1.2});
    queue_.push_back({kMessage, 0.1, true});
    queue_.push_back({r + "/22", 0.6, false, Step::Close, r});
}

// ---- what the run records ---------------------------------------------------------------------------

void BalanceBot::finish(double now) {
    observe(now, false);
    sample(now);
}

void BalanceBot::observe(double now, bool mining) {
    const MyInfoData& record = *Singleton<MyInfoData>::instance();
    const MyInfo& info = record.info;
    const int64_t levels = levelSum(record);
    const int64_t research = researchSum(record);
    if (lastLevels_ >= 0 && levels > lastLevels_) {
        if (!firstUpgrade_) milestones_.push_back({now, "first upgrade"});
        firstUpgrade_ = true;
        purchases_.push_back(now);
    }
    if (lastResearch_ >= 0 && research > lastResearch_) purchases_.push_back(now);
    lastLevels_ = levels;
    lastResearch_ = research;
    if (info.coin > lastCoin_) earned_ += info.coin - lastCoin_;
    lastCoin_ = info.coin;
    for (int p = 0; p < 5; ++p) {
        if (openSeen_[p] || !planetOpen(info, p)) continue;
        openSeen_[p] = true;
        if (p >= 3) milestones_.push_back({now, "planet " + std::to_string(p) + " opened"});
    }
    // A planet is played once its mining screen is up, not while the title shows the record.
    const int planet = info.planet & 7;
    if (mining && planet != lastPlanet_) {
        if (playedSeen_[planet] && lastPlanet_ >= 0) use(PlanetRevisits);
        lastPlanet_ = planet;
    }
    if (mining && firstMining_ < 0) firstMining_ = now;
    if (mining && !playedSeen_[planet]) {
        playedSeen_[planet] = true;
        milestones_.push_back({now, "planet " + std::to_string(info.planet) + " first played"});
    }
    for (const auto& [id, quest] : record.quests().entries()) {
        if (quest->status != QuestStatus::Claimed) continue;
        if (std::find(claimedSeen_.begin(), claimedSeen_.end(), id) != claimedSeen_.end()) continue;
        claimedSeen_.push_back(id);
        ++claimed_;
        claims_.push_back(now);
        milestones_.push_back({now, "quest " + std::to_string(id) + " claimed"});
        // For tuning the chain: where every line stands as each quest is claimed.
        if (trace_) {
            std::string levels;
            for (int p = 0; p < 5; ++p) levels += " " + std::to_string(record.getFactoryLevel(p)) + "/" + std::to_string(record.getCargoLevel(p));
            std::fprintf(stderr, "bot claim %d at %.0f: head %d power %d engine %d factory/cargo%s coin %lld earned %lld\n", id, now,
                         info.drillLevel, info.powerLevel, info.engineLevel, levels.c_str(), static_cast<long long>(info.coin),
                         static_cast<long long>(earned_));
        }
    }
    // The event quests' time on the board, from the look that found them there.
    const QuestData& quests = *Singleton<QuestData>::instance();
    for (const auto& [index, mine] : record.activeQuests().entries()) {
        const Quest* quest = quests.getQuest(index);
        if (!quest || quest->type < QuestType::BreakdownEnd) continue;
        auto found = std::find_if(eventQuests_.begin(), eventQuests_.end(), [index](const EventQuest& e) { return e.index == index; });
        if (found == eventQuests_.end()) {
            eventQuests_.push_back({index, quest->title, now, -1});
            found = eventQuests_.end() - 1;
        }
        if (found->met < 0 && questStatus(record, index, *mine) >= QuestStatus::Achieved) found->met = now;
    }
}

void BalanceBot::sample(double now) {
    const MyInfoData& record = *Singleton<MyInfoData>::instance();
    Sample s;
    s.seconds = now;
    s.coin = record.info.coin;
    s.star = record.info.star;
    for (const auto& entry : record.planets().entries()) s.depth.push_back(entry.second->meter);
    s.drill = record.info.drillLevel;
    s.power = record.info.powerLevel;
    s.engine = record.info.engineLevel;
    s.factory = record.getCurrentFactoryLevel();
    s.cargo = record.getCurrentCargoLevel();
    s.storageFill = storageFill(record);
    s.questsClaimed = claimed_;
    samples_.push_back(std::move(s));
}

std::vector<std::string> BalanceBot::boardAtEnd() const {
    std::vector<std::string> lines;
    const MyInfoData& record = *Singleton<MyInfoData>::instance();
    const QuestData& quests = *Singleton<QuestData>::instance();
    static const char* states[] = {"not offered", "open", "met, not claimed", "claimed"};
    for (const auto& [index, mine] : record.activeQuests().entries()) {
        const Quest* quest = quests.getQuest(index);
        if (!quest) continue;
        const int status = questStatus(record, index, *mine);
        char text[256];
        std::snprintf(text, sizeof text, "quest %d \"%s\" (type %d, target %lld of %lld, progress %lld): %s", index,
                      quest->title.c_str(), quest->type, static_cast<long long>(quest->target),
                      static_cast<long long>(quest->targetId), static_cast<long long>(mine->progress),
                      status >= 0 && status < 4 ? states[status] : "?");
        lines.push_back(text);
    }
    return lines;
}

std::vector<std::string> BalanceBot::upgradesAtEnd() const {
    std::vector<std::string> lines;
    const MyInfoData& record = *Singleton<MyInfoData>::instance();
    LevelData& levels = *Singleton<LevelData>::instance();
    const LabData& lab = *Singleton<LabData>::instance();
    static const char* names[] = {"drill head", "power unit", "engine", "factory", "cargo"};
    for (int i = 0; i < 5; ++i) {
        const auto line = static_cast<UpgradeRules::Line>(i);
        const int row = UpgradeRules::playerLevel(record, line) + 1;
        const LevelInfo* info = UpgradeRules::table(levels, line, record.info.planet).get(row);
        std::string text = std::string(names[i]) + " level " + std::to_string(row) + ": ";
        if (!info) {
            lines.push_back(text + "the last level is reached");
            continue;
        }
        text += std::to_string(info->price) + " coins (" + std::to_string(record.info.coin) + " held)";
        for (const auto& [k, need] : info->needMinerals.entries()) {
            if (need->amount <= 0) continue;
            text += ", " + std::to_string(need->amount) + " of mineral " + std::to_string(need->resourceId) + " (" +
                    std::to_string(record.getResourceQt(record.info.planet, need->resourceId)) + " held here)";
        }
        const int gate = UpgradeRules::gateRefusal(record, lab, line, row);
        if (gate) text += ", held back by research (string " + std::to_string(gate) + ")";
        lines.push_back(text);
    }
    return lines;
}
