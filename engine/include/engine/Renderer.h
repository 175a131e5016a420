// Renderer: draws a scene graph onto an SDL renderer, fitting the design space to the output as the director's policy says.
#pragma once

#include "engine/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

struct SDL_Renderer;
struct SDL_Surface;

namespace eng {

class Director;
class Node;

class Renderer {
public:
    // `target` is not owned and must outlive the renderer; the textures made here belong to it.
    explicit Renderer(SDL_Renderer* target);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Clears the output to the background colour and draws `scene` and its subtree (nothing
    // more when it is null). Does not present. Uses the current director's caches.
    void draw(Node* scene);

    void setBackgroundColor(Color4B c) { background_ = c; }
    Color4B getBackgroundColor() const { return background_; }

    // Pictures and rendered texts kept on the graphics side; both are bounded.
    size_t cachedPictureCount() const;
    size_t cachedTextCount() const;

    // How often this renderer made something on the graphics side since it was created: a
    // steady screen makes nothing, and tests tell reuse from remaking by these.
    struct Counters {
        uint64_t picturesDecoded = 0;
        uint64_t textsRasterised = 0;
        uint64_t placeholdersDrawn = 0;
    };
    const Counters& counters() const;

    // The pixel format of memory surfaces the software renderer draws into fastest (its blended
    // fills and copies have dedicated loops for it); headless frames and screenshots use it.
    static uint32_t surfaceFormat();

    // One node's drawing on its own, for layout checks: the rectangle it covered, in the probe
    // surface's pixels (y down), and those pixels row by row as 0xAARRGGBB. A button gives its
    // picture and its title as two parts.
    struct DrawnPart {
        const Node* node = nullptr;
        bool title = false;
        int x = 0, y = 0, w = 0, h = 0;
        const uint32_t* pixels = nullptr;
    };
    // Draws every node of `scene` alone, in drawing order, onto `surface` (ARGB8888; this
    // renderer's target must draw into it), one pixel per design unit with the design space's
    // top-left corner at (originX, originY), and without clipping, so that what a clip or the
    // screen's edge would hide is seen too. A text in an area is drawn whole, not cut to it.
    void drawEachAlone(Node* scene, SDL_Surface* surface, int originX, int originY,
                       const std::function<void(const DrawnPart&)>& each);

    // Makes the director measure text with the same fonts the renderer draws with, so that
    // layouts computed without a window match what is shown. Harmless to call again.
    static void installTextMeasurer(Director& director);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    Color4B background_{0, 0, 0, 255};
};

} // namespace eng
