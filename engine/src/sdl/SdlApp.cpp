// SdlApp: the desktop window, its input turned into director events, and screenshots with or without a window.
#include "engine/SdlApp.h"

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include "ImageLibrary.h"

#include "engine/SharedLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace eng {

namespace {

// The window and the offscreen surface both start at this size, and init() gives it to the
// director as the first frame size. A resized window is followed later by pumpEvents().
constexpr int kInitialWidth = 960;
constexpr int kInitialHeight = 640;
// One shake reading: enough above rest for the game's shake detection, as a real flick gives.
constexpr double kShakeDelta = 0.5;

// The GL renderers leave their context current, so the driver can be asked who draws.
bool rasterisesOnTheProcessor(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    // Only the first six characters are compared, so "opengl" and "opengles2" both pass. Any other
    // back end answers false here, before GL is asked anything.
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    // Looked up at run time through SDL, so nothing here has to link against a GL library.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    // A driver that gives no name counts as hardware, and init() then keeps its renderer.
    if (!name) return false;
    const std::string who(reinterpret_cast<const char*>(name));
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (who.find(soft) != std::string::npos) return true;
    return false;
}

// Whether a GL context for this window could only rasterise on the processor, told without
// loading GL: opening the driver to ask it maps the whole software-GL stack (tens of libraries,
// most of the window's launch) only to be told to draw without it. An X server offers direct
// rendering on a graphics card through DRI2 or DRI3, or the vendor's own extension; without any
// of them its GL is the server's software rasteriser. Elsewhere (Wayland, an X server that has
// them) GL is opened and its renderer's name decides.
bool glWouldDrawOnTheProcessor(SDL_Window* window) {
    const char* forced = SDL_getenv("LIBGL_ALWAYS_SOFTWARE");
    if (forced && *forced && std::strcmp(forced, "0") != 0) return true;
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return false;
    // SDL has the client library open already; this only finds it again.
    static SharedLibrary x11("libX11.so.6");
    using QueryExtension = int(Display*, const char*, int*, int*, int*);
    QueryExtension* query = nullptr;
    if (!x11.bind("XQueryExtension", query)) return false;
    for (const char* direct : {"DRI3", "DRI2", "NV-GLX"}) {
        int opcode = 0, event = 0, error = 0;
        if (query(wm.info.x11.display, direct, &opcode, &event, &error)) return false;
    }
    return true;
#else
    // No X server to ask (the browser's canvas, a build without X11): GL's own answer decides.
    (void)window;
    return false;
#endif
}

// Used for both key down and key up, so a press and its release always agree on what counts as
// Back.
bool isBackKey(SDL_Scancode s) {
    return s == SDL_SCANCODE_ESCAPE || s == SDL_SCANCODE_BACKSPACE || s == SDL_SCANCODE_AC_BACK;
}

} // namespace

SdlApp::SdlApp() = default;

// The order matters: each drawer goes before the SDL renderer it was built on, and each SDL
// renderer before the surface or window it draws into. The subsystems stop last, and only those
// that init() started.
SdlApp::~SdlApp() {
    shotDrawer_.reset();
    if (shotRenderer_) SDL_DestroyRenderer(shotRenderer_);
    if (shotSurface_) SDL_FreeSurface(shotSurface_);
    renderer_.reset();
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    if (frameSurface_) SDL_FreeSurface(frameSurface_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (eventsStarted_) SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

bool SdlApp::init(const std::string& title, bool offscreen) {
    if (isOpen()) return true;
    if (offscreen) {
        // The software renderer on a surface of our own: no video driver, no GL context on a
        // software rasteriser, the same pixels on every machine.
        if (!eventsStarted_) {
            if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
                logLine("cannot start SDL events: %s", SDL_GetError());
                return false;
            }
            eventsStarted_ = true;
        }
        frameSurface_ = SDL_CreateRGBSurfaceWithFormat(0, kInitialWidth, kInitialHeight, 32, Renderer::surfaceFormat());
        sdlRenderer_ = frameSurface_ ? SDL_CreateSoftwareRenderer(frameSurface_) : nullptr;
        if (!sdlRenderer_) {
            logLine("cannot make a software renderer in memory: %s", SDL_GetError());
            if (frameSurface_) SDL_FreeSurface(frameSurface_);
            frameSurface_ = nullptr;
            return false;
        }
    } else {
        if (!videoStarted_) {
            // The game reads no typed text, yet SDL opens the X input method, which parses the
            // locale's whole compose table (thousands of lines, most of SDL's start-up) for
            // dead keys that no screen uses. A compose table the player chose is still read.
            setenv("XCOMPOSEFILE", "/dev/null", 0);
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
                logLine("cannot start SDL video: %s", SDL_GetError());
                return false;
            }
            videoStarted_ = true;
        }
        if (!openWindow(title)) return false;
        // Vsync paces the frames where the display allows it; the frame loop's own sleep does
        // where it does not. Either way the processor is left alone between frames.
        const bool chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
        if (chosen || !glWouldDrawOnTheProcessor(window_))
            sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (sdlRenderer_ && !chosen && rasterisesOnTheProcessor(sdlRenderer_)) {
            // A GL driver that rasterises on the processor (a virtual display, a machine without
            // a graphics driver) is no acceleration: it spends several cores on what the plain
            // software renderer draws on a fraction of one. Its window is made again without GL.
            SDL_DestroyRenderer(sdlRenderer_);
            sdlRenderer_ = nullptr;
            SDL_DestroyWindow(window_);
            window_ = nullptr;
            if (!openWindow(title)) return false;
        }
        if (!sdlRenderer_) {
            // The window's own framebuffer, not one more GL texture in between (a default only).
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_PRESENTVSYNC);
        }
        if (!sdlRenderer_) {
            logLine("cannot make a renderer for the window: %s", SDL_GetError());
            SDL_DestroyWindow(window_);
            window_ = nullptr;
            return false;
        }
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(sdlRenderer_, &info) == 0)
            traceLine("drawing with the %s renderer%s", info.name, (info.flags & SDL_RENDERER_PRESENTVSYNC) ? ", vsync" : "");
    }
    renderer_ = std::make_unique<Renderer>(sdlRenderer_);
    if (Director* d = Director::current()) {
        ensureMeasurer(*d);
        d->setFrameSize({static_cast<float>(kInitialWidth), static_cast<float>(kInitialHeight)});
    }
    return true;
}

