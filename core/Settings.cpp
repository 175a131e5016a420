// The persisted settings, tutorial and first-run flags and the reward clock.
#include "core/Settings.h"

#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"

int isFirst = 0;
int isFirstHold = 0;

int gSound = 1;
int gBGM = 1;
int gVib = 1;
int gPROG = 1;
int gINI = 1;
int gSAKQUB = 1;
int gSAKCOIN = 1;
int gSAKPOP = 1;
int gTutoMap = 1;
int gTutoPalnet = 1;
int gTutoDrill = 1;
int gTutoRes = 1;
int gTutoShake = 1;
int gTutoHelp = 1;
int gTutoEnd = 1;

int64_t CTIME = 0;
int TIME_24 = 3600;
bool ISGONJI = false;
std::string GONJITXT;
bool ISADVIEW = true;
int ADSTAR = 10;

namespace {

// One list for both directions, so a switch can never be loaded and forgotten by the save.
const UtilImage::Switch kConf[] = {
    {"SOUND", &gSound},      {"BGM", &gBGM},           {"VIB", &gVib},           {"PROG", &gPROG},
    {"INI", &gINI},          {"SKQUB", &gSAKQUB},      {"SKCOIN", &gSAKCOIN},    {"SKPOP", &gSAKPOP},
    {"T_MAP", &gTutoMap},    {"T_PLANET", &gTutoPalnet}, {"T_DRILL", &gTutoDrill}, {"T_RES", &gTutoRes},
    {"T_SHAKE", &gTutoShake}, {"T_HELP", &gTutoHelp},  {"T_END", &gTutoEnd},
};

eng::SettingsStore& store() { return eng::Director::get().getSettings(); }

// Until the switches are read, what they hold are the defaults, not the player's choices.
bool confLoaded = false;

}  // namespace

void UtilImage::loadConf() {
    for (const Switch& entry : kConf) *entry.value = store().getIntegerForKey(entry.key, 1);
    confLoaded = true;
}

bool UtilImage::isConfLoaded() { return confLoaded; }

std::span<const UtilImage::Switch> UtilImage::switches() { return kConf; }

void UtilImage::resetConf() {
    for (const Switch& entry : kConf) *entry.value = 1;
    confLoaded = false;
}

bool UtilImage::saveConf() {
    if (!confLoaded) {
        // Writing the defaults now would put them over the choices the player made last time.
        eng::logLine("SAVE CONF refused: the settings were never read in this run; the stored ones are kept");
        return false;
    }
    int failed = 0;
    const char* first = nullptr;
    for (const Switch& entry : kConf) {
        if (store().setIntegerForKey(entry.key, *entry.value)) continue;
        if (!first) first = entry.key;
        ++failed;
    }
    if (failed == 0) return true;
    eng::logLine("SAVE CONF failed: the settings store did not keep %d of 15 settings (first %s); they stay as set "
                 "until the next save",
                 failed, first);
    return false;
}

void UtilImage::loadFirst() { isFirst = store().getIntegerForKey("FIRST", 0); }

void UtilImage::loadFirstHold() { isFirstHold = store().getIntegerForKey("HOLD", 0); }

bool UtilImage::isRewardClock(int64_t seconds) { return seconds >= -kRewardClockLimit && seconds <= kRewardClockLimit; }

void UtilImage::loadCTIME() {
    CTIME = store().getInt64ForKey("CTIME", 0);
    if (!isRewardClock(CTIME)) {
        // Taken as damaged, as a record failing its check is: the free-star wait would overflow.
        eng::logLine("CTIME: the stored reward clock %lld is not a time; it starts again as never set",
                     static_cast<long long>(CTIME));
        CTIME = 0;
    }
    if (CTIME != 0) return;
    CTIME = getSecondNow() - TIME_24;
    // Not stored, the next launch sets it again from its own now, which offers the reward just the same.
    saveCTIME();
}

bool UtilImage::saveCTIME() {
    if (store().setInt64ForKey("CTIME", CTIME)) return true;
    eng::logLine("CTIME: the settings store did not keep the reward clock %lld; it stays in memory for this run",
                 static_cast<long long>(CTIME));
    return false;
}

int64_t UtilImage::getSecondNow() { return eng::Director::get().getClock().wallSeconds(); }
