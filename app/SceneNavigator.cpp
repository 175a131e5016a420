// SceneNavigator: the ways between the game's six screens, each through the in-between screen that builds the next one only once the last is gone.
#include "app/SceneNavigator.h"

#include "center/SceneCenter.h"
#include "core/ChangeScene.h"
#include "game/SceneGame.h"
#include "scenes/SceneEnd.h"
#include "scenes/SceneMap.h"
#include "scenes/SceneProg.h"
#include "scenes/SceneTitle.h"

void SceneNavigator::toTitle() { ChangeScene<SceneTitle>::request(); }

void SceneNavigator::toStory() { ChangeScene<SceneProg>::request(); }

void SceneNavigator::toMap() { ChangeScene<SceneMap>::request(); }

void SceneNavigator::toGame() { ChangeScene<SceneGame>::request(); }

void SceneNavigator::toCenter() { ChangeScene<SceneCenter>::request(); }

void SceneNavigator::toEnding() { ChangeScene<SceneEnd>::request(); }
