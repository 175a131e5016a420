// ScrollBar: the scroll indicator beside a scrolling list, kept in step with the list's offset.
#include "core/ScrollBar.h"

#include <algorithm>

using namespace eng;

// Places a thumb beside a scroll view, with a background bar behind it for vertical lists, and
// fits the thumb to the view's inner container. creatScrollbar builds the sprites once, then runs
// the first refresh, which gives the thumb its length and its place along the axis. Each later
// setBarRefresh picks the axis again and works everything out from the view's current geometry, so
// no scroll position is stored here. Any direction other than Horizontal counts as vertical.
ScrollBar* ScrollBar::creatScrollbar(ScrollView* view, float offset, const std::string& background, const std::string& thumb) {
    if (!view || !view->getParent()) return nullptr;
    RefPtr<ScrollBar> bar(new ScrollBar());
    bar->view_ = view;
    bar->offset_ = offset;
    const Rect box = view->getBoundingBox();
    const bool vertical = view->getDirection() != ScrollDirection::Horizontal;
    if (vertical) {
        bar->bar_ = Scale9Sprite::create(background);
        bar->bar_->setAnchorPoint({1, 0.5f});
        bar->bar_->setPreferredSize({bar->bar_->getOriginalSize().width, box.size.height});
        bar->bar_->setPosition(box.maxX() + offset, box.minY() + box.size.height / 2);
        bar->addChild(bar->bar_);
        bar->thumb_ = Scale9Sprite::create(thumb);
        bar->thumb_->setAnchorPoint({1, 0.5f});
        bar->thumb_->setPosition(box.maxX() + offset, box.minY() + box.size.height / 2);
    } else {
        // A horizontal list gets a thumb alone: bar_ stays unset, so getBar() gives null.
        bar->thumb_ = Scale9Sprite::create(thumb);
        bar->thumb_->setAnchorPoint({0.5f, 0});
        bar->thumb_->setPosition(box.minX() + box.size.width / 2, box.minY() + offset);
    }
    bar->addChild(bar->thumb_, 1);
    view->getParent()->addChild(bar);
    bar->setBarRefresh();
    return bar.get(); // the view's parent holds it
}

void ScrollBar::setBarRefresh() {
    if (!view_) return;
    if (view_->getDirection() == ScrollDirection::Horizontal) setBarRefreshH();
    else setBarRefreshV();
}

void ScrollBar::setBarRefreshV() {
    const Rect box = view_->getBoundingBox();
    const float viewH = box.size.height;
    const float contentH = view_->getInnerContainerSize().height;
    const float thumb = contentH > 0 ? viewH * std::min(1.0f, viewH / contentH) : viewH;
    // A list no taller than its view cannot scroll; its thumb fills the bar, at the top.
    float p = 100;
    // The inner y runs from viewH - contentH at the top of the list to 0 at its end. View 400,
    // content 1600: the thumb is 100 high, y = -300 gives p = 25 and a centre 125 above the view's
    // lower edge.
    if (viewH != contentH) p = std::clamp(view_->getInnerContainerPosition().y * 100 / (viewH - contentH), 0.0f, 100.0f);
    thumb_->setPreferredSize({thumb_->getOriginalSize().width, thumb});
    thumb_->setPositionY(box.minY() + thumb / 2 + (viewH - thumb) * p / 100);
}

void ScrollBar::setBarRefreshH() {
    const Rect box = view_->getBoundingBox();
    const float viewW = box.size.width;
    const float contentW = view_->getInnerContainerSize().width;
    const float thumb = contentW > 0 ? viewW * std::min(1.0f, viewW / contentW) : viewW;
    float f = 0;
    // Here 0 is the left end. View 300, content 900, x = -150: f = 0.25, the thumb is 100 wide and
    // its centre lies 100 from the left edge.
    if (viewW != contentW) f = std::clamp(view_->getInnerContainerPosition().x / (viewW - contentW), 0.0f, 1.0f);
    thumb_->setPreferredSize({thumb, thumb_->getOriginalSize().height});
    thumb_->setPositionX(box.minX() + thumb / 2 + (viewW - thumb) * f);
}
