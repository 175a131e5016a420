// Persisted first-run flags (settings keys "FIRST" and "HOLD"), loaded at launch.
#include "core/UtilImage.h"

#include "engine/Director.h"
#include "engine/SettingsStore.h"

int isFirst = 0;
int isFirstHold = 0;

void UtilImage::loadFirst() { isFirst = eng::Director::get().getSettings().getIntegerForKey("FIRST", 0); }

bool UtilImage::saveFirst() { return eng::Director::get().getSettings().setIntegerForKey("FIRST", isFirst); }

void UtilImage::loadFirstHold() { isFirstHold = eng::Director::get().getSettings().getIntegerForKey("HOLD", 0); }

bool UtilImage::saveFirstHold() { return eng::Director::get().getSettings().setIntegerForKey("HOLD", isFirstHold); }
