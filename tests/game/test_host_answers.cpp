// The host's answers reach the screens on the main thread of a running game, in the order they came.
#include "GameTestSupport.h"

#include "bridge/HostAnswers.h"
#include "bridge/OrinaxNative.h"
#include "bridge/OrinaxNativeData.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using Kind = HostAnswers::Kind;

// Records what observers of the payment and video notifications are told, one string per answer:
// name, type and message. The order of heard is the order of delivery, so the tests compare whole
// lists.
class HostAnswersTest : public GameTest {
protected:
    HostAnswersTest() {
        drain();
        for (const char* name : {OrinaxNative::kPaymentNotification, OrinaxNative::kVideoNotification}) {
            const std::string n = name;
            director.getNotificationCenter().addObserver(this, n, [this, n](eng::Ref* o) {
                const auto* data = static_cast<const OrinaxNativeData*>(o);
                heard.push_back(n + " " + std::to_string(data->type) + " " + data->message);
                // Called after the answer is recorded and while delivery is still under way, which
                // lets a test act from inside an observer.
                if (onHeard) onHeard();
            });
        }
    }
    ~HostAnswersTest() override {
        // The observers go before the drain, since they capture this and would otherwise still be
        // told of the leftovers while the fixture is being torn down.
        director.getNotificationCenter().removeAllObservers(this);
        drain();
    }
    // The answers are the process's: nothing one test leaves may reach the next.
    static void drain() {
        // Delivery is for an open game, so it is opened first, emptied, and closed again. Each
        // test thus starts with no game running and no answer waiting.
        HostAnswers::open();
        HostAnswers::deliverPending();
        HostAnswers::close();
    }
    static void fromAnotherThread(Kind kind, int type, const char* message) {
        // The join means receive has returned before the test goes on, so the order of answers is
        // fixed and no other thread is running when heard is checked.
        std::thread([=] { HostAnswers::receive(kind, type, 0, message); }).join();
    }

    std::vector<std::string> heard;
    std::function<void()> onHeard;
};

TEST_F(HostAnswersTest, OnlyTheMainThreadOfARunningGameHearsAnAnswerAtOnce) {
    HostAnswers::open();
    HostAnswers::receive(Kind::Payment, 0, 1, "during the launch");
    EXPECT_TRUE(heard.empty()) << "the screens are still being built: it waits for the first frame";
    // The first delivery after open() ends the launch. From here on an answer on the main thread
    // is heard inside receive itself, as the next one shows.
    HostAnswers::deliverPending();
    EXPECT_EQ(heard, std::vector<std::string>{"PAYMENT_DATA 0 during the launch"});

    heard.clear();
    HostAnswers::receive(Kind::Video, 100, 0, "on the main thread");
    EXPECT_EQ(heard, std::vector<std::string>{"VUNGLE_COMPLET 100 on the main thread"});

    heard.clear();
    fromAnotherThread(Kind::Video, 99, "from another thread");
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(HostAnswers::pendingCount(), 1u);
    HostAnswers::deliverPending();
    EXPECT_EQ(heard, std::vector<std::string>{"VUNGLE_COMPLET 99 from another thread"});
}

TEST_F(HostAnswersTest, AnswersOutsideAGamesLifeAreDroppedNotKeptForTheNextGame) {
    // Before the first game, after a game, and still waiting when it stopped.
    HostAnswers::receive(Kind::Video, 1, 0, "before the start");
    HostAnswers::open();
    HostAnswers::deliverPending();
    EXPECT_TRUE(heard.empty());
    fromAnotherThread(Kind::Video, 1, "waiting at the stop");
    // Closing throws away the answer that still waits, and the two received after it are not
    // queued at all, hence the count of 0.
    HostAnswers::close();
    HostAnswers::receive(Kind::Payment, 0, 1, "after the end");
    fromAnotherThread(Kind::Video, 1, "after the end, from another thread");
    EXPECT_EQ(HostAnswers::pendingCount(), 0u);

    HostAnswers::open();
    // Stands for the new game's first frame; without it the answer below would wait instead of
    // being heard at once.
    HostAnswers::deliverPending();
    HostAnswers::receive(Kind::Video, 100, 0, "the next game's own");
    EXPECT_EQ(heard, std::vector<std::string>{"VUNGLE_COMPLET 100 the next game's own"});
}

TEST_F(HostAnswersTest, AnAnswerNeverOvertakesOneThatWaits) {
    HostAnswers::open();
    fromAnotherThread(Kind::Video, 100, "first");
    HostAnswers::receive(Kind::Video, 1, 0, "second");
    EXPECT_TRUE(heard.empty()) << "the main thread's answer waits behind the other";
    // A single call delivers both, oldest first, whichever thread each came from.
    HostAnswers::deliverPending();
    EXPECT_EQ(heard, (std::vector<std::string>{"VUNGLE_COMPLET 100 first", "VUNGLE_COMPLET 1 second"}));
}

TEST_F(HostAnswersTest, AnAnswerGivenWhileTheWaitingOnesAreHeardComesAtTheNextFrame) {
    HostAnswers::open();
    fromAnotherThread(Kind::Payment, 0, "first");
    fromAnotherThread(Kind::Payment, 0, "second");
    // The host answers again from inside the first observer, on the main thread.
    onHeard = [this] {
        onHeard = nullptr;
        HostAnswers::receive(Kind::Video, 2, 0, "from an observer");
    };
    HostAnswers::deliverPending();
    // The observer's answer is missing here although it came during this delivery: it joined the
    // queue for the next call. An observer that keeps answering therefore cannot hold up a frame
    // without end.
    EXPECT_EQ(heard, (std::vector<std::string>{"PAYMENT_DATA 0 first", "PAYMENT_DATA 0 second"}));
    HostAnswers::deliverPending();
    EXPECT_EQ(heard.back(), "VUNGLE_COMPLET 2 from an observer");
}

}  // namespace
