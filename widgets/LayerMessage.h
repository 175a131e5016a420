// LayerMessage: short texts shown as pop-ups that go by themselves after 2 s or at a touch.
#pragma once

#include "engine/Scene.h"
#include "engine/Event.h"

#include <string>

namespace eng {
class Ref;
}

class GlobalString;

// Each message is a group of its own, so several can be up at once, the newest on top, and each
// goes by its own timer or touch.
class LayerMessage : public eng::Layer {
public:
    // Seconds a message stays up unless touched.
    static constexpr float kShowSeconds = 2;
    // Tags inside one message group.
    static constexpr int kShade = 1;
    static constexpr int kBox = 2;
    static constexpr int kBoxPicture = 1;
    static constexpr int kText = 2;

    static eng::RefPtr<LayerMessage> create();

    void showMessage(const std::string& text);
    // String-table entry n.
    void showMessageByID(int n);

private:
    LayerMessage();
    // The shade's handler: any touch event on it takes its message away at once.
    static void clickLayout(eng::Ref* sender, eng::TouchEventType type);

    GlobalString* strings_;
};
