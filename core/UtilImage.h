// Persisted first-run flags (settings keys "FIRST" and "HOLD"), loaded at launch.
#pragma once

// 1 once the player save has been created from its starting file.
extern int isFirst;
// 1 once the owned-level save has been created from its starting file.
extern int isFirstHold;

// Only the first-run flags live here so far; the remaining settings of this class (sound,
// tutorial and backup keys) belong with the sound and widget code.
class UtilImage {
public:
    static void loadFirst();
    // False when the settings store could not keep the value.
    static bool saveFirst();
    static void loadFirstHold();
    static bool saveFirstHold();
};
