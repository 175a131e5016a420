// A launched game in which tests build the research centre, open its screens and drive them by touch.
#include "CenterFixture.h"

#include "bridge/JniHelpers.h"
#include "center/LayerCenterUI.h"
#include "core/PopupLayer.h"
#include "core/Singleton.h"
#include "data/GlobalString.h"
#include "widgets/LayerExit.h"
#include "widgets/LayerUI.h"

#include "engine/Armature.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"

#include <algorithm>

// Drives the research centre by touch and answers the game's calls to its host from memory. A
// sign-in question gets the test's own setting and is not recorded, so counts cover only the other
// calls, which are kept and reported as done. The fixture's constructor installs this host and its
// destructor takes it out. Opening and closing work through `center`, so the scene has to be
// entered first; with no centre they touch nothing.
bool RecordingHost::callStatic(const HostCall& call, bool* returned) {
    if (call.method == "isSignedIn") {
        if (returned) *returned = signedIn;
        return true;
    }
    calls.push_back(call);
    if (returned) *returned = true;
    return true;
}

int RecordingHost::count(const std::string& method) const {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const HostCall& c) { return c.method == method; }));
}

CenterTest::CenterTest() {
    JniHelpers::setHost(&host);
    EXPECT_TRUE(director.getArmatureDataManager().addArmatureFileInfo("ui2.ExportJson"));
}

CenterTest::~CenterTest() {
    // JniHelpers was given a plain pointer to a member of this fixture, so it is cleared before
    // that member is destroyed.
    JniHelpers::setHost(nullptr);
    ISEXIT = false;
}

SceneCenter* CenterTest::enterCenter() { return enterScene<SceneCenter>(&center); }

PopupLayer* CenterTest::open(int index) {
    if (!center) return nullptr;
    if (index == SceneCenter::kShop) {
        tap(center->getLayerUI()->getStarArea());
    } else {
        auto* hub = dynamic_cast<LayerCenterUI*>(center->getChildByTag(SceneCenter::kHubTag));
        if (!hub) return nullptr;
        tap(hub->getArea(index));
    }
    return center->getScreen(index);
}

void CenterTest::closeScreen() {
    PopupLayer* screen = center ? center->getScreen(center->getOpenIndex()) : nullptr;
    if (screen) tap(screen->getCloseButton());
}

bool CenterTest::showsText(const eng::Node* root, const std::string& text) {
    if (!root) return false;
    for (const auto& child : root->getChildren()) {
        // Only an exact match counts, and visibility is not asked, so a hidden label is found too;
        // root's own text is left out.
        if (const auto* label = dynamic_cast<const eng::Text*>(child.get()); label && label->getString() == text) return true;
        if (showsText(child.get(), text)) return true;
    }
    return false;
}

bool CenterTest::shows(const eng::Node* root, int n) {
    return showsText(root, Singleton<GlobalString>::instance()->getString(n));
}
