// Ref: intrusive reference counting shared by every engine object that the scene graph can hold.
#include "engine/Ref.h"

namespace eng {

void Ref::release() {
    if (--refs_ == 0) delete this;
}

} // namespace eng