bool SdlApp::openWindow(const std::string& title) {
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kInitialWidth,
                               kInitialHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    if (!window_) logLine("cannot open the window: %s", SDL_GetError());
    return window_ != nullptr;
}

// Installs the text measurer once per director, told apart by address alone, so calling this every
// frame costs one comparison.
void SdlApp::ensureMeasurer(Director& director) {
    if (measured_ == &director) return;
    Renderer::installTextMeasurer(director);
    measured_ = &director;
}

// Maps SDL's 64-bit finger ids to small touch ids from 1 up, since 0 is the mouse. The lowest free
// id is taken: with two fingers holding 1 and 2, lifting the first lets the next finger have 1.
// With create false an unknown finger gives -1, which callers ignore.
int SdlApp::fingerId(int64_t finger, bool create) {
    for (const auto& [f, id] : fingers_)
        if (f == finger) return id;
    if (!create) return -1;
    int id = 1;
    while (std::any_of(fingers_.begin(), fingers_.end(), [id](const auto& e) { return e.second == id; })) ++id;
    fingers_.emplace_back(finger, id);
    return id;
}

void SdlApp::releaseFinger(int64_t finger) {
    std::erase_if(fingers_, [finger](const auto& e) { return e.first == finger; });
}

// Runs once per frame, before drawing. A quit or close request only clears the result; the rest of
// the queue is still handled, so a release behind it is not lost.
bool SdlApp::pumpEvents(Director& d) {
    // The second half of last frame's shake: the reading goes back to rest.
    if (shakeReturnPending_) {
        // Cleared before the queue is read, so an S press in this same call can ask for another
        // return on the next one.
        shakeReturnPending_ = false;
        Acceleration back = resting_;
        back.timestamp = SDL_GetTicks64() / 1000.0;
        d.acceleration(back);
    }
    if (window_) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        // A window reporting no area keeps the last usable size. This comes before the events so
        // that their positions are converted with the current size.
        if (w > 0 && h > 0) d.setFrameSize({static_cast<float>(w), static_cast<float>(h)});
    }

    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            open = false;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE: open = false; break;
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN: setAway(true); break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_EXPOSED:
                // Shown again only if the window says so: a restore can arrive for a window
                // that is still hidden.
                setAway(window_ && (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0);
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED:
                // Applied in queue order, so touches queued after a resize are converted with the
                // new size.
                d.setFrameSize({static_cast<float>(e.window.data1), static_cast<float>(e.window.data2)});
                break;
            default: break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN: {
            // Touches already arrive as finger events; their mouse echo would press twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            const Vec2 at{static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
            if (!d.isInViewport(at)) break; // the bars are not part of the screen
            // Set only by a press inside the viewport. A drag or release that began on the bars
            // therefore finds it false and sends nothing.
            mouseDown_ = true;
            d.touchBegan(0, d.frameToDesign(at));
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_ || !(e.motion.state & SDL_BUTTON_LMASK)) break;
            d.touchMoved(0, d.frameToDesign({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}));
            break;
        case SDL_MOUSEBUTTONUP:
            // There is no viewport test here: a touch that began inside must end even if the
            // button is let go over the bars.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
            mouseDown_ = false;
            d.touchEnded(0, d.frameToDesign({static_cast<float>(e.button.x), static_cast<float>(e.button.y)}));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const Size frame = d.getFrameSize();
            // SDL gives finger positions as fractions of the window, so 0.5 across a 960 wide
            // frame is pixel 480. The viewport test needs this frame position, the touch itself
            // the design position.
            const Vec2 pixel{e.tfinger.x * frame.width, e.tfinger.y * frame.height};
            const Vec2 at = d.frameToDesign(pixel);
            const int64_t finger = static_cast<int64_t>(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                // A finger landing on the bars gets no id, so its later motion and release are
                // ignored too.
                if (d.isInViewport(pixel)) d.touchBegan(fingerId(finger, true), at);
            } else if (e.type == SDL_FINGERMOTION) {
                if (const int id = fingerId(finger, false); id > 0) d.touchMoved(id, at);
            } else if (const int id = fingerId(finger, false); id > 0) {
                // The id is free again before the director hears of the end; the local copy still
                // names the touch.
                releaseFinger(finger);
                d.touchEnded(id, at);
            }
            break;
        }
        case SDL_KEYDOWN:
            // A held key counts once; otherwise holding F11 would keep flipping full screen.
            if (e.key.repeat) break;
            if (isBackKey(e.key.keysym.scancode)) {
                d.keyPressed(KeyCode::Back);
            } else if (e.key.keysym.scancode == SDL_SCANCODE_F11) {
                if (window_) {
                    // The window's own flag decides the direction, so there is no second record of
                    // the mode to keep in step.
                    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
                    if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
                        logLine("cannot switch full screen %s: %s", full ? "off" : "on", SDL_GetError());
                }
            } else if (e.key.keysym.scancode == SDL_SCANCODE_S) {
                // A copy is shifted, leaving resting_ as the value to return to. The next call
                // sends that, so the two readings arrive in separate frames.
                Acceleration shaken = resting_;
                shaken.x += kShakeDelta;
                shaken.timestamp = SDL_GetTicks64() / 1000.0;
                shakeReturnPending_ = true;
                d.acceleration(shaken);
            }
            break;
        case SDL_KEYUP:
            if (isBackKey(e.key.keysym.scancode)) d.keyReleased(KeyCode::Back);
            break;
        default:
            break;
        }
    }
    return open;
}

