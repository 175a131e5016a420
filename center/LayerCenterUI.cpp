// LayerCenterUI: the research centre's hub picture and the five areas that open its screens.
#include "center/LayerCenterUI.h"

#include "core/Singleton.h"
#include "core/UtilImage.h"
#include "data/GlobalString.h"
#include "player/MyInfoData.h"

#include "engine/Armature.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TouchGroup.h"

namespace {

// Lower-left corner and size of each area in design space, in the order of kFirstAreaTag + k.
struct Area {
    float x, y, width, height;
};
constexpr Area kAreaRects[LayerCenterUI::kAreas] = {
    {0, 34, 300, 400},     // the lab
    {351, 271, 250, 200},  // the drill information
    {293, 0, 370, 220},    // the mission chain
    {787, 403, 100, 120},  // the history
    {780, 0, 180, 350},    // the exchange
};

}  // namespace

eng::RefPtr<LayerCenterUI> LayerCenterUI::create() { return eng::RefPtr<LayerCenterUI>(new LayerCenterUI()); }

LayerCenterUI::LayerCenterUI()
    : strings_(Singleton<GlobalString>::instance()), myInfo_(Singleton<MyInfoData>::instance()) {
    auto group = eng::TouchGroup::create();
    group_ = group.get();
    addChild(group, kGroupTag, kGroupTag);

    auto hub = eng::Armature::create("ui2");
    hub->getAnimation()->play("ani_center");
    hub->setPosition(480, 320);
    group_->addChild(hub, kAnimationTag, kAnimationTag);

    for (int k = 0; k < kAreas; ++k) {
        const Area& a = kAreaRects[k];
        UtilImage::createLayout(group_, {.tag = kFirstAreaTag + k, .at = {a.x, a.y}, .size = {a.width, a.height},
                                         .touchEnabled = true});
    }
}

eng::Layout* LayerCenterUI::getArea(int k) const {
    if (k < 0 || k >= kAreas) return nullptr;
    return dynamic_cast<eng::Layout*>(group_->getChildByTag(kFirstAreaTag + k));
}
