// TransferDriver: --export and --import, the whole save carried to or from a file once the launch has read every record with the game's own readers; no screen, no frame.
#include "TransferDriver.h"

#include "RunnerLaunch.h"
#include "RunnerOptions.h"

#include "app/SaveTransfer.h"

#include "engine/FileUtils.h"

#include <cstdio>
#include <string>

std::optional<int> TransferDriver::launched(RunnerLaunch& launch) {
    const RunnerOptions& opt = launch.options();
    std::string why;
    if (!opt.exportFile.empty()) {
        if (!eng::FileUtils::writeFileDurably(opt.exportFile, SaveTransfer::exportText())) {
            std::fprintf(stderr, "bedrockly: cannot write %s\n", opt.exportFile.c_str());
            return 1;
        }
        std::printf("bedrockly: the save of %s is in %s\n", launch.dataFolder().c_str(), opt.exportFile.c_str());
        return launch.appDelegate().exit() ? 0 : 1;
    }
    // A whole save is a few kilobytes: a file past this is refused after reading no more of it.
    constexpr size_t kLargestImport = 8u << 20;
    std::string text;
    if (!eng::FileUtils::readFileUpTo(opt.importFile, kLargestImport, text, &why)) {
        std::fprintf(stderr, "bedrockly: cannot import %s: %s; nothing was changed\n", opt.importFile.c_str(), why.c_str());
        return 1;
    }
    const std::string backup = SaveTransfer::unusedBackupPath(launch.files(), launch.director().getClock().wallSeconds());
    if (!SaveTransfer::import(text, backup, &why)) {
        std::fprintf(stderr, "bedrockly: cannot import %s: %s\n", opt.importFile.c_str(), why.c_str());
        return 1;
    }
    std::printf("bedrockly: imported %s; the save before it is kept in %s\n", opt.importFile.c_str(), backup.c_str());
    return launch.appDelegate().exit() ? 0 : 1;
}
