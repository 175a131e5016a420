// CubeNotice: what the player is told of a treasure cube's prize: the message, the number it changed redrawn and the history entry.
#pragma once

#include "player/MiningRules.h"

#include <functional>
#include <string>

class CallerGame;

// The drill panel's cube and the hero's pay by one rule and tell of it in one way; where the
// message shows and the texts of the history are each cube's own.
class CubeNotice {
public:
    // The history's strings for a find, for coins and for stars, each formatted with the amount.
    struct Texts {
        int find;
        int coins;
        int stars;
    };

    // The message through `show`, then the scene's coin, star or stock numbers redrawn, then the
    // history entry. Saving is left to the caller.
    static void tell(const MiningRules::CubePrize& prize, const Texts& texts, CallerGame* scene,
                     const std::function<void(const std::string&)>& show);
};