void SdlApp::setAway(bool away) {
    if (away == away_) return;
    away_ = away;
    // Nothing is drawn while away, so a window hidden before its first frame is shown again before
    // it: the pair is never seen by the game, whose title music would otherwise stop for good.
    if (!framePresented_) return;
    if (away && onBackground_) onBackground_();
    else if (!away && onForeground_) onForeground_();
}

// The null event leaves whatever arrives in the queue for the next pumpEvents().
void SdlApp::waitForEvent(int maxMs) { SDL_WaitEventTimeout(nullptr, maxMs); }

void SdlApp::render(Director& d) {
    if (!sdlRenderer_ || !renderer_ || away_) return;
    ensureMeasurer(d);
    renderer_->draw(d.getRunningScene());
    SDL_RenderPresent(sdlRenderer_);
    framePresented_ = true;
}

// Draws at the design size on a surface of its own, so it needs neither init() nor a window and
// ignores the window's size. Surface, renderer and drawer are kept for the next shot and exist
// either all together or not at all.
bool SdlApp::screenshot(Director& d, const std::string& pngPath) {
    const Size design = d.getDesignResolution();
    const int w = static_cast<int>(std::lround(design.width)), h = static_cast<int>(std::lround(design.height));
    if (w <= 0 || h <= 0) {
        logLine("screenshot %s failed: the design size %gx%g is empty", pngPath.c_str(), design.width, design.height);
        return false;
    }
    // A changed design size drops all three, drawer first and surface last, and they are rebuilt
    // below.
    if (shotSurface_ && (shotSurface_->w != w || shotSurface_->h != h)) {
        shotDrawer_.reset();
        SDL_DestroyRenderer(shotRenderer_);
        shotRenderer_ = nullptr;
        SDL_FreeSurface(shotSurface_);
        shotSurface_ = nullptr;
    }
    ImageLibrary& images = ImageLibrary::shared();
    if (!images.load()) {
        logLine("screenshot %s failed: %s", pngPath.c_str(), images.error().c_str());
        return false;
    }
    if (!shotSurface_) {
        shotSurface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, Renderer::surfaceFormat());
        if (!shotSurface_) {
            logLine("screenshot %s failed: cannot make a %dx%d surface: %s", pngPath.c_str(), w, h, SDL_GetError());
            return false;
        }
        shotRenderer_ = SDL_CreateSoftwareRenderer(shotSurface_);
        if (!shotRenderer_) {
            logLine("screenshot %s failed: cannot make a software renderer: %s", pngPath.c_str(), SDL_GetError());
            SDL_FreeSurface(shotSurface_);
            shotSurface_ = nullptr;
            return false;
        }
        shotDrawer_ = std::make_unique<Renderer>(shotRenderer_);
    }
    // Copied for each shot because the colour may have changed since the last one.
    if (renderer_) shotDrawer_->setBackgroundColor(renderer_->getBackgroundColor());
    // Screenshots are rare, and a headless run may have a new director each time.
    Renderer::installTextMeasurer(d);
    measured_ = &d;
    shotDrawer_->draw(d.getRunningScene());
    // SDL may batch drawing commands; presenting carries them out, so the surface holds the whole
    // picture before it is saved.
    SDL_RenderPresent(shotRenderer_);
    if (images.savePng(shotSurface_, pngPath.c_str()) != 0) {
        logLine("screenshot %s failed: %s", pngPath.c_str(), IMG_GetError());
        return false;
    }
    return true;
}

} // namespace eng
