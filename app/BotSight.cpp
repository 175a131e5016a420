// BotSight: what the balance bot can tell from a screen as it is drawn: what a finger would reach, a label's text, and whether a touch changed anything.
#include "BotSight.h"

#include "engine/SceneQuery.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/TouchGroup.h"
#include "engine/ui/Widget.h"

#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace BotSight {

namespace {

bool is(const eng::Node* n, const char* kind) { return std::strcmp(n->kind(), kind) == 0; }

// What a widget is, told by its kind's name: a walk over every node of a screen, twice for each
// touch, is what a dynamic cast per node would make slow.
// A kind's name is one string for all nodes of that class: its answer is kept by the string's
// address, and the names compared once for each.
bool isWidget(const eng::Node* n) {
    static std::vector<std::pair<const char*, bool>> known;
    const char* kind = n->kind();
    for (const auto& [name, widget] : known)
        if (name == kind) return widget;
    static const char* const kinds[] = {"Widget", "Button", "ImageView", "Layout", "ScrollView", "Text", "TextAtlas"};
    bool widget = false;
    for (const char* k : kinds) widget = widget || std::strcmp(kind, k) == 0;
    known.push_back({kind, widget});
    return widget;
}

// Touch groups later in drawing order lie over the earlier ones and are asked first.
void topmostIn(const eng::Node* n, eng::Vec2 world, eng::Widget*& found) {
    if (!n->isVisible()) return;
    if (is(n, "TouchGroup")) {
        if (eng::Widget* w = static_cast<const eng::TouchGroup*>(n)->widgetAt(world)) found = w;
    }
    for (const auto& c : n->getChildren()) topmostIn(c.get(), world, found);
}

bool within(const eng::Node* inner, const eng::Node* outer) {
    for (const eng::Node* up = inner; up; up = up->getParent())
        if (up == outer) return true;
    return false;
}

uint64_t mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

uint64_t bits(float f) {
    uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

void digestInto(const eng::Node* n, uint64_t& h) {
    h = mix(h, reinterpret_cast<uintptr_t>(n));
    h = mix(h, static_cast<uint64_t>(static_cast<uint32_t>(n->getTag())));
    h = mix(h, n->isVisible() ? 1 : 2);
    h = mix(h, bits(n->getPositionX()));
    h = mix(h, bits(n->getPositionY()));
    h = mix(h, bits(n->getScaleX()));
    h = mix(h, bits(n->getScaleY()));
    h = mix(h, n->getOpacity());
    h = mix(h, n->getNumberOfRunningActions());
    if (isWidget(n)) {
        const auto* w = static_cast<const eng::Widget*>(n);
        h = mix(h, (w->isEnabled() ? 1u : 0u) | (w->isTouchEnabled() ? 2u : 0u) | (w->isBright() ? 4u : 0u));
        const std::string shown = text(n);
        if (!shown.empty()) h = mix(h, std::hash<std::string>{}(shown));
    }
    h = mix(h, n->getChildrenCount());
    for (const auto& c : n->getChildren()) digestInto(c.get(), h);
}

}  // namespace

eng::Widget* widgetAt(const eng::Node* scene, eng::Vec2 world) {
    eng::Widget* found = nullptr;
    if (scene) topmostIn(scene, world, found);
    return found;
}

bool reaches(const eng::Node* scene, const eng::Node* target) {
    if (!isWidget(target)) return true;
    const eng::Widget* hit = widgetAt(scene, eng::nodeCentreInWorld(target));
    // The touch may land on a widget inside the target (a button's caption) or on the target
    // itself; a touch-enabled widget inside a plain layout is the target's own.
    return hit && (within(hit, target) || within(target, hit));
}

std::string text(const eng::Node* n) {
    const char first = n->kind()[0];
    if (first != 'T' && first != 'B') return {};
    if (is(n, "Text")) return static_cast<const eng::Text*>(n)->getString();
    if (is(n, "TextAtlas")) return static_cast<const eng::TextAtlas*>(n)->getString();
    if (is(n, "Button")) return static_cast<const eng::Button*>(n)->getTitleText();
    return {};
}

uint64_t digest(const eng::Node* root) {
    uint64_t h = 0;
    if (root) digestInto(root, h);
    return h;
}

}  // namespace BotSight
