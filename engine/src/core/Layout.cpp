// Layout: a rectangular widget container with an optional background colour and clipping.
#include "engine/ui/Layout.h"

namespace eng {

RefPtr<Layout> Layout::create() { return RefPtr<Layout>(new Layout()); }

Layout::Layout() = default;

} // namespace eng
