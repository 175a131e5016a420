// Scene: the root of one screen's scene graph; the director runs exactly one at a time.
#include "engine/Scene.h"

#include "engine/Director.h"

namespace eng {

RefPtr<Scene> Scene::create() { return RefPtr<Scene>(new Scene()); }

Scene::Scene() {
    setAnchorPoint({0, 0});
    if (Director* d = Director::current()) setContentSize(d->getDesignResolution());
}

RefPtr<Layer> Layer::create() { return RefPtr<Layer>(new Layer()); }

Layer::Layer() {
    setAnchorPoint({0, 0});
    if (Director* d = Director::current()) setContentSize(d->getDesignResolution());
}

} // namespace eng
