// Renderer: draws a scene graph onto an SDL renderer, fitting the design space to the output as the director's policy says.
#pragma once

#include "engine/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <memory>

struct SDL_Renderer;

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

    // Makes the director measure text with the same fonts the renderer draws with, so that
    // layouts computed without a window match what is shown. Harmless to call again.
    static void installTextMeasurer(Director& director);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    Color4B background_{0, 0, 0, 255};
};

} // namespace eng
