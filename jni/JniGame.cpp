// JniGame: the game as a Java host runs it: started, driven frame by frame, stopped.
#include "jni/JniGame.h"

#include "jni/JniHost.h"

#include "app/AppDelegate.h"
#include "app/PlayerHooks.h"
#include "app/SceneNavigator.h"
#include "app/ScriptRunner.h"
#include "bridge/HostAnswers.h"
#include "bridge/JniHelpers.h"
#include "center/SceneCenter.h"
#include "config/HostConfig.h"
#include "core/ArtSheets.h"
#include "player/StateDump.h"
#include "scenes/SceneMap.h"
#include "scenes/SceneTitle.h"

#include "engine/Armature.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/SettingsStore.h"

#include <jni.h>

#include <memory>
#include <mutex>
#include <thread>

namespace {

// In the order the runner builds them, so they go in the reverse: the application's saves first,
// the director last.
struct Game {
    eng::Director director;
    eng::FileUtils files;
    eng::SqliteSettingsStore settings;
    JniHost host;
    SceneNavigator navigator;
    AppDelegate app;
    // Set and cleared by the frame loop hooks. It holds back only the director's loop: host
    // answers are still delivered and the script still counts its frames.
    bool frameLoopStopped = false;
    // Taken as the Game is built, so it names the thread that called start; run refuses any other.
    std::thread::id mainThread = std::this_thread::get_id();
};

// Non-null from just before launch until stop or a failed launch, and what start, run and stop go
// by to tell whether a game exists.
std::unique_ptr<Game> gGame;

// What the game is doing now. The host may call any native from any thread, and from inside its
// own call-backs while the frames run; every native first claims the phase it needs here, so a
// stop can never free the game under a frame, a launch or another stop.
enum class Phase { None, Starting, Idle, Running, Stopping };
std::mutex gPhaseMutex;
Phase gPhase = Phase::None;

const char* busyReason(Phase phase) {
    switch (phase) {
    case Phase::Starting: return "the game is starting";
    case Phase::Running: return "a run is in progress (nativeRun has not returned)";
    case Phase::Stopping: return "the game is stopping";
    case Phase::None:
    case Phase::Idle: break;
    }
    return "";
}

void setPhase(Phase phase) {
    std::lock_guard<std::mutex> lock(gPhaseMutex);
    gPhase = phase;
}

void frame(Game& game, ScriptRunner& script) {
    // The host's answers first, while the scene graph is between frames.
    HostAnswers::deliverPending();
    // The step is the director's set interval, not measured time, so a script's frames advance
    // equally however fast they run.
    if (!game.frameLoopStopped) game.director.mainLoop(game.director.getAnimationInterval());
    script.afterFrame(game.director);
}

bool launch(const std::string& assetsDir, const std::string& dataDir, const std::string& firstScreen,
            std::string* error) {
    auto game = std::make_unique<Game>();
    game->files.setSearchPaths({assetsDir, assetsDir + "/anim"});
    game->files.setWritablePath(dataDir);
    game->director.setFileUtils(&game->files);
    if (!game->settings.open(game->files.getWritablePath() + "settings.db")) {
        *error = "cannot open the settings store in " + dataDir;
        return false;
    }
    game->director.setSettings(&game->settings);
    JniHelpers::setHost(&game->host);
    Navigator::install(&game->navigator);

    AppHooks hooks;
    hooks.runFirstScene = [assetsDir, firstScreen] {
        eng::Director& director = eng::Director::get();
        if (firstScreen == "title") {
            director.runWithScene(SceneTitle::scene());
            return;
        }
        ArtSheets::registerAnimations(assetsDir + "/anim");
        ArtSheets::loadAll();
        director.runWithScene(firstScreen == "map" ? SceneMap::scene() : SceneCenter::scene());
    };
    addPlayerHooks(hooks);
    addPlayerSaveHooks(hooks);
    Game* raw = game.get();
    hooks.stopFrameLoop = [raw] { raw->frameLoopStopped = true; };
    hooks.startFrameLoop = [raw] { raw->frameLoopStopped = false; };
    game->app.setHooks(std::move(hooks));
    gGame = std::move(game);
    // From here on the host's answers belong to this game; the launch's own calls may be answered
    // at once, and those wait for the first frame.
    HostAnswers::open();
    if (!gGame->app.launch(error)) {
        HostAnswers::close();
        JniHelpers::setHost(nullptr);
        Navigator::install(nullptr);
        gGame.reset();
        return false;
    }
    return true;
}

// Ends the run's phase however its loop is left.
struct RunPhase {
    ~RunPhase() { setPhase(Phase::Idle); }
};

}  // namespace

