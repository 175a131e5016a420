// LaunchedGame: the game launched once as the runner launches it (the tables, the record and the history read for real), over a scratch folder and a store in memory.
#pragma once

#include "ScratchFolder.h"
#include "app/AppDelegate.h"
#include "app/PlayerHooks.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"

#include <cstdlib>
#include <string>

struct LaunchedGame {
    explicit LaunchedGame(const std::string& name) : folder(name) {
        eng::setLogSink([](const std::string&) {});
        files.setSearchPaths({BEDROCKLY_ASSETS_DIR, std::string(BEDROCKLY_ASSETS_DIR) + "/anim"});
        files.setWritablePath(folder.path());
        director.setFileUtils(&files);
        director.setSettings(&store);
        AppHooks hooks;
        addPlayerHooks(hooks);
        app.setLanguageOption("en");
        app.setHooks(hooks);
        if (!app.launch()) std::abort();
    }
    ScratchFolder folder;
    eng::Director director;
    eng::FileUtils files;
    eng::MemorySettingsStore store;
    AppDelegate app;
};
