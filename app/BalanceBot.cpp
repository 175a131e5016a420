// BalanceBot: plays the mining scene by touching its widgets, to see how the content paces.
#include "BalanceBot.h"

#include "core/GameIds.h"
#include "core/Singleton.h"
#include "data/LabData.h"
#include "data/FactoryData.h"
#include "data/LevelData.h"
#include "data/QuestData.h"
#include "data/ResourceData.h"
#include "player/LabRules.h"
#include "player/QuestRules.h"
#include "data/StorageData.h"
#include "player/MyInfoData.h"
#include "player/MyPlanetResource.h"
#include "upgrade/UpgradeRules.h"

#include "engine/Scene.h"
#include "engine/SceneQuery.h"
#include "engine/ui/Widget.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A decision every two game seconds: events last several seconds and storage fills in tens, so
// nothing is missed, and the tree is searched 30 times less often than every frame.
constexpr double kDecisionSeconds = 2.0;
constexpr double kSampleSeconds = 60.0;
// Sold a little before it is full, so the production of the next decision is not wasted.
constexpr double kSellFill = 0.9;
// Long enough on a planet for a few fills of storage and the purchases they pay for.
constexpr double kStaySeconds = 600.0;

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
// the fifth with an engine past level 9; the first three are open from the start.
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

// The first research the lab would sell now, or -1.
int affordableResearch(const MyInfoData& record) {
    const LabData& lab = *Singleton<LabData>::instance();
    for (int id = 0; id < Research::Count; ++id) {
        const MyLab* mine = record.getLabData(id);
        if (!mine || mine->state == LabState::Locked) continue;
        if (!LabRules::nextPrice(record, lab, id)) continue;
        if (LabRules::refusal(record, lab, id) == 0) return id;
    }
    return -1;
}

// A planet's storage at its cargo level, 0 when the table has no row for it.
double capacityOf(const MyInfoData& record, int planet) {
    const Storage* storage = Singleton<StorageData>::instance()->getStorage(planet, record.getCargoLevel(planet));
    return storage && storage->capacity > 0 ? storage->capacity : 0;
}

double storageFill(const MyInfoData& record) {
    const int planet = record.info.planet;
    const double capacity = capacityOf(record, planet);
    if (capacity <= 0) return 1.0;
    return static_cast<double>(record.currentResourceQt(planet)) / capacity;
}

} // namespace

BalanceBot::BalanceBot(long seed)
    : rng_(static_cast<uint64_t>(seed) * 6364136223846793005ULL + 1442695040888963407ULL),
      trace_(std::getenv("BEDROCKLY_BOT_TRACE") != nullptr) {
    // BEDROCKLY_BOT_DUMP_AT=S: the scene as it stands at game second S, to see why a plan stalls.
    if (const char* at = std::getenv("BEDROCKLY_BOT_DUMP_AT")) dumpAt_ = std::atof(at);
}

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
        if (!first) return nullptr;
        return tags.size() == 1 ? first : eng::findByTagPath(first, std::vector<int>(tags.begin() + 1, tags.end()));
    }
    return eng::findByTagPath(scene, tags);
}

bool BalanceBot::visible(eng::Director& director, const std::string& path) {
    return find(director, path) != nullptr;
}

// A widget scrolled out of its list is drawn nowhere: a touch at its centre would land on
// whatever lies there instead, so it counts as not found.
bool insideItsLists(const eng::Node* n, eng::Vec2 p) {
    for (const eng::Node* up = n->getParent(); up; up = up->getParent()) {
        if (std::strcmp(up->kind(), "ScrollView") != 0) continue;
        const eng::Vec2 c = eng::nodeCentreInWorld(up);
        const eng::Size size = up->getContentSize();
        if (p.x < c.x - size.width / 2 || p.x > c.x + size.width / 2 || p.y < c.y - size.height / 2 || p.y > c.y + size.height / 2)
            return false;
    }
    return true;
}

