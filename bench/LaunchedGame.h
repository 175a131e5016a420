// LaunchedGame: the game launched once on the shipped content with a new player's record, for the benchmarks.
#pragma once

#include "app/AppDelegate.h"
#include "app/GameReset.h"
#include "app/PlayerHooks.h"
#include "core/Settings.h"

#include "engine/Armature.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SettingsStore.h"

#include <cstdlib>
#include <filesystem>
#include <string>

// In a scratch writable folder removed at the end, with the log silenced (a benchmark's output is
// its figures) and every animation file registered as the title screen will.
struct LaunchedGame {
    explicit LaunchedGame(const char* scratchName) {
        eng::setLogSink([](const std::string&) {});
        std::string folder = (std::filesystem::temp_directory_path() / (std::string(scratchName) + "-XXXXXX")).string();
        if (!mkdtemp(folder.data())) std::abort();
        writable = folder;
        const std::string assets = BEDROCKLY_ASSETS_DIR;
        files.setSearchPaths({assets, assets + "/anim"});
        files.setWritablePath(writable);
        director.setFileUtils(&files);
        director.setSettings(&settings);
        director.setAudio(&audio);

        AppDelegate app;
        app.setLanguageOption("en");
        AppHooks hooks;
        addPlayerHooks(hooks);
        app.setHooks(hooks);
        if (!app.launch()) std::abort();
        for (const auto& entry : std::filesystem::directory_iterator(assets + "/anim"))
            if (entry.path().extension() == ".ExportJson")
                director.getArmatureDataManager().addArmatureFileInfo(entry.path().filename().string());
        // The player's switches: sound off keeps the headless audio's call log out of the frame.
        gSound = 0;
        gBGM = 0;
        gTutoPalnet = 0;
    }
    ~LaunchedGame() {
        director.replaceScene(eng::Scene::create());
        director.stepFrame();
        std::error_code ignored;
        std::filesystem::remove_all(writable, ignored);
        resetGameState();
        eng::setLogSink({});
    }
    LaunchedGame(const LaunchedGame&) = delete;
    LaunchedGame& operator=(const LaunchedGame&) = delete;

    std::string writable;
    eng::FileUtils files;
    eng::MemorySettingsStore settings;
    eng::HeadlessAudio audio;
    eng::Director director;
};
