// SceneConfHost: a bare screen that holds the settings as the map holds them, for the runner's scripts and golden pictures until the map opens them itself.
#include "app/SceneConfHost.h"

#include "core/Sound.h"
#include "core/UtilImage.h"
#include "scenes/LayerConf.h"

#include "engine/ui/Layout.h"
#include "engine/ui/TouchGroup.h"
#include "engine/ui/Widget.h"

// The constructor is private, so a layer is made here and is owned by a RefPtr from the start. It
// comes back with its settings already open and the music started.
eng::RefPtr<SceneConfHost> SceneConfHost::create() { return eng::RefPtr<SceneConfHost>(new SceneConfHost()); }

eng::RefPtr<eng::Scene> SceneConfHost::scene() {
    auto s = eng::Scene::create();
    s->addChild(create());
    return s;
}

SceneConfHost::SceneConfHost() {
    auto group = eng::TouchGroup::create();
    addChild(group, 0, 0);
    // The map's night sky, without the map's pictures.
    eng::Layout* backdrop = UtilImage::createLayout(group.get(), {.tag = 1, .touchEnabled = true});
    backdrop->setBackGroundColorType(eng::Layout::Background::Solid);
    backdrop->setBackGroundColor({0x12, 0x16, 0x38});
    backdrop->addTouchEventListener([this](eng::Ref* s, eng::TouchEventType t) { clickConfig(s, t); });

    auto conf = LayerConf::create();
    // A plain pointer that owns nothing: the layer has to remain a child of this screen for as
    // long as `conf_` is used.
    conf_ = conf.get();
    addChild(conf, kLayerConf, kLayerConf);
    conf_->setEnable(false);
    Sound::playBGM("bgm/bgm_map.mp3", true);
    openConf();
}

void SceneConfHost::openConf() {
    conf_->setEnable(true);
    conf_->showLayer();
    // Asked for after showLayer, on every opening, and skipped when there is no button.
    if (eng::Widget* close = conf_->getCloseButton())
        close->addTouchEventListener([this](eng::Ref* s, eng::TouchEventType t) { clickCloseConf(s, t); });
}

void SceneConfHost::clickConfig(eng::Ref*, eng::TouchEventType type) {
    // Acts when the finger lifts, and not while the settings are open, so they are not opened
    // twice.
    if (type != eng::TouchEventType::Ended || conf_->isEnable()) return;
    Sound::playEffect("fx/fx_touch.mp3");
    openConf();
}

void SceneConfHost::clickCloseConf(eng::Ref*, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended) return;
    Sound::playEffect("fx/fx_touch.mp3");
    // Disabling is also what lets clickConfig open them again.
    conf_->setEnable(false);
}
