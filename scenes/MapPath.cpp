// MapPath: the one road the title and the prologue take to the planet map.
#include "scenes/MapPath.h"

#include "engine/Director.h"

#if __has_include("scenes/SceneMap.h")
#include "core/ChangeScene.h"
#include "scenes/SceneMap.h"
std::function<void()> MapPath::open = [] { ChangeScene<SceneMap>::request(); };
#else
std::function<void()> MapPath::open = [] { eng::Director::get().end(); };
#endif
