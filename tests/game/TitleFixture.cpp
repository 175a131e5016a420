// A launched game in which tests build and drive the title, the prologue and the ending, with a stand-in map.
#include "TitleFixture.h"

#include "scenes/SceneTitle.h"
#include "widgets/LayerExit.h"

#include <chrono>
#include <thread>

TitleTest::TitleTest() {
    navigator.standIn(TestNavigator::kMap, [this] { ++toMap; });
    SceneTitle::noticeAddress.clear();
}

TitleTest::~TitleTest() {
    SceneTitle::noticeAddress.clear();
}

bool TitleTest::waitReady(SceneTitle* title) {
    // Checks before each step, so a title already ready costs no frame; 600 frames are 10 s of
    // game time.
    for (int i = 0; i < 600; ++i) {
        if (title->isTitleReady() && title->isNoticeDone()) return true;
        director.stepFrame();
    }
    return false;
}

bool TitleTest::pumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 2000; ++i) {
        if (done()) return true;
        director.stepFrame();
        // Real time passes here for work that frames alone don't advance.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

void TitleTest::back() {
    director.keyPressed(eng::KeyCode::Back);
    director.keyReleased(eng::KeyCode::Back);
}
