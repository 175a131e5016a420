// One entry of the history log: a notable moment with its time, kind and amount.
#pragma once

#include "engine/Ref.h"

#include <cstdint>
#include <string>

class History : public eng::Ref {
public:
    // Already formatted by the caller; never holds ';' or a line break, which the file uses.
    std::string text;
    // Local time when the entry was added, "%m/%d %H:%M".
    std::string dateTime;
    // Picks the history screen's icon and number style.
    int kind = 0;
    // The amount shown with the entry, 0 when none.
    int64_t value = 0;
};
