// Navigator: the ways from one full screen to the next, as the application takes them.
#include "core/Navigator.h"

#include "engine/Director.h"

namespace {

class EndTheRun final : public Navigator {
public:
    void toTitle() override { end(); }
    void toStory() override { end(); }
    void toMap() override { end(); }
    void toGame() override { end(); }
    void toCenter() override { end(); }
    void toEnding() override { end(); }

private:
    static void end() { eng::Director::get().end(); }
};

Navigator* gNavigator = nullptr;

}  // namespace

void Navigator::install(Navigator* navigator) { gNavigator = navigator; }

Navigator& Navigator::get() {
    static EndTheRun none;
    return gNavigator ? *gNavigator : none;
}
