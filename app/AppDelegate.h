// The application object: what the engine calls at launch, on going to the background and on return.
#pragma once

#include "player/GameSave.h"

#include <functional>
#include <string>

// The launch steps and saves that belong to the player record, the owned-level save and the
// history log, and the host's frame loop, are reached through these slots so that the code that
// owns them can be plugged in without this class knowing it. An empty slot is skipped.
struct AppHooks {
    // Called as each launch step (1-14) begins; for tests and tools that watch the order.
    std::function<void(int step)> onStep;
    // Step 7 (needs the quest count), step 10 after the level tables, step 13. Returning false,
    // with a message, stops the launch.
    std::function<bool(std::string* error)> readPlayerRecord;
    std::function<bool(std::string* error)> readOwnedLevels;
    // Step 11, once the lab table is read (the resource and level tables are already): the player
    // record's levels and counts can only be judged against the tables now.
    std::function<bool(std::string* error)> recheckPlayerRecord;
    std::function<bool(std::string* error)> readHistory;
    // Step 14: the title scene.
    std::function<void()> runFirstScene;
    // Saves the parts it is given (those the launch read) and returns those that were not stored.
    std::function<SaveParts(SaveParts read)> saveGame;
    std::function<void()> stopFrameLoop;
    std::function<void()> startFrameLoop;
};

class AppDelegate {
public:
    AppDelegate() = default;
    // Runs the same saves as going to the background, unless exit() ran them already.
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // The desktop runner's --lang; empty means the locale decides.
    void setLanguageOption(const std::string& lang) { languageOption_ = lang; }
    void setHooks(AppHooks hooks) { hooks_ = std::move(hooks); }

    // Fixes the drawing surface, picks the language, loads the first-run flags and reads every
    // table and save in the launch order, then runs the first scene. False, with a message naming
    // the file, when a table is missing or not whole: the game cannot run on part of its content.
    bool launch(std::string* error = nullptr);
    // Stops the frame loop, saves the player record, the owned-level save and the history log in
    // that order, and stops the music.
    void enterBackground();
    // Restarts the frame loop; the music stays off until a scene starts it.
    void enterForeground();
    // The saves of the application's end, run once by the host before it goes: false, with the
    // names of what was not stored in `failed`, when the player record or the owned levels were
    // not stored, so the host can say so and end with a failure status instead of losing the run
    // in silence. The history is no progress: a history that was not written leaves the result
    // true and sets `historyFailed`, for the host to say so without calling the run lost.
    bool exit(std::string* failed = nullptr, bool* historyFailed = nullptr);

    bool isLaunched() const { return launched_; }
    bool isFrameLoopStopped() const { return frameLoopStopped_; }

private:
    bool stop(const std::string& why, std::string* error);
    void step(int number);
    // Only what was read is saved: writing a record that never loaded would replace the stored one
    // with an empty one. False, with what failed, when the record or the owned levels did.
    bool saveAll(std::string* failed = nullptr, bool* historyFailed = nullptr);

    std::string languageOption_;
    AppHooks hooks_;
    bool launched_ = false;
    bool frameLoopStopped_ = false;
    bool playerRecordRead_ = false;
    bool ownedLevelsRead_ = false;
    bool historyRead_ = false;
    bool exited_ = false;
};
