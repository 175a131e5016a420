// BalanceBot: plays the mining scene by touching its widgets, to see how the content paces.
#include "BalanceBot.h"

#include "core/GameIds.h"
#include "core/Singleton.h"
#include "data/LabData.h"
#include "data/LevelData.h"
#include "data/QuestData.h"
#include "player/QuestRules.h"
#include "data/StorageData.h"
#include "player/MyInfoData.h"
#include "upgrade/UpgradeRules.h"

#include "engine/Scene.h"
#include "engine/SceneQuery.h"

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

double storageFill(const MyInfoData& record) {
    const int planet = record.info.planet;
    const Storage* storage = Singleton<StorageData>::instance()->getStorage(planet, record.getCargoLevel(planet));
    if (!storage || storage->capacity <= 0) return 1.0;
    return static_cast<double>(record.currentResourceQt(planet)) / storage->capacity;
}

} // namespace

BalanceBot::BalanceBot(long seed)
    : rng_(static_cast<uint64_t>(seed) * 6364136223846793005ULL + 1442695040888963407ULL),
      trace_(std::getenv("BEDROCKLY_BOT_TRACE") != nullptr) {}

bool BalanceBot::visible(eng::Director& director, const std::string& path) {
    return eng::findByTagPath(director.getRunningScene(), tagsOf(path)) != nullptr;
}

bool BalanceBot::tap(eng::Director& director, const std::string& path, bool optional) {
    eng::Node* n = eng::findByTagPath(director.getRunningScene(), tagsOf(path));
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
        if (step.kind == Step::Release) {
            director.touchEnded(dragId_, dragAt_);
            busyUntil_ = now + step.waitAfter;
            return;
        }
        if (!step.path.empty()) {
            const bool hit = tap(director, step.path, step.optional);
            if (trace_) std::fprintf(stderr, "bot %.2f tap %s%s\n", now, step.path.c_str(), hit ? "" : " (missing)");
        }
        busyUntil_ = now + step.waitAfter;
        return;
    }
    if (now < nextDecision_) return;
    // A little jitter from the seed, so two seeds do not touch on the same frames.
    rng_ = rng_ * 6364136223846793005ULL + 1442695040888963407ULL;
    nextDecision_ = now + kDecisionSeconds + static_cast<double>(rng_ >> 40) / static_cast<double>(1ULL << 24) * 0.25;
    observe(now);
    plan(director);
}

void BalanceBot::reveal(eng::Director& director, const Step& step) {
    const double now = director.getTotalTime();
    eng::Node* row = eng::findByTagPath(director.getRunningScene(), tagsOf(step.path));
    eng::Node* list = eng::findByTagPath(director.getRunningScene(), tagsOf(step.list));
    if (!row || !list) return;  // the tap that follows says what is missing
    const eng::Vec2 rowAt = eng::nodeCentreInWorld(row);
    const eng::Vec2 listAt = eng::nodeCentreInWorld(list);
    const float half = list->getContentSize().height * 0.5f - 60.0f;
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
    queue_.push_back({r + "/22", 0.6});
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
        queue_.push_back({"1/0/" + std::to_string(50 + targetPlanet_), 4.0});
        return;
    }
    if (!sceneHolds(director, "SceneGame")) return;
    if (visible(director, "19000/1")) queue_.push_back({"19000/1", 0.2, true});
    // Events: the hero or the cube, the spaceship, the weather.
    for (const char* p : {"1000/1/17", "1000/1/18"})
        if (visible(director, p)) queue_.push_back({p, 0.2, true});
    // The amplifiers answer a touch only when ready; otherwise the touch is nothing.
    for (const char* p : {"900/152", "900/153"})
        if (visible(director, p)) queue_.push_back({p, 0.1, true});

    MyInfoData& record = *Singleton<MyInfoData>::instance();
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

    // Move on to the planet the board's first planet quest asks about, once the map lets the ship go.
    const QuestData& quests = *Singleton<QuestData>::instance();
    for (const auto& entry : record.activeQuests().entries()) {
        const Quest* quest = quests.getQuest(entry.first);
        if (!quest || questStatus(record, entry.first, *entry.second) != QuestStatus::Active) continue;
        if (quest->type != QuestType::FactoryLevel && quest->type != QuestType::CargoLevel && quest->type != QuestType::Depth) continue;
        const int wanted = static_cast<int>(quest->targetId);
        if (wanted != record.info.planet && planetOpen(record.info, wanted)) {
            targetPlanet_ = wanted;
            factoryPanelOpen_ = false;
            queue_.push_back({"1002/0/2/122", 8.0});
            return;
        }
        break;
    }

    if (storageFill(record) >= kSellFill) {
        if (!factoryPanelOpen_) {
            queue_.push_back({"900/121", 0.5});
            factoryPanelOpen_ = true;
        }
        queue_.push_back({"1004/102", 0.2});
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
