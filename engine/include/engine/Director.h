// Director: owns the frame loop, the running scene and the per-process engine services.
#pragma once

#include "engine/ActionManager.h"
#include "engine/EventDispatcher.h"
#include "engine/Geometry.h"
#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace eng {

class Audio;
class Clock;
class FileUtils;
class HttpClient;
class SettingsStore;
class TextureCache;
class SpriteFrameCache;
class AnimationCache;
class ArmatureDataManager;

// Measures a text line for layout; the desktop backend installs one backed by its fonts.
using TextMeasurer = std::function<Size(const std::string& text, const std::string& font, float size)>;
// The size a text takes wrapped to `width`, as a text area draws it.
using WrappedTextMeasurer =
    std::function<Size(const std::string& text, const std::string& font, float size, float width)>;

class Director {
public:
    // The newest live director; nodes reach their scheduler and action manager through it.
    // Tests make their own, so no state leaks between them.
    static Director* current();
    static Director& get();

    Director();
    ~Director();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    // --- display ---------------------------------------------------------------------
    void setDesignResolution(Size s) { design_ = s; }
    Size getDesignResolution() const { return design_; }
    Size getWinSize() const { return design_; }
    Vec2 getVisibleOrigin() const { return {}; }
    // Window size in pixels.
    void setFrameSize(Size s) { frame_ = s; }
    Size getFrameSize() const { return frame_; }
    // Exact fit stretches the design space to the frame on both axes, as the phone does; show
    // all keeps its aspect, as large as fits, centred between bars.
    enum class ResolutionPolicy { ExactFit, ShowAll };
    void setResolutionPolicy(ResolutionPolicy p) { policy_ = p; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    // The whole-pixel rectangle (origin top-left) the design space covers on an output of that
    // size; the renderer and the input mapping share it, so a touch lands where it is drawn.
    static Rect viewportIn(Size design, Size output, ResolutionPolicy policy);
    Rect getViewport() const { return viewportIn(design_, frame_, policy_); }
    // Window pixel (origin top-left) → design point (origin bottom-left), through the viewport.
    Vec2 frameToDesign(Vec2 pixel) const;
    // False over the bars around a kept aspect.
    bool isInViewport(Vec2 pixel) const;

    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }

    // --- scenes ----------------------------------------------------------------------
    void runWithScene(RefPtr<Scene> scene);
    // Takes effect at the start of the next frame: the old scene leaves and is released
    // before the new one enters, and a requester inside a call-back stays alive meanwhile.
    void replaceScene(RefPtr<Scene> scene);
    Scene* getRunningScene() const;
    bool hasPendingScene() const { return pending_ != nullptr; }
    void end() { ended_ = true; }
    bool isEnded() const { return ended_; }
    // Drops cached pictures; the renderer reloads what it still needs.
    void purgeCachedData();
    uint64_t cacheGeneration() const { return cacheGeneration_; }

    // --- frame loop ------------------------------------------------------------------
    // One frame of dt seconds: scene change, HTTP completions, timers, actions.
    void mainLoop(double dt);
    // One frame of exactly the frame interval.
    void stepFrame() { mainLoop(interval_); }
    uint64_t getFrameIndex() const { return frame_index_; }
    double getTotalTime() const { return time_; }

    // --- input -----------------------------------------------------------------------
    void touchBegan(int id, Vec2 design);
    void touchMoved(int id, Vec2 design);
    void touchEnded(int id, Vec2 design);
    void touchCancelled(int id, Vec2 design);
    void keyPressed(KeyCode key);
    void keyReleased(KeyCode key);
    void acceleration(const Acceleration& a);
    // Not owned; null to stop telling.
    void setInputObserver(InputObserver* o) { observer_ = o; }

    // --- subsystems and services -----------------------------------------------------
    Scheduler& getScheduler() { return scheduler_; }
    ActionManager& getActionManager() { return actions_; }
    EventDispatcher& getEventDispatcher() { return events_; }
    NotificationCenter& getNotificationCenter() { return notifications_; }
    TextureCache& getTextureCache() { return *textures_; }
    SpriteFrameCache& getSpriteFrameCache() { return *frames_; }
    AnimationCache& getAnimationCache() { return *animations_; }
    ArmatureDataManager& getArmatureDataManager() { return *armatures_; }

    // Services are not owned unless installed by the director itself as defaults.
    FileUtils& getFileUtils() { return *files_; }
    SettingsStore& getSettings() { return *settings_; }
    Audio& getAudio() { return *audio_; }
    Clock& getClock() { return *clock_; }
    // Created on first use, so that tests that never fetch start no thread.
    HttpClient& getHttp();
    void setFileUtils(FileUtils* f);
    void setSettings(SettingsStore* s);
    void setAudio(Audio* a);
    void setClock(Clock* c);
    void setHttp(HttpClient* h);

    void setTextMeasurer(TextMeasurer m) { measurer_ = std::move(m); }
    Size measureText(const std::string& text, const std::string& font, float size) const;
    void setWrappedTextMeasurer(WrappedTextMeasurer m) { wrappedMeasurer_ = std::move(m); }
    Size measureWrappedText(const std::string& text, const std::string& font, float size, float width) const;

private:
    Size design_{960, 640};
    Size frame_{960, 640};
    ResolutionPolicy policy_ = ResolutionPolicy::ExactFit;
    double interval_ = 1.0 / 60.0;
    uint64_t frame_index_ = 0;
    double time_ = 0;
    bool ended_ = false;
    uint64_t cacheGeneration_ = 0;

    Scheduler scheduler_;
    ActionManager actions_;
    EventDispatcher events_;
    NotificationCenter notifications_;
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<SpriteFrameCache> frames_;
    std::unique_ptr<AnimationCache> animations_;
    std::unique_ptr<ArmatureDataManager> armatures_;

    std::unique_ptr<FileUtils> ownFiles_;
    std::unique_ptr<SettingsStore> ownSettings_;
    std::unique_ptr<Audio> ownAudio_;
    std::unique_ptr<Clock> ownClock_;
    std::unique_ptr<HttpClient> ownHttp_;
    FileUtils* files_ = nullptr;
    SettingsStore* settings_ = nullptr;
    Audio* audio_ = nullptr;
    Clock* clock_ = nullptr;
    HttpClient* http_ = nullptr;
    TextMeasurer measurer_;
    InputObserver* observer_ = nullptr;
    WrappedTextMeasurer wrappedMeasurer_;

    RefPtr<Scene> running_;
    RefPtr<Scene> pending_;
    Director* previous_ = nullptr;

    void installPendingScene();
    void touch(TouchEventType type, int id, Vec2 design);
};

} // namespace eng
