// SdlApp: the desktop window, its input turned into director events, and screenshots with or without a window.
#pragma once

#include "engine/Event.h"

#include <cstdint>
#include <memory>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

namespace eng {

class Director;
class Renderer;

class SdlApp {
public:
    SdlApp();
    ~SdlApp();
    SdlApp(const SdlApp&) = delete;
    SdlApp& operator=(const SdlApp&) = delete;

    // Opens a resizable 960×640 window drawn by the accelerated renderer with vsync (the
    // software one where there is none, or where GL itself draws on the processor), or, when `offscreen`, a 960×640 frame in memory drawn
    // by the software renderer, with no video driver at all. Also gives the current director the
    // fonts' text measurer. False, with one log line, when no window or renderer can be made.
    bool init(const std::string& title, bool offscreen);
    bool isOpen() const { return window_ != nullptr || frameSurface_ != nullptr; }

    // Hands this frame's input to the director: the left mouse button and fingers as touches
    // (through the director's viewport; a press on the bars around a kept aspect is ignored),
    // Esc/Backspace/Back as the Back key, S as one shake, F11 full screen on and off. False
    // when the window is closed.
    bool pumpEvents(Director& director);

    // Called from pumpEvents when the window is minimised or hidden (the desktop's
    // "background") and when it is shown again, so the game saves as a phone app does when it
    // is sent away. Not before the first frame has been shown: window systems hide and show a
    // window as they map it, and a player who has seen nothing yet has not left.
    void setLifecycleHandlers(std::function<void()> background, std::function<void()> foreground) {
        onBackground_ = std::move(background);
        onForeground_ = std::move(foreground);
    }
    // Minimised or hidden: nothing is seen, so nothing should be drawn.
    bool isAway() const { return away_; }
    // Sleeps until an input or window event arrives, `maxMs` at most; leaves it to pumpEvents.
    void waitForEvent(int maxMs);

    // Draws the running scene into the window (or the memory frame) and shows it. Does nothing
    // without one, or while away.
    void render(Director& director);

    // Draws the running scene at the design size into a PNG, with no window needed.
    // False, with one log line, on any failure.
    bool screenshot(Director& director, const std::string& pngPath);

    SDL_Window* window() const { return window_; }
    Renderer* renderer() const { return renderer_.get(); }

private:
    std::function<void()> onBackground_, onForeground_;
    bool away_ = false;
    bool framePresented_ = false;
    bool eventsStarted_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Surface* frameSurface_ = nullptr; // the memory frame of an offscreen app
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    bool videoStarted_ = false;

    // Screenshots draw into their own surface, at the design size whatever the window's.
    SDL_Surface* shotSurface_ = nullptr;
    SDL_Renderer* shotRenderer_ = nullptr;
    std::unique_ptr<Renderer> shotDrawer_;

    bool mouseDown_ = false;
    // Fingers get small stable ids from 1; the mouse is touch 0.
    std::vector<std::pair<int64_t, int>> fingers_;
    // The device at rest, face up; a shake is one reading off it and one back.
    Acceleration resting_{0, 0, -1, 0};
    bool shakeReturnPending_ = false;
    Director* measured_ = nullptr;

    int fingerId(int64_t finger, bool create);
    void releaseFinger(int64_t finger);
    void ensureMeasurer(Director& director);
    void setAway(bool away);
    bool openWindow(const std::string& title);
};

} // namespace eng
