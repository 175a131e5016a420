// A launched game in which tests build the research centre, open its screens and drive them by touch.
#pragma once

#include "ScreenFixture.h"

#include "bridge/GameServiceHost.h"
#include "center/SceneCenter.h"

#include <string>
#include <vector>

class PopupLayer;

// The host as a test plays it: it records every call (method and text) and answers whether the
// player is signed in; whatever else the host would answer, the test posts itself.
class RecordingHost final : public GameServiceHost {
public:
    bool callStatic(const HostCall& call, bool* returned) override;
    int count(const std::string& method) const;
    bool signedIn = false;
    std::vector<HostCall> calls;
};

class CenterTest : public ScreenTest {
protected:
    CenterTest();
    ~CenterTest() override;

    // Builds the centre as a change of scene does (the screen before goes first) and enters it.
    SceneCenter* enterCenter();
    // Touches the hub's area (or the star bar, for the shop) that opens screen `index`.
    PopupLayer* open(int index);
    // The open screen's close button, touched.
    void closeScreen();
    // Whether a label anywhere below root shows this text.
    static bool showsText(const eng::Node* root, const std::string& text);
    // ... or string n of the string table.
    static bool shows(const eng::Node* root, int n);

    RecordingHost host;
    SceneCenter* center = nullptr;
};