bool JniGame::start(const std::string& assetsDir, const std::string& dataDir, const std::string& firstScreen,
                    std::string* error) {
    if (firstScreen != "title" && firstScreen != "map" && firstScreen != "center") {
        *error = "no first screen \"" + firstScreen + "\" (title, map or center)";
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(gPhaseMutex);
        if (gPhase != Phase::None) {
            *error = gPhase == Phase::Idle ? "the game is running already" : busyReason(gPhase);
            return false;
        }
        gPhase = Phase::Starting;
    }
    if (!launch(assetsDir, dataDir, firstScreen, error)) {
        setPhase(Phase::None);
        return false;
    }
    setPhase(Phase::Idle);
    return true;
}

bool JniGame::run(const std::string& text, std::string* output, std::string* error) {
    {
        std::lock_guard<std::mutex> lock(gPhaseMutex);
        if (gPhase == Phase::None) {
            *error = "the game is not running";
            return false;
        }
        if (gPhase != Phase::Idle) {
            *error = busyReason(gPhase);
            return false;
        }
        if (std::this_thread::get_id() != gGame->mainThread) {
            *error = "the game runs only on the thread that started it";
            return false;
        }
        gPhase = Phase::Running;
    }
    RunPhase phase;
    ScriptRunner script;
    script.loadText(text);
    script.setOutput([output](const std::string& line) { *output += line; });
    script.setStateDump([] { return dumpStateJson(); });
    int64_t framesLeft = 0;
    for (;;) {
        if (framesLeft == 0) {
            switch (script.run(gGame->director, &framesLeft)) {
            case ScriptRunner::Status::Advance: break;
            case ScriptRunner::Status::Finished:
            case ScriptRunner::Status::Quit: return true;
            case ScriptRunner::Status::Error: *error = script.error(); return false;
            }
        }
        frame(*gGame, script);
        --framesLeft;
    }
}

bool JniGame::stop(bool* saved, std::string* error) {
    *saved = true;
    {
        std::lock_guard<std::mutex> lock(gPhaseMutex);
        if (gPhase == Phase::None) return true;
        if (gPhase != Phase::Idle) {
            *error = busyReason(gPhase);
            return false;
        }
        gPhase = Phase::Stopping;
    }
    // Answers from now on find no game; those still waiting go with it.
    HostAnswers::close();
    *saved = gGame->app.exit();
    JniHelpers::setHost(nullptr);
    Navigator::install(nullptr);
    gGame.reset();
    setPhase(Phase::None);
    return true;
}

bool JniGame::isRunning() {
    std::lock_guard<std::mutex> lock(gPhaseMutex);
    return gPhase != Phase::None;
}

// The natives of the game class through which the host drives the game.
namespace {

std::string text(JNIEnv* env, jstring string) {
    // A null string reads as empty, so a null first screen is turned down by start like an unknown
    // name.
    if (!string) return {};
    const char* chars = env->GetStringUTFChars(string, nullptr);
    if (!chars) {
        env->ExceptionClear();
        return {};
    }
    std::string copy = chars;
    env->ReleaseStringUTFChars(string, chars);
    return copy;
}

void throwState(JNIEnv* env, const std::string& why) {
    jclass cls = env->FindClass("java/lang/IllegalStateException");
    if (!cls) return;  // the lookup's own error is pending for the host instead
    // The exception is only pending until the native returns, so callers return straight after
    // this.
    env->ThrowNew(cls, why.c_str());
    env->DeleteLocalRef(cls);
}

}  // namespace

extern "C" {

// Throws IllegalStateException, with why, when the game cannot start.
JNIEXPORT void JNICALL BEDROCKLY_GAME_NATIVE(nativeStart)(JNIEnv* env, jclass, jstring assetsDir, jstring dataDir,
                                                         jstring firstScreen) {
    std::string error;
    if (!JniGame::start(text(env, assetsDir), text(env, dataDir), text(env, firstScreen), &error)) throwState(env, error);
}

// What the script's dumps print; throws IllegalStateException, naming the line, when it fails.
JNIEXPORT jstring JNICALL BEDROCKLY_GAME_NATIVE(nativeRun)(JNIEnv* env, jclass, jstring script) {
    std::string output, error;
    if (!JniGame::run(text(env, script), &output, &error)) {
        throwState(env, error);
        return nullptr;
    }
    jstring result = env->NewStringUTF(output.c_str());
    // The host then gets null with no exception, unlike a failed script, which leaves one pending.
    if (!result) env->ExceptionClear();
    return result;
}

// False when a save of the application's end failed. Throws IllegalStateException, with why, while
// the game is starting, running a script or stopping: stop it once nativeRun has returned.
JNIEXPORT jboolean JNICALL BEDROCKLY_GAME_NATIVE(nativeStop)(JNIEnv* env, jclass) {
    bool saved = true;
    std::string error;
    if (!JniGame::stop(&saved, &error)) {
        throwState(env, error);
        return JNI_FALSE;
    }
    return saved ? JNI_TRUE : JNI_FALSE;
}

}
