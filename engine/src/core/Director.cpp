// Director: owns the frame loop, the running scene and the per-process engine services.
#include "engine/Director.h"

#include "engine/Animation.h"
#include "engine/Armature.h"
#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SettingsStore.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace eng {

namespace {
// The newest director still alive, or null. It is a plain pointer that owns nothing, and the
// constructor and destructor keep it up to date.
Director* g_current = nullptr;
}

Director* Director::current() { return g_current; }

// Unlike current(), which may return null, this aborts when no director exists, so callers can use
// the reference unchecked.
Director& Director::get() {
    if (!g_current) {
        logLine("engine: no director exists; create one before building nodes");
        std::abort();
    }
    return *g_current;
}

Director::Director()
    : textures_(std::make_unique<TextureCache>()),
      frames_(std::make_unique<SpriteFrameCache>()),
      animations_(std::make_unique<AnimationCache>()),
      armatures_(std::make_unique<ArmatureDataManager>()),
      ownFiles_(std::make_unique<FileUtils>()),
      ownSettings_(std::make_unique<MemorySettingsStore>()),
      ownAudio_(std::make_unique<HeadlessAudio>()),
      ownClock_(std::make_unique<SystemClock>()) {
    // The working pointers start on the built-in services. The setters redirect them, while the
    // owned objects stay alive as fallbacks. The HTTP client is left out because getHttp() makes
    // it on first use.
    files_ = ownFiles_.get();
    settings_ = ownSettings_.get();
    audio_ = ownAudio_.get();
    clock_ = ownClock_.get();
    // Directors nest: each remembers the one it displaced and reinstates it on destruction, so
    // they must be destroyed in reverse order of creation.
    previous_ = g_current;
    g_current = this;
}

Director::~Director() {
    // Scenes go first, while the scheduler and dispatcher their nodes unregister from exist.
    if (pending_) pending_.reset();
    // A pending scene was never entered and is simply dropped, but the running one gets the full
    // exit sequence. Moving it out first means getRunningScene() no longer returns it during those
    // callbacks.
    if (running_) {
        RefPtr<Scene> old = std::move(running_);
        old->onExitTransitionDidStart();
        old->onExit();
        old->cleanup();
    }
    actions_.clear();
    events_.removeAll();
    ownHttp_.reset();
    if (g_current == this) g_current = previous_;
}

Rect Director::viewportIn(Size design, Size output, ResolutionPolicy policy) {
    // Empty sizes take the full output too, which keeps the divisions below away from zero.
    if (policy == ResolutionPolicy::ExactFit || design.width <= 0 || design.height <= 0 || output.width <= 0 ||
        output.height <= 0)
        return {0, 0, output.width, output.height};
    // The smaller ratio makes the whole design fit. A 960x640 design on a 1920x1080 output gives
    // min(2, 1.6875), so the picture is 1620x1080 with 150-pixel bars left and right.
    const float k = std::min(output.width / design.width, output.height / design.height);
    // Whole pixels, so the bars have crisp edges and the two sides differ by a pixel at most.
    const float w = std::max(1.0f, std::round(design.width * k)), h = std::max(1.0f, std::round(design.height * k));
    return {std::floor((output.width - w) / 2), std::floor((output.height - h) / 2), w, h};
}

// Pixels count down from the top and design units up from the bottom, hence the flipped y. With
// that 960x640 design in a viewport at (150, 0) of 1620x1080, pixel (960, 540) becomes (480, 320).
// Points in the bars are not clamped and land outside the design area.
Vec2 Director::frameToDesign(Vec2 pixel) const {
    const Rect v = getViewport();
    const float sx = v.size.width > 0 ? design_.width / v.size.width : 1;
    const float sy = v.size.height > 0 ? design_.height / v.size.height : 1;
    return {(pixel.x - v.minX()) * sx, design_.height - (pixel.y - v.minY()) * sy};
}

bool Director::isInViewport(Vec2 pixel) const {
    const Rect v = getViewport();
    return pixel.x >= v.minX() && pixel.x < v.maxX() && pixel.y >= v.minY() && pixel.y < v.maxY();
}

void Director::runWithScene(RefPtr<Scene> scene) {
    if (!scene) return;
    // Only the first scene enters at once; later ones wait for the next mainLoop().
    if (running_) {
        replaceScene(scene);
        return;
    }
    running_ = std::move(scene);
    scheduler_.setCurrentFrame(frame_index_);
    running_->onEnter();
    running_->onEnterTransitionDidFinish();
}

void Director::replaceScene(RefPtr<Scene> scene) {
    if (!scene) return;
    // Just a request, so a scene can replace itself from its own callbacks without being torn down
    // under them. A second request before the next frame discards the first.
    pending_ = std::move(scene);
}

Scene* Director::getRunningScene() const { return running_.get(); }

void Director::purgeCachedData() {
    textures_->purge();
    ++cacheGeneration_;
}

