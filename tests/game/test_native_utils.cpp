// Games-service calls: what reaches the host, with which signature, and only while signed in where asked.
#include "GameTestSupport.h"

#include "bridge/GameServiceHost.h"
#include "bridge/JniHelpers.h"
#include "bridge/NativeUtils.h"

// The runner's library is not part of the game tests; its host is one small file, built here.
#include "app/DesktopHost.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace {

// Records every call; has every method of the games-service class, or none when told so.
class FakeHost final : public GameServiceHost {
public:
    // The call is recorded before the service is checked, so a refused call still shows up in
    // calls. Returning false stands for a class or method the host does not have, and *returned is
    // then left as the caller set it.
    bool callStatic(const HostCall& call, bool* returned) override {
        calls.push_back(call);
        if (!hasService || call.classPath != "net/orinax/utils/NativeUtils") return false;
        // The pointer is tested first because the signature allows a call without a place for an
        // answer. Actions report success without writing anything there.
        if (call.method == "isSignedIn" && returned) *returned = signedIn;
        return true;
    }

    // The calls other than the sign-in question.
    std::vector<HostCall> actions() const {
        // Calls that need a sign-in ask isSignedIn before they act. Dropping that question leaves
        // the calls that would do something, so a test can count them the same way for guarded and
        // unguarded operations.
        std::vector<HostCall> out;
        for (const HostCall& call : calls) {
            if (call.method != "isSignedIn") out.push_back(call);
        }
        return out;
    }

    bool hasService = true;
    bool signedIn = false;
    std::vector<HostCall> calls;
};

class NativeUtilsTest : public GameTest {
protected:
    // The host is registered by address in the constructor body, when the member already exists.
    // The destructor body unregisters it before the member is destroyed, so JniHelpers is not left
    // with a pointer to a dead host.
    NativeUtilsTest() { JniHelpers::setHost(&host); }
    ~NativeUtilsTest() override { JniHelpers::setHost(nullptr); }

    FakeHost host;
};

struct Operation {
    const char* name;
    std::function<void()> call;
    const char* method;
    const char* signature;
    const char* text;
    int64_t number;
    bool onlySignedIn;
};

// submitScore is called with INT_MIN and must arrive as -2147483648 in 64 bits. A conversion that
// lost the sign on the way to the J argument would show up as 2147483648.
const Operation kOperations[] = {
    {"submitScore", [] { NativeUtils::submitScore("board", INT_MIN); }, "submitScore", "(Ljava/lang/String;J)V", "board",
     int64_t{INT_MIN}, true},
    {"unlockAchievement", [] { NativeUtils::unlockAchievement("ach"); }, "unlockAchievement", "(Ljava/lang/String;)V",
     "ach", 0, true},
    {"incrementAchievement", [] { NativeUtils::incrementAchievement("inc", 3); }, "incrementAchievement",
     "(Ljava/lang/String;I)V", "inc", 3, true},
    {"showAchievements", [] { NativeUtils::showAchievements(); }, "showAchievements", "()V", "", 0, true},
    {"showLeaderboards", [] { NativeUtils::showLeaderboards(); }, "showLeaderboards", "()V", "", 0, true},
    {"signIn", [] { NativeUtils::signIn(); }, "gameServicesSignIn", "()V", "", 0, false},
    {"signOut", [] { NativeUtils::signOut(); }, "gameServicesSignOut", "()V", "", 0, false},
    {"showLeaderboard", [] { NativeUtils::showLeaderboard("board"); }, "showLeaderboard", "(Ljava/lang/String;)V",
     "board", 0, false},
};

