// SceneProg: stand-in for the opening story's screen, so the settings' story button has somewhere to go.
#include "scenes/SceneProg.h"

eng::RefPtr<SceneProg> SceneProg::create() { return eng::RefPtr<SceneProg>(new SceneProg()); }

eng::RefPtr<eng::Scene> SceneProg::scene() {
    auto s = eng::Scene::create();
    s->addChild(create());
    return s;
}
