// HostAnswers: brings the host's answers (a purchase's, a video ad's) to the main thread of a running game.
#include "bridge/HostAnswers.h"

#include "bridge/OrinaxNative.h"

#include "engine/Log.h"

#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct Answer {
    HostAnswers::Kind kind;
    int type;
    int status;
    std::string message;
};

// Process-wide like the host that feeds it: there is one host application per process.
std::mutex gMutex;
std::vector<Answer> gPending;
bool gOpen = false;
// The first frame has begun: from then on the main thread's answers need not wait.
bool gFramesRun = false;
// While the waiting ones are delivered, a new answer must not slip in between them.
bool gDelivering = false;
std::thread::id gMainThread;

void deliver(const Answer& answer) {
    if (answer.kind == HostAnswers::Kind::Payment)
        OrinaxNative::receivePaymentMessage(answer.type, answer.status, answer.message);
    else
        OrinaxNative::receiveVunAdComplet(answer.type, answer.status, answer.message);
}

void dropped(const char* when, size_t count) {
    if (count > 0) eng::logLine("host: %zu answer(s) dropped (%s): no game asked for them", count, when);
}

}  // namespace

void HostAnswers::receive(Kind kind, int type, int status, std::string message) {
    Answer answer{kind, type, status, std::move(message)};
    bool open = false;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        open = gOpen;
        // Anything already waiting goes first, so an answer never overtakes an earlier one.
        if (open && (!gFramesRun || std::this_thread::get_id() != gMainThread || gDelivering || !gPending.empty())) {
            gPending.push_back(std::move(answer));
            return;
        }
    }
    // Logged outside the lock: the log's sink may be slow.
    if (!open) {
        dropped("sent outside a running game", 1);
        return;
    }
    deliver(answer);
}

void HostAnswers::open() {
    std::lock_guard<std::mutex> lock(gMutex);
    gOpen = true;
    gFramesRun = false;
    gMainThread = std::this_thread::get_id();
}

void HostAnswers::deliverPending() {
    std::vector<Answer> due;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        if (!gOpen) return;
        gFramesRun = true;
        if (gPending.empty()) return;
        due.swap(gPending);
        gDelivering = true;
    }
    // Outside the lock: an observer may make the host answer again, from this very thread; that
    // answer waits for the next frame.
    for (const Answer& answer : due) deliver(answer);
    std::lock_guard<std::mutex> lock(gMutex);
    gDelivering = false;
}

void HostAnswers::close() {
    size_t waiting = 0;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        gOpen = false;
        gFramesRun = false;
        waiting = gPending.size();
        gPending.clear();
    }
    dropped("still waiting when the game stopped", waiting);
}

size_t HostAnswers::pendingCount() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gPending.size();
}
