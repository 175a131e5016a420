// JniGame: the game as a Java host runs it: started, driven frame by frame, stopped.
#include "jni/JniGame.h"

#include "jni/JniHost.h"

#include "app/AppDelegate.h"
#include "app/PlayerHooks.h"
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
#include <thread>

namespace {

// In the order the runner builds them, so they go in the reverse: the application's saves first,
// the director last.
struct Game {
    eng::Director director;
    eng::FileUtils files;
    eng::SqliteSettingsStore settings;
    JniHost host;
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

void frame(Game& game, ScriptRunner& script) {
    // The host's answers first, while the scene graph is between frames.
    HostAnswers::deliverPending();
    // The step is the director's set interval, not measured time, so a script's frames advance
    // equally however fast they run.
    if (!game.frameLoopStopped) game.director.mainLoop(game.director.getAnimationInterval());
    script.afterFrame(game.director);
}

}  // namespace

bool JniGame::start(const std::string& assetsDir, const std::string& dataDir, const std::string& firstScreen,
                    std::string* error) {
    if (gGame) {
        *error = "the game is running already";
        return false;
    }
    if (firstScreen != "title" && firstScreen != "map" && firstScreen != "center") {
        *error = "no first screen \"" + firstScreen + "\" (title, map or center)";
        return false;
    }
    // Held locally until it is ready to launch, so an early return destroys it and leaves gGame
    // null for another start.
    auto game = std::make_unique<Game>();
    game->files.setSearchPaths({assetsDir, assetsDir + "/anim"});
    // Must come before the settings are opened, as their path is built from it.
    game->files.setWritablePath(dataDir);
    game->director.setFileUtils(&game->files);
    if (!game->settings.open(game->files.getWritablePath() + "settings.db")) {
        *error = "cannot open the settings store in " + dataDir;
        return false;
    }
    game->director.setSettings(&game->settings);
    // The bridge keeps the address of a member of Game, so it is set back to null before the Game
    // is destroyed, both here after a failed launch and in stop.
    JniHelpers::setHost(&game->host);

    AppHooks hooks;
    SceneMap::connectScenes();
    // Captures copies of both strings, so it does not depend on the caller's arguments when the
    // application runs it. The title returns early; the map and the center have their animations
    // registered and sheets loaded before the scene is built.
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
    // Moving the unique_ptr into gGame leaves the object where it is, so this pointer stays good.
    // The hooks that use it are handed to app, itself a part of that Game.
    Game* raw = game.get();
    hooks.stopFrameLoop = [raw] { raw->frameLoopStopped = true; };
    hooks.startFrameLoop = [raw] { raw->frameLoopStopped = false; };
    game->app.setHooks(std::move(hooks));
    gGame = std::move(game);
    if (!gGame->app.launch(error)) {
        JniHelpers::setHost(nullptr);
        gGame.reset();
        return false;
    }
    // Opened only after a successful launch; stop closes it first, before anything is taken down.
    HostAnswers::open();
    return true;
}

bool JniGame::run(const std::string& text, std::string* output, std::string* error) {
    if (!gGame) {
        *error = "the game is not running";
        return false;
    }
    if (std::this_thread::get_id() != gGame->mainThread) {
        *error = "the game runs only on the thread that started it";
        return false;
    }
    ScriptRunner script;
    script.loadText(text);
    script.setOutput([output](const std::string& line) { *output += line; });
    script.setStateDump([] { return dumpStateJson(); });
    int64_t framesLeft = 0;
    // The script runs until it asks for frames, then waits for them: an Advance with 3 gives three
    // frames, and at 0 the script resumes. Advance has to bring at least 1, because a frame runs
    // before the count is tested again.
    for (;;) {
        if (framesLeft == 0) {
            switch (script.run(gGame->director, &framesLeft)) {
            case ScriptRunner::Status::Advance: break;
            case ScriptRunner::Status::Finished:
            // Both leave the game running, so the next run carries on from the state this script
            // reached.
            case ScriptRunner::Status::Quit: return true;
            case ScriptRunner::Status::Error: *error = script.error(); return false;
            }
        }
        frame(*gGame, script);
        --framesLeft;
    }
}

bool JniGame::stop() {
    if (!gGame) return true;
    HostAnswers::close();
    // The application ends while the settings store and the host bridge are still in place, and
    // the result is kept because reset destroys the app.
    const bool saved = gGame->app.exit();
    JniHelpers::setHost(nullptr);
    gGame.reset();
    return saved;
}

bool JniGame::isRunning() { return gGame != nullptr; }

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

// False when a save of the application's end failed.
JNIEXPORT jboolean JNICALL BEDROCKLY_GAME_NATIVE(nativeStop)(JNIEnv*, jclass) {
    return JniGame::stop() ? JNI_TRUE : JNI_FALSE;
}

}
