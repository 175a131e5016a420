// The screens at the end of the test navigator's ways, as far as the program's layers reach.
#include "ScreenFixture.h"

// The build says which layers the program links (tests/CMakeLists.txt).
#if BEDROCKLY_TESTS_REACH_APP
#include "app/SceneNavigator.h"
#elif BEDROCKLY_TESTS_REACH_SCENES
#include "center/SceneCenter.h"
#include "core/ChangeScene.h"
#include "game/SceneGame.h"
#include "scenes/SceneEnd.h"
#include "scenes/SceneMap.h"
#include "scenes/SceneProg.h"
#include "scenes/SceneTitle.h"
#endif

void TestNavigator::takeForReal(Way way) {
#if BEDROCKLY_TESTS_REACH_APP
    static SceneNavigator app;
    const std::array<void (SceneNavigator::*)(), kWays> ways{&SceneNavigator::toTitle,  &SceneNavigator::toStory,
                                                             &SceneNavigator::toMap,    &SceneNavigator::toGame,
                                                             &SceneNavigator::toCenter, &SceneNavigator::toEnding};
    (app.*ways[way])();
#elif BEDROCKLY_TESTS_REACH_SCENES
    // Every screen is here, so each way leads where the application's would, through the
    // in-between screen.
    const std::array<void (*)(), kWays> ways{&ChangeScene<SceneTitle>::request,  &ChangeScene<SceneProg>::request,
                                             &ChangeScene<SceneMap>::request,    &ChangeScene<SceneGame>::request,
                                             &ChangeScene<SceneCenter>::request, &ChangeScene<SceneEnd>::request};
    ways[way]();
#else
    (void)way;
#endif
}
