// BalanceBot: plays the mining scene by touching its widgets, to see how the content paces.
#include "BalanceBot.h"

#include "core/GameIds.h"
#include "core/Singleton.h"
#include "data/LabData.h"
#include "data/LevelData.h"
#include "data/QuestData.h"
#include "player/LabRules.h"
#include "player/QuestRules.h"
#include "data/StorageData.h"
#include "player/MyInfoData.h"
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

double storageFill(const MyInfoData& record) {
    const int planet = record.info.planet;
    const Storage* storage = Singleton<StorageData>::instance()->getStorage(planet, record.getCargoLevel(planet));
    if (!storage || storage->capacity <= 0) return 1.0;
    return static_cast<double>(record.currentResourceQt(planet)) / storage->capacity;
}

} // namespace

BalanceBot::BalanceBot(long seed)
    : rng_(static_cast<uint64_t>(seed) * 6364136223846793005ULL + 1442695040888963407ULL),
      trace_(std::getenv("BEDROCKLY_BOT_TRACE") != nullptr) {
    // BEDROCKLY_BOT_DUMP_AT=S: the scene as it stands at game second S, to see why a plan stalls.
    if (const char* at = std::getenv("BEDROCKLY_BOT_DUMP_AT")) dumpAt_ = std::atof(at);
}

bool BalanceBot::visible(eng::Director& director, const std::string& path) {
    return eng::findByTagPath(director.getRunningScene(), tagsOf(path)) != nullptr;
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
    eng::Node* n = eng::findByTagPath(director.getRunningScene(), tagsOf(path));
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
            eng::Node* root = eng::findByTagPath(director.getRunningScene(), tagsOf(step.list));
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
    eng::Node* row = eng::findByTagPath(director.getRunningScene(), tagsOf(step.path));
    eng::Node* list = eng::findByTagPath(director.getRunningScene(), tagsOf(step.list));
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

// Sells everything the factory panel sells. Keeping minerals back for the next rows was tried: a
// mineral the planet has not yet shown keeps its lock against the panel's touch, and a storage
// full of kept minerals stops the drill, so the bot sells all and buys between sales.
void BalanceBot::sellPlan(eng::Director& director) {
    if (visible(director, "900/121")) queue_.push_back({"900/121", 0.5});
    queue_.push_back({"1004/102", 0.2});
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
        if (visible(director, "19000/1")) queue_.push_back({"19000/1", 0.2, true});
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
        eng::Node* layer = eng::findByTagPath(director.getRunningScene(), tagsOf(std::string(root).substr(0, 4)));
        if (layer && layer->getPosition().y > -900) {
            queue_.push_back({std::string(root) + "/22", 0.6, false, Step::Close, root});
            return;
        }
    }
    // Events: the breakdown's overlay (a touch repairs it), the hero or the cube, the spaceship,
    // and the weather button, which dispels the weather and does nothing under a clear sky.
    bool event = false;
    for (const char* p : {"1003/1/11", "1000/1/17", "1000/1/18"})
        if (visible(director, p)) {
            queue_.push_back({p, 0.2, true});
            event = true;
        }
    if (visible(director, "1002/0/2/123")) queue_.push_back({"1002/0/2/123", 0.1, true});
    // What the event leaves (a message, a cube) is answered at the next decision, before any shop.
    if (event) return;
    MyInfoData& record = *Singleton<MyInfoData>::instance();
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
    if (affordableResearch(record) >= 0) {
        researchWanted_ = true;
        queue_.push_back({"1002/0/2/122", 8.0});
        return;
    }

    // Move on to the planet the board's first planet quest asks about, once the map lets the ship go.
    const QuestData& quests = *Singleton<QuestData>::instance();
    for (const auto& entry : record.activeQuests().entries()) {
        const Quest* quest = quests.getQuest(entry.first);
        if (!quest || questStatus(record, entry.first, *entry.second) != QuestStatus::Active) continue;
        if (quest->type != QuestType::FactoryLevel && quest->type != QuestType::CargoLevel && quest->type != QuestType::Depth) continue;
        const int wanted = static_cast<int>(quest->targetId);
        if (wanted != record.info.planet && planetOpen(record.info, wanted)) {
            targetPlanet_ = wanted;
            queue_.push_back({"1002/0/2/122", 8.0});
            return;
        }
        break;
    }

    if (storageFill(record) >= kSellFill) {
        sellPlan(director);
        return;
    }

    // The best affordable upgrade: the cheapest row that may be bought now, so every line moves.
    LevelData& levels = *Singleton<LevelData>::instance();
    LabData& lab = *Singleton<LabData>::instance();
    static const UpgradeRules::Line lines[] = {UpgradeRules::DrillHead, UpgradeRules::Power, UpgradeRules::Engine,
                                               UpgradeRules::Factory, UpgradeRules::Cargo};
    const double now = director.getTotalTime();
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
