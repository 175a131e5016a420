// Monkey: seeded random play of the whole game (touches, back keys, shakes, waits, trips to the background) that checks every save it can see.
#include "Monkey.h"

#include "core/SaveSet.h"
#include "core/SaveSlot.h"
#include "core/Singleton.h"
#include "data/LevelData.h"
#include "player/HistoryData.h"
#include "player/MyInfoData.h"
#include "widgets/LayerExit.h"

#include "engine/FileUtils.h"
#include "engine/Scene.h"
#include "engine/SceneQuery.h"
#include "engine/SettingsStore.h"
#include "engine/SlotFile.h"
#include "engine/ui/Button.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Widget.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <typeinfo>
#include <vector>

namespace {

// Confirming the exit prompt ends the process, which would end the run after a few minutes of a
// ten-hour session; the monkey leaves the prompt by its cancel button and the back key instead.
bool isExitConfirm(const eng::Node* n) {
    for (const eng::Node* p = n->getParent(); p; p = p->getParent())
        if (auto* exit = dynamic_cast<const LayerExit*>(p)) return exit->getConfirmButton() == n;
    return false;
}

eng::Node* exitPrompt(eng::Node* n) {
    if (dynamic_cast<LayerExit*>(n) && n->isVisible()) return n;
    for (const auto& c : n->getChildren())
        if (eng::Node* found = exitPrompt(c.get())) return found;
    return nullptr;
}
bool exitPromptOpen(eng::Node* n) { return exitPrompt(n) != nullptr; }

bool onScreen(const eng::Node* n) {
    const eng::Vec2 p = eng::nodeCentreInWorld(n);
    return p.x >= 0 && p.x <= 960 && p.y >= 0 && p.y <= 640;
}

// Screens a scene keeps built but shut sit in a disabled layout, or off the screen.
void touchables(eng::Node* n, bool enabled, std::vector<eng::Node*>& out) {
    if (!n->isVisible()) return;
    if (auto* w = dynamic_cast<eng::Widget*>(n)) {
        enabled = enabled && w->isEnabled();
        if (w->isTouchEnabled() && enabled && !isExitConfirm(n) && onScreen(n)) out.push_back(n);
    } else if (dynamic_cast<eng::MenuItemSprite*>(n) && onScreen(n)) {
        out.push_back(n);
    }
    for (const auto& c : n->getChildren()) touchables(c.get(), enabled, out);
}

// The ways on from each scene, as a player who has seen enough of it would take them: the cards
// of a new player, the map's planets and centre, the take-off, the centre's close. Among a
// thousand widgets a random tap finds them too rarely to see every scene in an hour.
const std::vector<std::string>& waysOn(const std::string& scene) {
    static const std::vector<std::string> none;
    static const std::vector<std::pair<std::string, std::vector<std::string>>> table = {
        {"SceneGame", {"20000", "1002/0/2/122"}},
        {"SceneMap", {"20000", "1/0/50", "1/0/51", "1/0/52", "1/0/53", "1/0/54", "1/0/56"}},
        {"SceneCenter", {"3/0/300"}},
    };
    for (const auto& row : table)
        if (row.first == scene) return row.second;
    return none;
}

std::string sceneName(const eng::Scene* scene) {
    const eng::Node* shown = scene->getChildren().empty() ? scene : scene->getChildren().front().get();
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(*shown).name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : typeid(*shown).name();
    std::free(name);
    return out;
}

// The layers and pop-ups shown over a scene: the visible children of its screen, by kind.
void noteLayers(const eng::Scene* scene, std::set<std::string>& seen) {
    for (const auto& screen : scene->getChildren())
        for (const auto& c : screen->getChildren())
            if (c->isVisible()) seen.insert(c->kind());
}

} // namespace

Monkey::Monkey(long seed, double hours, Hooks hooks)
    : rng_(static_cast<uint64_t>(seed) * 0x9E3779B97F4A7C15ull + 1),
      framesTotal_(static_cast<int64_t>(hours * 3600.0 * 60.0)),
      hooks_(std::move(hooks)) {}

int64_t Monkey::framesFor(double seconds, const eng::Director& director) const {
    return static_cast<int64_t>(seconds / director.getAnimationInterval());
}

std::string Monkey::digest(const std::string& text) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a: stable across runs and machines
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

std::string Monkey::launchedLine() {
    static const char* const kSources[] = {"none", "stored", "backup", "copy", "starting-file"};
    auto* info = Singleton<MyInfoData>::instance();
    return std::string("monkey: launched MYINFO ") + digest(info->saveText()) + " " +
           kSources[static_cast<int>(info->getReadSource())] + " MYHOLD " +
           digest(Singleton<LevelData>::instance()->holdText()) + " stored " +
           digest(eng::Director::get().getSettings().getStringForKey("MYINFO", "")) + " " +
           digest(eng::Director::get().getSettings().getStringForKey("MYHOLD", ""));
}

