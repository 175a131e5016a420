// GameSave: the player's whole progress saved at once, as going away and quitting save it: the record, the owned levels, the history.
#pragma once

// The three parts of a whole save. Asked for, a part that is false is left alone (a record that
// never loaded must not be written over the stored one); returned, a part that is true was asked
// for and not stored.
struct SaveParts {
    bool record = true;
    bool levels = true;
    bool history = true;

    bool any() const { return record || levels || history; }
};

class GameSave {
public:
    // Saves the parts asked for in the order a launch reads them back: the record first (its store
    // commit takes the owned levels too when they changed, so both land together), then the owned
    // levels, then the history. Each is tried even when one before it failed: what can be kept, is;
    // a part that failed stays in memory for the next save. Returns the parts that were not stored.
    static SaveParts saveAll(SaveParts asked = {});
};
