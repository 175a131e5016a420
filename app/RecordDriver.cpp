// RecordDriver: --record, the session written to a file as it is played, to be replayed headless frame for frame.
#include "RecordDriver.h"

#include "RunnerLaunch.h"
#include "RunnerOptions.h"

#include "core/Singleton.h"
#include "core/Static.h"
#include "player/StateDump.h"

#include <cstdio>

std::optional<int> RecordDriver::beforeStore(RunnerLaunch&) {
    std::string error;
    if (recorder_.open(file_, &error)) return std::nullopt;
    std::fprintf(stderr, "bedrockly: %s\n", error.c_str());
    return 2;
}

std::optional<int> RecordDriver::launched(RunnerLaunch& launch) {
    const ScriptRunner::Session& session = launch.session();
    recorder_.begin(sessionOptions(launch.options(), launch.seed(), Singleton<Static>::instance()->language),
                    *launch.sessionClock(), session.clockStart, session.utcOffset, dumpStateJson());
    launch.director().setInputObserver(&recorder_);
    return std::nullopt;
}

// The recorder moves the session's clock on itself, and says so in the recording.
bool RecordDriver::tookStall(double seconds) {
    recorder_.stall(seconds);
    return true;
}

void RecordDriver::aboutToPlay(RunnerLaunch& launch, int64_t) { recorder_.beforeFrame(launch.director().getFrameSize()); }

bool RecordDriver::afterFrame(RunnerLaunch&) {
    recorder_.afterFrame(dumpStateJson());
    return true;
}

std::optional<int> RecordDriver::finish(RunnerLaunch& launch, int* status) {
    launch.director().setInputObserver(nullptr);
    recorder_.end(dumpStateJson());
    if (!recorder_.failure().empty()) {
        std::fprintf(stderr, "bedrockly: %s\n", recorder_.failure().c_str());
        *status = 1;
    }
    return std::nullopt;
}