TEST_F(NativeUtilsTest, CallsReachTheHostWithTheirSignatureAndOnlyWhileSignedInWhereAsked) {
    for (const Operation& op : kOperations) {
        for (bool signedIn : {true, false}) {
            SCOPED_TRACE(std::string(op.name) + (signedIn ? ", signed in" : ", signed out"));
            // One host serves every row and both sign-in states, so the record must be emptied
            // before each call or the count of one action below would include earlier rows.
            host.calls.clear();
            host.signedIn = signedIn;
            op.call();
            const std::vector<HostCall> actions = host.actions();
            if (op.onlySignedIn) {
                // ASSERT stops the test here, because the next lines read calls[0]. That first
                // entry must be the question: an action sent before asking would fail on the
                // method name.
                ASSERT_FALSE(host.calls.empty());
                EXPECT_EQ(host.calls[0].method, "isSignedIn");
                EXPECT_EQ(host.calls[0].signature, "()Z");
            }
            if (op.onlySignedIn && !signedIn) {
                EXPECT_TRUE(actions.empty());
                continue;
            }
            // Exactly one action is required, which also catches an operation that reaches the
            // host twice. Unguarded operations come here in both sign-in states.
            ASSERT_EQ(actions.size(), 1u);
            EXPECT_EQ(actions[0].classPath, "net/orinax/utils/NativeUtils");
            EXPECT_EQ(actions[0].method, op.method);
            EXPECT_EQ(actions[0].signature, op.signature);
            EXPECT_EQ(actions[0].text, op.text);
            EXPECT_EQ(actions[0].number, op.number);
        }
    }
}

TEST_F(NativeUtilsTest, HostWithoutTheServiceReadsSignedOutAndGetsNothingElse) {
    host.hasService = false;
    host.signedIn = true;  // would say yes, if it were asked through a method it has
    EXPECT_FALSE(NativeUtils::isSignedIn());
    for (const Operation& op : kOperations) {
        // The unguarded operations are left out because FakeHost records a call even when it
        // refuses it. signIn, for example, would appear in actions() and break the expectation
        // below.
        if (op.onlySignedIn) op.call();
    }
    EXPECT_TRUE(host.actions().empty());
}

TEST_F(NativeUtilsTest, NoHostAtAllIsSignedOutAndHarmless) {
    JniHelpers::setHost(nullptr);
    EXPECT_FALSE(NativeUtils::isSignedIn());
    // There is no host left to record anything, so the loop has no expectation of its own. Getting
    // through all operations with a null host is the check.
    for (const Operation& op : kOperations) op.call();
    EXPECT_FALSE(JniHelpers::jniCommonBoolCall("isSignedIn", "net/orinax/utils/NativeUtils"));
}

TEST_F(NativeUtilsTest, NullTextGoesAsEmptyAndSharingNeedsNothing) {
    // Without this the null text would be stopped by the sign-in check, and the test would see no
    // action to inspect.
    host.signedIn = true;
    NativeUtils::unlockAchievement(nullptr);
    ASSERT_EQ(host.actions().size(), 1u);
    EXPECT_EQ(host.actions()[0].text, "");
    host.calls.clear();
    NativeUtils::initGameSharing();
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(NativeUtilsTest, DesktopHostAnswersFromItsSwitchAndLogsWhatReachesIt) {
    DesktopHost desktop;
    JniHelpers::setHost(&desktop);
    {
        // This capture has its own block so that it ends before the signed-in half starts a new
        // one. The signed-out calls must leave no line at all.
        eng::LogCapture log;
        EXPECT_FALSE(NativeUtils::isSignedIn());
        NativeUtils::unlockAchievement("ach");
        NativeUtils::submitScore("board", 5);
        EXPECT_TRUE(log.lines().empty());
    }
    desktop.setSignedIn(true);
    eng::LogCapture log;
    EXPECT_TRUE(NativeUtils::isSignedIn());
    NativeUtils::unlockAchievement("ach");
    NativeUtils::incrementAchievement("inc", 2);
    NativeUtils::submitScore("board", -7);
    NativeUtils::showAchievements();
    NativeUtils::showLeaderboards();
    // The whole list is compared, so order matters, and the two show calls are expected to leave
    // no line. The score of -7 also checks that the sign survives.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"games service: unlock ach", "games service: increment inc by 2",
                                                     "games service: score board -7"}));
    // Only the games-service class is there.
    EXPECT_FALSE(JniHelpers::jniCommonBoolCall("isSignedIn", "net/orinax/bedrockly/bedrockly"));
}

}  // namespace
