// ScrollBar: the scroll indicator beside a scrolling list, kept in step with the list's offset.
#pragma once

#include "engine/ui/Scale9Sprite.h"
#include "engine/Scene.h"
#include "engine/ui/ScrollView.h"

#include <string>

class ScrollBar : public eng::Layer {
public:
    // Null when the view has no parent yet: the bar lives beside the view, in its parent.
    static ScrollBar* creatScrollbar(eng::ScrollView* view, float offset, const std::string& background,
                                     const std::string& thumb);

    // The owner calls this on every scroll event of the view.
    void setBarRefresh();
    void setBarRefreshV();
    void setBarRefreshH();

    eng::Scale9Sprite* getBar() const { return bar_.get(); }
    eng::Scale9Sprite* getThumb() const { return thumb_.get(); }

private:
    ScrollBar() = default;
    // The view belongs to the same parent as the bar; the bar never outlives that parent's screen.
    eng::ScrollView* view_ = nullptr;
    float offset_ = 0;
    eng::RefPtr<eng::Scale9Sprite> bar_;
    eng::RefPtr<eng::Scale9Sprite> thumb_;
};
