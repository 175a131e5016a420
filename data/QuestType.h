// The kinds of quest condition, as column 1 of the quest table numbers them.
#pragma once

struct QuestType {
    enum Type {
        DrillLevel = 0,
        PowerLevel = 1,
        EngineLevel = 2,
        FactoryLevel = 3,
        CargoLevel = 4,
        HaveCoin = 5,
        HaveResource = 6,
        Depth = 7,
        BreakdownEnd = 8,
        SpaceshipDown = 9,
        HeroTap = 10,
        WeatherTap = 11,
    };
};
