// Scene: the root of one screen's scene graph; the director runs exactly one at a time.
#pragma once

#include "engine/Node.h"

namespace eng {

class Scene : public Node {
public:
    static RefPtr<Scene> create();
    const char* kind() const override { return "Scene"; }

protected:
    Scene();
};

// Layer: a full-screen node that screens derive from; it draws nothing itself.
class Layer : public Node {
public:
    static RefPtr<Layer> create();
    const char* kind() const override { return "Layer"; }

protected:
    Layer();
};

} // namespace eng
