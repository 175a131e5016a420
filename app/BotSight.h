// BotSight: what the balance bot can tell from a screen as it is drawn: what a finger would reach, a label's text, and whether a touch changed anything.
#pragma once

#include "engine/Node.h"

#include <cstdint>
#include <string>

namespace eng {
class Widget;
}

namespace BotSight {

// The widget a touch at `world` would be handed: the topmost touch-enabled, active widget of the
// topmost touch group that has one there; null when none does.
eng::Widget* widgetAt(const eng::Node* scene, eng::Vec2 world);

// Whether a finger on the centre of `target` reaches it, and not a panel or pop-up lying over it.
// A target that is no widget (a menu item) is taken as reached: menus swallow their own touches.
bool reaches(const eng::Node* scene, const eng::Node* target);

// What a label, a number or a button's caption shows; empty for anything else.
std::string text(const eng::Node* n);

// Changes with anything a touch handler can change on the screen before the next frame: nodes
// added or removed, shown or hidden, moved, faded, relabelled, enabled, given an action.
uint64_t digest(const eng::Node* root);

}  // namespace BotSight