void Director::installPendingScene() {
    // Taking the request out first lets a replaceScene() made during the callbacks below stand as
    // a new request for the next frame.
    RefPtr<Scene> next = std::move(pending_);
    if (running_) {
        // Touches are cancelled while the old scene is still entered and running.
        events_.cancelAllTouches(running_.get());
        RefPtr<Scene> old = std::move(running_);
        old->onExitTransitionDidStart();
        old->onExit();
        old->cleanup();
        // `old` is the last reference unless game code kept one: the previous screen is
        // gone before the next one enters.
    }
    running_ = std::move(next);
    running_->onEnter();
    running_->onEnterTransitionDidFinish();
}

void Director::mainLoop(double dt) {
    ++frame_index_;
    time_ += dt;
    scheduler_.setCurrentFrame(frame_index_);
    // The swap comes before HTTP completions, scheduled callbacks and actions, so all of them run
    // against the new scene in this frame.
    if (pending_) installPendingScene();
    if (http_) http_->dispatchCompleted();
    scheduler_.update(dt, frame_index_);
    actions_.update(dt, frame_index_);
}

void Director::touch(TouchEventType type, int id, Vec2 p) {
    // The observer sees input before the game reacts to it, even when no scene is running.
    if (observer_) observer_->touch(type, id, p);
    events_.dispatchTouch(type, id, p, running_.get());
}
void Director::touchBegan(int id, Vec2 p) { touch(TouchEventType::Began, id, p); }
void Director::touchMoved(int id, Vec2 p) { touch(TouchEventType::Moved, id, p); }
void Director::touchEnded(int id, Vec2 p) { touch(TouchEventType::Ended, id, p); }
void Director::touchCancelled(int id, Vec2 p) { touch(TouchEventType::Canceled, id, p); }
void Director::keyPressed(KeyCode k) {
    if (observer_) observer_->key(k, true);
    events_.dispatchKey(k, true, running_.get());
}
void Director::keyReleased(KeyCode k) {
    if (observer_) observer_->key(k, false);
    events_.dispatchKey(k, false, running_.get());
}
void Director::acceleration(const Acceleration& a) {
    if (observer_) observer_->acceleration(a);
    events_.dispatchAcceleration(a, running_.get());
}

// Null restores the built-in service. The caller keeps ownership and must keep the object alive
// while it is installed.
void Director::setFileUtils(FileUtils* f) { files_ = f ? f : ownFiles_.get(); }
void Director::setSettings(SettingsStore* s) { settings_ = s ? s : ownSettings_.get(); }
void Director::setAudio(Audio* a) { audio_ = a ? a : ownAudio_.get(); }
void Director::setClock(Clock* c) { clock_ = c ? c : ownClock_.get(); }
// Null here leaves no client: mainLoop() skips dispatching, and the next getHttp() creates a fresh
// one.
void Director::setHttp(HttpClient* h) { http_ = h; }

HttpClient& Director::getHttp() {
    if (!http_) {
        ownHttp_ = std::make_unique<HttpClient>();
        http_ = ownHttp_.get();
    }
    return *http_;
}

Size Director::measureText(const std::string& text, const std::string& font, float size) const {
    if (measurer_) return measurer_(text, font, size);
    // Without a font backend: a fixed advance per character keeps layouts deterministic.
    size_t glyphs = 0;
    for (unsigned char ch : text)
        if ((ch & 0xC0) != 0x80) ++glyphs; // count UTF-8 lead bytes only
    // Five characters at size 20 measure 60 by 24, however many bytes they take.
    return {static_cast<float>(glyphs) * size * 0.6f, size * 1.2f};
}

Size Director::measureWrappedText(const std::string& text, const std::string& font, float size, float width) const {
    if (wrappedMeasurer_) return wrappedMeasurer_(text, font, size, width);
    // Without a font backend: words laid into lines by the single-line measure, as the wrapped
    // renderer breaks them at spaces and at line breaks.
    float widest = 0, lineHeight = 0;
    int lines = 0;
    size_t start = 0;
    // The <= gives empty text one line, and text ending in a line break a final empty one.
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string paragraph = text.substr(start, end - start);
        std::string line;
        size_t word = 0;
        while (true) {
            const size_t space = std::min(paragraph.find(' ', word), paragraph.size());
            const std::string next = line.empty() ? paragraph.substr(word, space - word) : line + " " + paragraph.substr(word, space - word);
            const Size s = measureText(next, font, size);
            lineHeight = std::max(lineHeight, s.height);
            // A word that would overflow starts a new line, but a single word wider than the limit
            // stays whole. A width of zero or less turns wrapping off. With the fallback measure,
            // "aa bb cc" at size 10 and width 35 keeps "aa bb" (30), moves "cc" down since all
            // three need 48, and returns 30 by 24.
            if (!line.empty() && width > 0 && s.width > width) {
                widest = std::max(widest, measureText(line, font, size).width);
                ++lines;
                line = paragraph.substr(word, space - word);
            } else {
                line = next;
            }
            if (space >= paragraph.size()) break;
            word = space + 1;
        }
        // The loop records a line only when the next word overflows it, so the paragraph's last
        // line is counted here.
        widest = std::max(widest, measureText(line, font, size).width);
        ++lines;
        start = end + 1;
    }
    if (lineHeight == 0) lineHeight = measureText("", font, size).height;
    return {widest, lineHeight * static_cast<float>(lines)};
}

} // namespace eng