bool BalanceBot::tap(eng::Director& director, const std::string& path, bool optional) {
    eng::Node* n = find(director, path);
    if (n && !insideItsLists(n, eng::nodeCentreInWorld(n))) n = nullptr;
    // A widget that takes no touch lets it through to whatever lies under it (the hero's cube
    // over the factory opens the factory's shop); layers such as a tutorial card take their own.
    const auto* widget = dynamic_cast<const eng::Widget*>(n);
    if (widget && !widget->isTouchEnabled()) n = nullptr;
    if (!n) {
        if (!optional) {
            ++refused_;
            if (refusedPaths_.size() < 20) refusedPaths_.push_back(path);
        }
        return false;
    }
    const eng::Vec2 p = eng::nodeCentreInWorld(n);
    const int id = touchId_++;
    director.touchBegan(id, p);
    director.touchEnded(id, p);
    ++touches_;
    return true;
}

void BalanceBot::beforeFrame(eng::Director& director) {
    const double now = director.getTotalTime();
    if (now >= nextSample_) {
        sample(now);
        nextSample_ = now + kSampleSeconds;
    }
    if (now < busyUntil_) return;
    if (!queue_.empty()) {
        const Step step = queue_.front();
        queue_.pop_front();
        if (step.kind == Step::Reveal) {
            reveal(director, step);
            return;
        }
        if (step.kind == Step::Close) {
            // The close button hides while a purchase's effect counts; until it shows again a
            // search by tag would find a list row of the same tag instead.
            eng::Node* root = find(director, step.list);
            eng::Node* close = root ? root->getChildByTag(22) : nullptr;
            const bool shown = close && close->isVisible();
            // A purchase that ends a line closes the screen itself, parked below the screen again.
            eng::Node* layer = root ? root->getParent() : nullptr;
            const bool parked = layer && layer->getPosition().y < -900;
            if ((!shown && (step.tapped || parked)) || step.attempts >= 30) {
                if (!step.tapped && !parked) {
                    ++refused_;
                    if (refusedPaths_.size() < 20) refusedPaths_.push_back(step.path);
                }
                return;
            }
            Step again = step;
            ++again.attempts;
            if (shown) {
                const eng::Vec2 p = eng::nodeCentreInWorld(close);
                const int id = touchId_++;
                director.touchBegan(id, p);
                director.touchEnded(id, p);
                ++touches_;
                again.tapped = true;
                if (trace_) std::fprintf(stderr, "bot %.2f close %s\n", now, step.path.c_str());
            }
            queue_.push_front(again);
            busyUntil_ = now + (shown ? step.waitAfter : 0.3);
            return;
        }
        if (step.kind == Step::Release) {
            director.touchEnded(dragId_, dragAt_);
            busyUntil_ = now + step.waitAfter;
            return;
        }
        if (!step.path.empty()) {
            const bool hit = tap(director, step.path, step.optional);
            if (trace_) std::fprintf(stderr, "bot %.2f tap %s%s\n", now, step.path.c_str(), hit ? "" : " (missing)");
            // The first refusal of a traced run shows the screen that refused it.
            if (trace_ && !hit && !step.optional && refused_ == 1)
                std::fputs(eng::dumpTree(director.getRunningScene()).c_str(), stderr);
        }
        busyUntil_ = now + step.waitAfter;
        return;
    }
    if (now < nextDecision_) return;
    // A little jitter from the seed, so two seeds do not touch on the same frames.
    rng_ = rng_ * 6364136223846793005ULL + 1442695040888963407ULL;
    nextDecision_ = now + kDecisionSeconds + static_cast<double>(rng_ >> 40) / static_cast<double>(1ULL << 24) * 0.25;
    observe(now);
    if (dumpAt_ > 0 && now >= dumpAt_) {
        dumpAt_ = 0;
        std::fputs(eng::dumpTree(director.getRunningScene()).c_str(), stderr);
    }
    plan(director);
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
    // Pressed on the list's left margin, away from the row buttons; held still long enough that
    // the release flings nothing.
    dragId_ = touchId_++;
    const eng::Vec2 from{listAt.x - list->getContentSize().width * 0.4f, listAt.y};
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

// Sells everything the factory panel sells; what a delivery quest asks for is locked beforehand.
void BalanceBot::sellPlan(eng::Director& director) {
    if (visible(director, "900/121")) queue_.push_back({"900/121", 0.5});
    queue_.push_back({"1004/102", 0.2});
}

// A mineral a delivery quest on the board still waits for is kept out of the sale by its lock, as
// a player keeps it; every other lock is lifted, or the kept stock would fill the storage and stop
// the factory. Only minerals the planet has brought up take the touch.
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
    for (const auto& [id, mine] : stock->resources.entries()) {
        if (id < 0 || id >= 32 || (mine->locked == 1) == keep[id] || mine->qt <= 0) continue;
        const std::string list = "1004/0/0/2";
        const std::string button = list + "/-1/" + std::to_string(10 + id);
        if (trace_) std::fprintf(stderr, "bot %s mineral %d\n", keep[id] ? "lock" : "unlock", id);
        if (visible(director, "900/121")) queue_.push_back({"900/121", 0.5});
        queue_.push_back({button, 0, true, Step::Reveal, list});
        queue_.push_back({button, 0.3, true});
        return true;
    }
    return false;
}

