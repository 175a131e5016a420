// How deep the drill has gone on one planet.
#pragma once

#include "engine/Ref.h"

#include <cstdint>

class MyPlanet : public eng::Ref {
public:
    MyPlanet() = default;
    explicit MyPlanet(int64_t meter) : meter(meter) {}
    ~MyPlanet() override;

    int64_t meter = 0;
};