bool Monkey::savesMatchMemory(const std::string& folder, std::string* why) {
    // A connection of its own, as the next launch would open it, not the game's.
    eng::SqliteSettingsStore store;
    if (!store.open(folder + "settings.db")) return *why = "settings.db does not open", false;
    auto* info = Singleton<MyInfoData>::instance();
    auto* levels = Singleton<LevelData>::instance();
    auto* history = Singleton<HistoryData>::instance();
    const std::string record = info->saveText();
    const std::string hold = levels->holdText();
    std::string text, problem;
    // The store's text, its stamp, and the copy's entry: each must be what is in memory.
    auto matches = [&](const std::string& key, const std::string& memory, const char* what, const SaveCopy::Entries& copy) {
        SaveStamp stamp;
        if (store.getStringForKey(key, "") != memory) return *why = "the stored " + key + " is not the " + what + " in memory", false;
        if (!SaveStamp::parse(store.getStringForKey(key + SaveSlot::kStampSuffix, ""), stamp) || !stamp.fits(key, memory))
            return *why = "the stored " + key + " does not fit its stamp", false;
        const auto entry = copy.find(key);
        if (entry == copy.end() || entry->second.text != memory || !entry->second.stamp.fits(key, memory))
            return *why = std::string(SaveSet::kCopyFile) + " does not hold the " + what + " in memory", false;
        return true;
    };
    if (!eng::SlotFile(folder + SaveSet::kCopyFile).read(text, &problem))
        return *why = std::string(SaveSet::kCopyFile) + " does not read: " + problem, false;
    const SaveCopy::Entries copy = SaveCopy::parse(text, SaveSet::kCopyAlone);
    if (!matches("MYINFO", record, "record", copy)) return false;
    if (!MyInfoData::checkSaveText(record, &problem)) return *why = "the stored MYINFO does not read back: " + problem, false;
    if (!matches("MYHOLD", hold, "owned levels", copy)) return false;
    if (!levels->checkHoldText(hold, problem)) return *why = "the stored MYHOLD does not read back: " + problem, false;
    if (!eng::FileUtils::readFile(folder + "history.dat", text, &problem))
        return *why = "history.dat does not read: " + problem, false;
    if (text != history->fileText()) return *why = "history.dat is not the history in memory", false;
    if (!HistoryData::checkText(text).empty())
        return *why = "history.dat does not read back: line " + std::to_string(HistoryData::checkText(text).front().line), false;
    return true;
}

bool Monkey::beforeFrame(eng::Director& director) {
    if (failed()) return false;
    if (frame_ >= framesTotal_) return false;
    if (eng::Scene* scene = director.getRunningScene(); scene && scene != lastScene_) {
        lastScene_ = scene;
        ++scenes_;
        scenesSeen_.insert(sceneName(scene));
        sceneFrames_ = 0;
        lastAction_ = "entering " + sceneName(scene);
        std::printf("monkey: %s at frame %lld\n", lastAction_.c_str(), static_cast<long long>(frame_));
    }
    if (awayFrames_ > 0) {
        if (--awayFrames_ == 0 && hooks_.enterForeground) hooks_.enterForeground();
        return true;
    }
    ++frame_;
    ++sceneFrames_;
    if (waitFrames_ > 0) {
        --waitFrames_;
        return true;
    }
    // Ten minutes on one scene is enough: the monkey looks for the way on, closing what is open
    // with the back key on the way.
    if (sceneFrames_ > framesFor(600, director) && rng_() % 3 == 0) {
        if (rng_() % 3 == 0 || !takeWayOn(director)) {
            director.keyPressed(eng::KeyCode::Back);
            director.keyReleased(eng::KeyCode::Back);
            lastAction_ = "the back key";
            ++backs_;
        }
        waitFrames_ = framesFor(1, director);
        return true;
    }
    if (eng::Scene* scene = director.getRunningScene()) noteLayers(scene, layersSeen_);
    act(director);
    return true;
}

bool Monkey::takeWayOn(eng::Director& director) {
    eng::Scene* scene = director.getRunningScene();
    if (!scene) return false;
    const std::string name = sceneName(scene);
    // Every other way on lies under the prompt, whose confirmation would end the game.
    if (auto* prompt = static_cast<LayerExit*>(exitPrompt(scene))) {
        const eng::Vec2 p = eng::nodeCentreInWorld(prompt->getCancelButton());
        lastAction_ = "the exit prompt's cancel in " + name;
        touchPoint(director, p.x, p.y);
        ++ways_;
        return true;
    }
    if (name == "SceneTitle") {
        touchPoint(director, 480, 320);
        lastAction_ = "a touch on the title";
        return true;
    }
    std::vector<eng::Node*> found;
    std::vector<std::string> paths;
    for (const std::string& path : waysOn(name)) {
        std::vector<int> tags;
        eng::Node* n = eng::parseTagPath(path, &tags) ? eng::findByTagPath(scene, tags) : nullptr;
        if (!n) continue;
        // A new player's card stands in front of everything else.
        if (path == "20000") { found.assign(1, n); paths.assign(1, path); break; }
        found.push_back(n);
        paths.push_back(path);
    }
    if (found.empty()) return false;
    const size_t pick = rng_() % found.size();
    lastAction_ = "the way on " + paths[pick] + " in " + name;
    const eng::Vec2 p = eng::nodeCentreInWorld(found[pick]);
    touchPoint(director, p.x, p.y);
    ++ways_;
    return true;
}

