// The persisted settings, tutorial and first-run flags and the reward clock.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// 1 once the player save has been created from its starting file.
extern int isFirst;
// 1 once the owned-level save has been created from its starting file.
extern int isFirstHold;

// The 15 switches loaded and saved together; each starts at 1 until loadConf() runs.
extern int gSound;       // "SOUND": effects on
extern int gBGM;         // "BGM": background music on
extern int gVib;         // "VIB": vibration (and, in the mining scene, shake detection) on
extern int gPROG;        // "PROG": kept and saved only
extern int gINI;         // "INI": 1 until the prologue has been shown
extern int gSAKQUB;      // "SKQUB": a shake acts on the cube event
extern int gSAKCOIN;     // "SKCOIN": a shake sells the unlocked minerals
extern int gSAKPOP;      // "SKPOP": a shake acts on the other events
extern int gTutoMap;     // "T_MAP" .. "T_END": tutorial cards still to be shown
extern int gTutoPalnet;  // "T_PLANET"
extern int gTutoDrill;   // "T_DRILL"
extern int gTutoRes;     // "T_RES"
extern int gTutoShake;   // "T_SHAKE"
extern int gTutoHelp;    // "T_HELP"
extern int gTutoEnd;     // "T_END"

// Seconds since 1970 of the last video reward ("CTIME"). 64 bits, so the clock does not run out in
// 2038; the stored text is the same number either way, so a setting written as 32 bits still reads.
extern int64_t CTIME;
// Seconds between two video rewards; the title's notice may change it for the run.
extern int TIME_24;
// The rest of what the title's notice may set for the run: a notice waiting to be shown on the
// map and its text, whether the free-star video may be offered, and the stars one video pays.
extern bool ISGONJI;
extern std::string GONJITXT;
extern bool ISADVIEW;
extern int ADSTAR;

// The settings keep the owner every screen already calls them by; the widget factory, which shares
// the name, is in core/UtilImage.h.
namespace UtilImage {

// Missing keys read as 1. Run at launch, before any screen is built.
void loadConf();
bool isConfLoaded();
// Writes all 15 even when one fails; false (and one log line) unless every one was kept.
// Refused, with one log line, while the switches were never read in this run.
bool saveConf();
// Back to the state before launch: every switch 1, none read (tests and tools).
void resetConf();
// The 15 switches with their keys, in the order they are saved.
struct Switch {
    const char* key;
    int* value;
};
std::span<const Switch> switches();

// The first-run flags; the save slots of the two records store them (core/SaveSlot.h).
void loadFirst();
void loadFirstHold();

// A clock that was never set becomes "one wait ago", so the first reward is offered at once;
// so does a stored one that is not a reward clock (logged).
void loadCTIME();
// Whether a value can be the reward clock: within 2^62 seconds of 1970 either way, far past
// any real clock and far enough from the ends of 64 bits that now - CTIME cannot overflow
// for any now within the same range.
bool isRewardClock(int64_t seconds);
inline constexpr int64_t kRewardClockLimit = int64_t{1} << 62;
// False, with one log line, when the store did not keep it.
bool saveCTIME();
// Seconds since 1970 from the director's clock.
int64_t getSecondNow();

}  // namespace UtilImage