void BalanceBot::finish(double now) {
    observe(now);
    sample(now);
}

void BalanceBot::observe(double now) {
    const MyInfoData& record = *Singleton<MyInfoData>::instance();
    const MyInfo& info = record.info;
    const int levels = info.drillLevel + info.engineLevel + info.powerLevel + record.getCurrentFactoryLevel() +
                       record.getCurrentCargoLevel();
    if (startLevels_ < 0) startLevels_ = levels;
    if (!firstUpgrade_ && levels > startLevels_) {
        firstUpgrade_ = true;
        milestones_.push_back({now, "first upgrade"});
    }
    for (int p = 0; p < 5; ++p) {
        if (openSeen_[p] || !planetOpen(info, p)) continue;
        openSeen_[p] = true;
        if (p >= 3) milestones_.push_back({now, "planet " + std::to_string(p) + " opened"});
    }
    if (!playedSeen_[info.planet & 7]) {
        playedSeen_[info.planet & 7] = true;
        milestones_.push_back({now, "planet " + std::to_string(info.planet) + " first played"});
    }
    for (const auto& [id, quest] : record.quests().entries()) {
        if (quest->status != QuestStatus::Claimed) continue;
        bool seen = false;
        for (int c : claimedSeen_) seen = seen || c == id;
        if (seen) continue;
        claimedSeen_.push_back(id);
        ++claimed_;
        milestones_.push_back({now, "quest " + std::to_string(id) + " claimed"});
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

// Shop 0 the drill (kinds: head, power, engine), 1 the factory, 2 the cargo line. The row's buy
// button, the message that follows, and the close button, with the waits the slides take.
void BalanceBot::buyPlan(int shop, int kind, int row) {
    static const char* open[] = {"900/200", "900/150", "900/151"};
    static const char* root[] = {"1010/10", "1011/1", "1012/1"};
    const std::string r = root[shop];
    queue_.push_back({open[shop], 0.6});
    if (shop == 0) queue_.push_back({r + "/20/" + std::to_string(10 + kind), 0.3});
    const int rowBase = shop == 0 ? 30 : 20;
    const std::string list = r + "/" + std::to_string(12 + kind);
    const std::string button = list + "/" + std::to_string(rowBase + row) + "/19";
    queue_.push_back({button, 0, true, Step::Reveal, list + "/11"});
    queue_.push_back({button, 1.2});
    queue_.push_back({"19000/1", 0.1, true});
    queue_.push_back({r + "/22", 0.6, false, Step::Close, r});
}

void BalanceBot::plan(eng::Director& director) {
    if (sceneHolds(director, "SceneEnd")) {
        if (!ending_) milestones_.push_back({director.getTotalTime(), "ending"});
        ending_ = true;
        return;
    }
    if (visible(director, "20000")) {
        queue_.push_back({"20000", 1.2});
        return;
    }
    if (sceneHolds(director, "SceneMap")) {
        if (researchWanted_) queue_.push_back({"1/0/56", 3.0});
        else queue_.push_back({"1/0/" + std::to_string(50 + targetPlanet_), 4.0});
        return;
    }
    if (sceneHolds(director, "SceneCenter")) {
        if (visible(director, "-1/100/19000/1")) queue_.push_back({"-1/100/19000/1", 0.2, true});
        if (!labOpen_) {
            queue_.push_back({"-1/2/1/12", 1.5});
            labOpen_ = true;
            return;
        }
        const int id = affordableResearch(*Singleton<MyInfoData>::instance());
        if (id >= 0 && director.getTotalTime() >= researchBlockedUntil_) {
            // Once more at most: a research that does not sell is not tried again for a minute.
            researchBlockedUntil_ = director.getTotalTime() + 1.0;
            queue_.push_back({"-1/100/0/2/" + std::to_string(10 + id), 0.8});
            queue_.push_back({"-1/100/0/3/39", 1.5});
            return;
        }
        queue_.push_back({"-1/100/200/300", 0.8});
        queue_.push_back({"-1/3/0/300", 3.0});
        labOpen_ = false;
        researchWanted_ = false;
        return;
    }
    if (!sceneHolds(director, "SceneGame")) return;
    if (visible(director, "19000/1")) queue_.push_back({"19000/1", 0.2, true});
    // A shop the bot did not open (a touch on an event that let it through to the building
    // under it) is closed before anything else, or its lock would keep every other screen shut.
    for (const char* root : {"1010/10", "1011/1", "1012/1"}) {
        eng::Node* layer = find(director, std::string(root).substr(0, 4));
        if (layer && layer->getPosition().y > -900) {
            queue_.push_back({std::string(root) + "/22", 0.6, false, Step::Close, root});
            return;
        }
    }
    // A treasure cube waits in the drill panel, which is slid out of sight unless opened: open it,
    // touch the cube, and close it once the payout has played.
    if (visible(director, "1003/0/300")) {
        if (visible(director, "900/120")) queue_.push_back({"900/120", 0.8});
        queue_.push_back({"1003/0/300", 4.0});
        queue_.push_back({"1003/0/70", 0.6, true});
        return;
    }
    // Events: the breakdown's overlay (a touch repairs it), the hero or the cube it leaves, the
    // spaceship, and the weather button, which dispels the weather and does nothing under a clear sky.
    bool event = false;
    for (const char* p : {"1003/1/11", "1000/1/17", "1000/1/18"})
        if (visible(director, p)) {
            queue_.push_back({p, 0.2, true});
            event = true;
        }
    // The dispelled weather's effect takes the touches of a list for a moment: nothing else is
    // touched in the same decision.
    if (visible(director, "1002/0/2/123") && tap(director, "1002/0/2/123", true)) event = true;
    // What the event leaves (a message, a cube) is answered at the next decision, before any shop.
    if (event) return;
    MyInfoData& record = *Singleton<MyInfoData>::instance();
    const double now = director.getTotalTime();
    // The amplifiers, only when ready: a touch on one that is not goes through to the building
    // under it and opens its shop.
    const std::pair<int, const char*> amplifiers[] = {{Research::FactoryAmplifier, "900/152"}, {Research::CargoAmplifier, "900/153"}};
    for (const auto& [research, path] : amplifiers) {
        const MyLab* amp = record.getLabData(research);
        if (amp && amp->state == LabState::Researched && amp->ampState == AmpState::Ready && visible(director, path))
            queue_.push_back({path, 0.1, true});
    }
    // Quests: the board's slot k shows the k-th quest on the board.
    int slot = 0;
    for (const auto& entry : record.activeQuests().entries()) {
        if (slot >= 5) break;
        if (questStatus(record, entry.first, *entry.second) == QuestStatus::Achieved) {
            queue_.push_back({"1002/0/2/124", 0.8});
            queue_.push_back({"1016/0/2/" + std::to_string(30 + slot), 1.6});
            queue_.push_back({"19000/1", 0.5, true});
            queue_.push_back({"1016/200/300", 0.6, true});
            return;
        }
        ++slot;
    }

    // Research: off to the centre whenever the lab has something the purse covers.
    if (affordableResearch(record) >= 0 && coinReserve(record) == 0) {
        researchWanted_ = true;
        queue_.push_back({"1002/0/2/122", 8.0});
        return;
    }

    // Where to mine: the planet the board's oldest planet quest asks about, and the planet whose ore
    // holds what the cheapest drill part still lacks, taken in turns and each kept a while, so that
    // neither a long quest nor a missing mineral holds the rest back.
    if (now >= stayUntil_) {
        const int questPlanet = questPlanetWanted(record);
        const int mineralPlanet = mineralPlanetWanted(record);
        int wanted = preferMinerals_ && mineralPlanet >= 0 ? mineralPlanet : questPlanet >= 0 ? questPlanet : mineralPlanet;
        preferMinerals_ = !preferMinerals_;
        stayUntil_ = now + (wanted >= 0 ? kStaySeconds : kDecisionSeconds * 30);
        if (wanted >= 0 && wanted != record.info.planet) {
            if (trace_) std::fprintf(stderr, "bot %.2f to planet %d (quest %d, mineral %d)\n", now, wanted, questPlanet, mineralPlanet);
            targetPlanet_ = wanted;
            queue_.push_back({"1002/0/2/122", 8.0});
            return;
        }
    }

    if (lockPlan(director, record)) return;
    const bool sell = storageFill(record) >= kSellFill;

    LevelData& levels = *Singleton<LevelData>::instance();
    LabData& lab = *Singleton<LabData>::instance();
    static const UpgradeRules::Line lines[] = {UpgradeRules::DrillHead, UpgradeRules::Power, UpgradeRules::Engine,
                                               UpgradeRules::Factory, UpgradeRules::Cargo};
    if (equipPlan(record, levels)) {
        if (sell) sellPlan(director);
        return;
    }
    // A coin quest at the head of the board is saved for: the chain waits on it, and a bot that
    // spends every coin as it comes never holds the sum.
    const int64_t reserve = coinReserve(record);

    // The best affordable upgrade: the cheapest row that may be bought now, so every line moves.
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
        if (bestLine < 0 || info->price < bestPrice) {
            bestLine = i;
            bestRow = row;
            bestPrice = info->price;
        }
    }
    if (bestLine >= 0) {
        pendingLine_ = bestLine;
        pendingLevel_ = bestRow;
        // The drill screen lists head, power, engine in that order.
        if (bestLine < 3) buyPlan(0, bestLine, bestRow);
        else buyPlan(bestLine - 2, 0, bestRow);
    }
    // After the purchase, which may need the stock the sale would take.
    if (sell) sellPlan(director);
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

// The planet of the oldest quest on the board that asks for a planet's level, depth or rare find,
// among the planets the map lets the ship onto; -1 when there is none.
int BalanceBot::questPlanetWanted(const MyInfoData& record) const {
    const QuestData& quests = *Singleton<QuestData>::instance();
    for (const auto& entry : record.activeQuests().entries()) {
        const Quest* quest = quests.getQuest(entry.first);
        if (!quest || questStatus(record, entry.first, *entry.second) != QuestStatus::Active) continue;
        int wanted = -1;
        if (quest->type == QuestType::FactoryLevel || quest->type == QuestType::CargoLevel || quest->type == QuestType::Depth)
            wanted = static_cast<int>(quest->targetId);
        // A planet's own rare find comes up in its treasure cubes: id 12 + the planet.
        else if (quest->type == QuestType::HaveResource && quest->targetId >= 12)
            wanted = static_cast<int>(quest->targetId) - 12;
        if (wanted >= 0 && planetOpen(record.info, wanted)) return wanted;
    }
    return -1;
}

// The part of a planet's ore that a mineral makes up at the depth reached there (0 to 1).
double oreShare(const MyInfoData& record, int planet, int resource) {
    const ResourceData& resources = *Singleton<ResourceData>::instance();
    const MyPlanet* mine = record.getPlanetInfo(planet);
    if (!mine) return 0;
    const std::vector<float>* row = resources.getProbablity(planet, resources.getDepth(planet, mine->meter));
    if (!row || resource < 0 || resource >= static_cast<int>(row->size())) return 0;
    return static_cast<double>((*row)[static_cast<size_t>(resource)]) / 100.0;
}

// What one fill of a planet's storage brings of a mineral, at the depth reached there.
double fillYield(const MyInfoData& record, int planet, int resource) {
    return oreShare(record, planet, resource) * capacityOf(record, planet) * kSellFill;
}

// The cheapest next drill part that one fill of this planet cannot pay in minerals sends the bot
// to the open planet whose fill brings most of what it lacks; -1 when nothing is lacking here.
int BalanceBot::mineralPlanetWanted(const MyInfoData& record) const {
    LevelData& levels = *Singleton<LevelData>::instance();
    const LabData& lab = *Singleton<LabData>::instance();
    const int here = record.info.planet;
    int64_t cheapest = -1, needed = 0;
    int lacking = -1;
    for (int i = 0; i < 3; ++i) {
        const auto line = static_cast<UpgradeRules::Line>(i);
        const int row = UpgradeRules::playerLevel(record, line) + 1;
        const LevelInfo* info = UpgradeRules::table(levels, line, here).get(row);
        if (!info || info->hold != HoldState::NotOwned || UpgradeRules::gateRefusal(record, lab, line, row) != 0) continue;
        for (const auto& [k, need] : info->needMinerals.entries()) {
            if (need->amount <= 0 || !UpgradeRules::isShort(record, *need)) continue;
            if (fillYield(record, here, need->resourceId) >= static_cast<double>(need->amount)) continue;
            if (cheapest < 0 || info->price < cheapest) {
                cheapest = info->price;
                lacking = need->resourceId;
                needed = need->amount;
            }
        }
    }
    if (lacking < 0) return -1;
    // Among the planets where one fill holds enough, the one that brings it up fastest (its share
    // of the ore times the factory's pace); failing that, the one whose fill holds most.
    const FactoryData& factories = *Singleton<FactoryData>::instance();
    int best = -1;
    bool bestHolds = false;
    double bestScore = 0;
    for (int p = 0; p < 5; ++p) {
        if (!planetOpen(record.info, p)) continue;
        const double yield = fillYield(record, p, lacking);
        if (yield <= 0) continue;
        const int level = record.getFactoryLevel(p);
        const float seconds = factories.getProductTime(p, level);
        const bool holds = yield >= static_cast<double>(needed);
        const double score = holds && seconds > 0 ? oreShare(record, p, lacking) * UpgradeRules::workerCount(level) / seconds : yield;
        if (best < 0 || (holds && !bestHolds) || (holds == bestHolds && score > bestScore)) {
            best = p;
            bestHolds = holds;
            bestScore = score;
        }
    }
    return best == here ? -1 : best;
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
        wanted[line] = true;
        const LevelInfo* info = UpgradeRules::table(levels, line, record.info.planet).get(row);
        if (!info || info->hold != HoldState::Owned) continue;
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
