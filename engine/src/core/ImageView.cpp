// ImageView: a widget showing one picture, optionally stretched as a nine-slice.
#include "engine/ui/ImageView.h"

namespace eng {

RefPtr<ImageView> ImageView::create() { return RefPtr<ImageView>(new ImageView()); }

RefPtr<ImageView> ImageView::create(const std::string& picture, bool fromSheet) {
    RefPtr<ImageView> v(new ImageView());
    v->loadTexture(picture, fromSheet);
    return v;
}

ImageView::ImageView() = default;

void ImageView::loadTexture(const std::string& picture, bool fromSheet) {
    picture_ = picture;
    fromSheet_ = fromSheet;
    // A nine-slice keeps the size the layout gave it; only a plain picture takes its own.
    if (!scale9_ && !picture.empty()) setContentSize(pictureSize(picture, fromSheet));
}

void ImageView::setScale9Enabled(bool e) {
    if (e == scale9_) return;
    scale9_ = e;
    if (!scale9_ && !picture_.empty()) setContentSize(pictureSize(picture_, fromSheet_));
}

} // namespace eng
