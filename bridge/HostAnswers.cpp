// HostAnswers: brings the host's answers (a purchase's, a video ad's) to the main thread of a running game.
#include "bridge/HostAnswers.h"

#include "bridge/OrinaxNative.h"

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
// While the waiting ones are delivered, a new answer must not slip in between them.
bool gDelivering = false;
std::thread::id gMainThread;

void deliver(const Answer& answer) {
    if (answer.kind == HostAnswers::Kind::Payment)
        OrinaxNative::receivePaymentMessage(answer.type, answer.status, answer.message);
    else
        OrinaxNative::receiveVunAdComplet(answer.type, answer.status, answer.message);
}

}  // namespace

void HostAnswers::receive(Kind kind, int type, int status, std::string message) {
    Answer answer{kind, type, status, std::move(message)};
    {
        std::lock_guard<std::mutex> lock(gMutex);
        // Anything already waiting goes first, so an answer never overtakes an earlier one.
        if (!gOpen || std::this_thread::get_id() != gMainThread || gDelivering || !gPending.empty()) {
            gPending.push_back(std::move(answer));
            return;
        }
    }
    deliver(answer);
}

void HostAnswers::open() {
    std::lock_guard<std::mutex> lock(gMutex);
    gOpen = true;
    gMainThread = std::this_thread::get_id();
}

void HostAnswers::deliverPending() {
    std::vector<Answer> due;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        if (!gOpen || gPending.empty()) return;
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
    std::lock_guard<std::mutex> lock(gMutex);
    gOpen = false;
}

size_t HostAnswers::pendingCount() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gPending.size();
}