void Monkey::act(eng::Director& director) {
    const int roll = static_cast<int>(rng_() % 1000);
    if (roll < 450) {
        if (tapWidget(director)) ++taps_;
    } else if (roll < 650) {
        // A prompt is left by its own buttons; a stray point could be the one that ends the game.
        if (director.getRunningScene() && !exitPromptOpen(director.getRunningScene())) {
            std::uniform_real_distribution<float> x(0, 960), y(0, 640);
            const float px = x(rng_), py = y(rng_);
            touchPoint(director, px, py);
            lastAction_ = "a touch at " + std::to_string(px) + "," + std::to_string(py);
            ++points_;
        }
    } else if (roll < 720) {
        director.keyPressed(eng::KeyCode::Back);
        director.keyReleased(eng::KeyCode::Back);
        lastAction_ = "the back key";
        ++backs_;
    } else if (roll < 740) {
        eng::Acceleration up = accel_;
        up.x += 0.5;
        up.timestamp = director.getTotalTime();
        director.acceleration(up);
        shakePending_ = true;
        ++shakes_;
    } else if (roll < 995) {
        // Mostly the pause of a finger between touches, now and then a player looking away.
        const double seconds = roll < 980 ? 0.05 + (rng_() % 100) / 50.0 : 5.0 + static_cast<double>(rng_() % 120);
        waitFrames_ = framesFor(seconds, director);
        ++waits_;
    } else {
        backgroundTrip(director);
    }
}

bool Monkey::tapWidget(eng::Director& director) {
    std::vector<eng::Node*> nodes;
    // A widget under the open exit prompt has the prompt's confirmation over its centre.
    if (eng::Scene* scene = director.getRunningScene()) {
        eng::Node* prompt = exitPrompt(scene);
        touchables(prompt ? prompt : scene, true, nodes);
    }
    if (nodes.empty()) return false;
    eng::Node* n = nodes[rng_() % nodes.size()];
    const eng::Size s = n->getContentSize();
    const eng::Vec2 p = n->convertToWorldSpace({s.width / 2, s.height / 2});
    // Described before the touch: its handler may remove the widget.
    lastAction_ = std::string("a tap on a ") + n->kind() + " tag " + std::to_string(n->getTag()) + " of " +
                  (n->getParent() ? n->getParent()->kind() : "-") + " tag " +
                  std::to_string(n->getParent() ? n->getParent()->getTag() : 0) + " in " + sceneName(director.getRunningScene());
    touchPoint(director, p.x, p.y);
    return true;
}

void Monkey::touchPoint(eng::Director& director, float x, float y) {
    const int id = touchId_++;
    director.touchBegan(id, {x, y});
    director.touchEnded(id, {x, y});
}

void Monkey::backgroundTrip(eng::Director& director) {
    ++trips_;
    if (hooks_.enterBackground) hooks_.enterBackground();
    std::string why;
    if (!savesMatchMemory(director.getFileUtils().getWritablePath(), &why))
        failure_ = "after going to the background at frame " + std::to_string(frame_) + ": " + why;
    // From a glance at another app to a night away.
    awayFrames_ = 1 + framesFor(rng_() % 8 == 0 ? static_cast<double>(rng_() % 3600) : 0.1 * (rng_() % 50), director);
}

void Monkey::loopEnded() {
    if (!failed() && frame_ < framesTotal_)
        failure_ = "the game ended by itself at frame " + std::to_string(frame_) + ", after " + lastAction_;
}

void Monkey::afterFrame(eng::Director& director) {
    if (!shakePending_) return;
    shakePending_ = false;
    eng::Acceleration back = accel_;
    back.timestamp = director.getTotalTime();
    director.acceleration(back);
}

std::string Monkey::summary() const {
    std::string scenes;
    for (const std::string& s : scenesSeen_) scenes += (scenes.empty() ? "" : ",") + s;
    char line[512];
    std::snprintf(line, sizeof line,
                  "monkey: %.2f game hours, %lld widget taps, %lld point touches, %lld backs, %lld shakes, %lld waits, "
                  "%lld background trips checked, %lld ways on taken, %lld scene changes; scenes: ",
                  static_cast<double>(frame_) / 216000.0, static_cast<long long>(taps_), static_cast<long long>(points_),
                  static_cast<long long>(backs_), static_cast<long long>(shakes_), static_cast<long long>(waits_),
                  static_cast<long long>(trips_), static_cast<long long>(ways_),
                  static_cast<long long>(scenes_));
    std::string layers;
    for (const std::string& l : layersSeen_) layers += (layers.empty() ? "" : ",") + l;
    return line + scenes + "; layers: " + layers;
}
