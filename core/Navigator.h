// Navigator: the ways from one full screen to the next, as the application takes them.
#pragma once

// A screen cannot name the screens it leads to without the folders running in a circle (the map
// opens the mining screen, whose take-off leads back to the map), so every change of screen asks
// the navigator the application installed, as it installs the host for the bridge. Each way takes
// effect at the next frame, through the in-between screen; the screen that asks stays whole until
// then. What a change plays or stops (the music) is the asking screen's to do.
class Navigator {
public:
    Navigator() = default;
    Navigator(const Navigator&) = delete;
    Navigator& operator=(const Navigator&) = delete;
    virtual ~Navigator() = default;

    virtual void toTitle() = 0;
    // The prologue.
    virtual void toStory() = 0;
    virtual void toMap() = 0;
    // The mining screen of the record's planet.
    virtual void toGame() = 0;
    virtual void toCenter() = 0;
    virtual void toEnding() = 0;

    // Not owned; null removes it. It must outlive its use.
    static void install(Navigator* navigator);
    // The one installed. With none, every way ends the run: there is nowhere else to go, and
    // staying on a screen whose way out was taken would leave the player stuck.
    static Navigator& get();
};
