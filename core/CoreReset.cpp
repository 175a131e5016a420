// Puts the core layer's singletons and process-wide globals back to their first-use state.
#include "core/CoreReset.h"

#include "core/Navigator.h"
#include "core/SaveSet.h"
#include "core/Settings.h"
#include "core/Singleton.h"
#include "core/Static.h"

void resetCoreState() {
    Singleton<Static>::destroyInstance();
    Singleton<SaveSet>::destroyInstance();
    isFirst = 0;
    isFirstHold = 0;
    UtilImage::resetConf();
    CTIME = 0;
    TIME_24 = 3600;
    ISGONJI = false;
    GONJITXT.clear();
    ISADVIEW = true;
    ADSTAR = 10;
    Navigator::install(nullptr);
}
