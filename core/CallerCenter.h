// CallerCenter: the only way the research centre's screens reach back into the centre that owns them.
#pragma once

// Screens keep a plain pointer to this, handed over by their setParentNode: the centre outlives
// every screen it holds. The slot order is part of the contract; add new operations at the end.
class CallerCenter {
public:
    CallerCenter() = default;
    CallerCenter(const CallerCenter&) = delete;
    CallerCenter& operator=(const CallerCenter&) = delete;
    virtual ~CallerCenter() = default;

    // The coin and star numbers of the centre's bar, from the player record.
    virtual void refreshCoin() = 0;
    virtual void refreshStar() = 0;
};
