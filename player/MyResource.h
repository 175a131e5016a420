// One mineral's stock on one planet, and whether the player keeps it out of sales.
#pragma once

#include "engine/Ref.h"

#include <cstdint>

class MyResource : public eng::Ref {
public:
    MyResource() = default;
    MyResource(int64_t qt, int locked) : qt(qt), locked(locked) {}
    ~MyResource() override;

    int64_t qt = 0;
    // 1 while the factory panel holds this mineral back: a sale leaves its stock alone.
    int locked = 0;
};
