// The research centre's hub as drawn: each touch area lies under the building that opens it, all through the hub's loop.
#include "CenterFixture.h"

#include "center/LayerCenterUI.h"

#include "engine/Armature.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TouchGroup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// The part that draws each building, in the order of the areas (and of the screens they open).
constexpr const char* kBuildings[LayerCenterUI::kAreas] = {"lab_body", "info_body", "mission_body", "history_body",
                                                           "exchange_body"};

// An upright rectangle kept as its low and high corners. Touch areas and pictures are both turned
// into world coordinates first, so their boxes can be compared directly.
struct Box {
    float x0, y0, x1, y1;
    // Each side is clamped on its own because overlap() can return a box with its corners swapped.
    // Unclamped, two negative sides would multiply into a positive area.
    float area() const { return std::max(0.0f, x1 - x0) * std::max(0.0f, y1 - y0); }
    bool contains(eng::Vec2 p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
};

// Boxes that do not meet are not treated apart: spans 0 to 10 and 20 to 30 give x0 = 20 and x1 =
// 10, which area() then counts as 0.
Box overlap(const Box& a, const Box& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// Takes the lowest and highest of all four corners, since a turned picture can have any of them
// outermost. The box of a turned picture is larger than the picture: a square of side 10 at 45
// degrees gets one about 14.1 wide.
Box bounds(eng::Vec2 a, eng::Vec2 b, eng::Vec2 c, eng::Vec2 d) {
    return {std::min({a.x, b.x, c.x, d.x}), std::min({a.y, b.y, c.y, d.y}), std::max({a.x, b.x, c.x, d.x}),
            std::max({a.y, b.y, c.y, d.y})};
}

class CenterHubArtTest : public CenterTest {
protected:
    CenterHubArtTest() { launch(); }

    // Where a part's picture lies on the screen now, placed as the renderer places it.
    static Box onScreen(eng::Armature& hub, size_t part) {
        const eng::ArmatureData* data = hub.getData();
        const eng::ArmaturePart& p = data->parts[part];
        const eng::ArmaturePartPose& pose = hub.partPoses()[part];
        // The anchor is a fraction of the content size and the offset belongs to the current
        // frame: a width of 200, an anchor of 0.5 and an offset of 3 put the origin at x = 103.
        const eng::Vec2 origin(hub.getAnchorPoint().x * hub.getContentSize().width + hub.currentPose().offset.x,
                               hub.getAnchorPoint().y * hub.getContentSize().height + hub.currentPose().offset.y);
        // The chain runs from the outside in, so a corner in the part's own space goes through the
        // part's pose first, then the shift to the origin, then the node's transform to the world.
        const eng::AffineTransform toWorld =
            hub.nodeToWorldTransform().concat(eng::AffineTransform{1, 0, 0, 1, origin.x, origin.y}).concat(pose.transform);
        // The part's anchor is the zero point of its space: a width of 100 anchored at 0.5 runs
        // from -50 to 50.
        const float left = -p.anchor.x * p.size.width, bottom = -p.anchor.y * p.size.height;
        const float right = left + p.size.width, top = bottom + p.size.height;
        return bounds(toWorld.apply({left, bottom}), toWorld.apply({right, bottom}), toWorld.apply({left, top}),
                      toWorld.apply({right, top}));
    }

    static Box onScreen(const eng::Layout& area) {
        return bounds(area.convertToWorldSpace({0, 0}), area.convertToWorldSpace({area.getContentSize().width, 0}),
                      area.convertToWorldSpace({0, area.getContentSize().height}),
                      area.convertToWorldSpace({area.getContentSize().width, area.getContentSize().height}));
    }
};

TEST_F(CenterHubArtTest, EachAreaLiesUnderTheBuildingThatOpensItAllThroughTheLoop) {
    ASSERT_NE(enterCenter(), nullptr);
    auto* layer = dynamic_cast<LayerCenterUI*>(center->getChildByTag(SceneCenter::kHubTag));
    ASSERT_NE(layer, nullptr);
    auto* hub = dynamic_cast<eng::Armature*>(layer->getTouchGroup()->getChildByTag(LayerCenterUI::kAnimationTag));
    ASSERT_NE(hub, nullptr);
    const eng::ArmatureData* data = hub->getData();
    ASSERT_NE(data, nullptr) << "the hub's animation file is shipped";
    const eng::ArmatureMovement* loop = data->findMovement("ani_center");
    ASSERT_NE(loop, nullptr);

    size_t part[LayerCenterUI::kAreas];
    for (int k = 0; k < LayerCenterUI::kAreas; ++k) {
        // Parts are found by name, as their order in the data need not follow the areas. The index
        // found serves for the poses and the draw order alike.
        auto found = std::find_if(data->parts.begin(), data->parts.end(),
                                  [&](const eng::ArmaturePart& p) { return p.name == kBuildings[k]; });
        ASSERT_NE(found, data->parts.end()) << kBuildings[k];
        part[k] = static_cast<size_t>(found - data->parts.begin());
    }
    // Gives a part's place in the draw order. A later place is painted on top, so "less than"
    // means "drawn underneath".
    auto drawnAt = [&](size_t p) { return std::find(data->drawOrder.begin(), data->drawOrder.end(), p); };

    // A duration of 2 gives 120 frames, sampled every 15 from 0 to 120, which makes nine poses.
    const int frames = static_cast<int>(loop->duration * 60);
    for (int frame = 0; frame <= frames; frame += 15) {
        // The pose must be fixed before anything is measured, because onScreen() and partPoses()
        // read whatever frame the hub stands on.
        hub->getAnimation()->gotoAndPause(frame);
        for (int k = 0; k < LayerCenterUI::kAreas; ++k) {
            SCOPED_TRACE(std::string(kBuildings[k]) + " at frame " + std::to_string(frame));
            ASSERT_NE(layer->getArea(k), nullptr);
            const Box area = onScreen(*layer->getArea(k));
            const Box building = onScreen(*hub, part[k]);
            EXPECT_EQ(hub->partPoses()[part[k]].displayedOpacity, 255) << "the building is always fully shown";
            // What the player sees there is what the touch opens: the building fills its area...
            EXPECT_GE(overlap(area, building).area(), 0.9f * area.area());
            // ...reaches no other far enough to be taken for it...
            for (int other = 0; other < LayerCenterUI::kAreas; ++other) {
                if (other == k) continue;
                const Box theirs = onScreen(*layer->getArea(other));
                // The share is taken of the other area, not of the building: an area of 100 by 100
                // may be overlapped by at most 500.
                EXPECT_LE(overlap(theirs, building).area(), 0.05f * theirs.area()) << "over area " << other;
            }
            // ...and no other building is drawn over the middle of it.
            const eng::Vec2 middle((area.x0 + area.x1) / 2, (area.y0 + area.y1) / 2);
            for (int other = 0; other < LayerCenterUI::kAreas; ++other) {
                // Overlapping boxes are allowed as long as the area's own building is painted
                // later.
                if (other != k && onScreen(*hub, part[other]).contains(middle)) {
                    EXPECT_LT(drawnAt(part[other]), drawnAt(part[k])) << kBuildings[other] << " covers its middle";
                }
            }
        }
    }
}

} // namespace
