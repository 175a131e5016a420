// The title: when a touch counts, the load behind the progress ring, where the first load leads, and the notice page.
#include "TitleFixture.h"

#include "core/Settings.h"
#include "core/Singleton.h"
#include "core/Static.h"
#include "player/MyInfoData.h"
#include "scenes/SceneTitle.h"
#include "scenes/htpDATA.h"
#include "scenes/httpData.h"

#include "engine/Armature.h"
#include "engine/HttpClient.h"
#include "engine/ProgressTimer.h"
#include "engine/SpriteFrameCache.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>

namespace {

// Follows the title from its first frame to its departure, and the notice page from its arrival to
// the globals it sets. Most tests build the screen, wait until it is ready, tap the middle and
// step frames; departures for the map are counted in toMap. Notice tests mark the globals, hand a
// page over by notification and compare the globals afterwards, while the fetch tests get the same
// page over a real connection from a child process. The loaded flag and the notice globals outlive
// a title, so tests reset them wherever an earlier round would show through.
const eng::Vec2 kMiddle{480, 320};

TEST_F(TitleTest, ATouchCountsOnlyOnceTheLogoHasLoopedAndTheNoticeHasEnded) {
    SceneTitle* title = show<SceneTitle>();
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->isNoticeDone()) << "no notice address: nothing to wait for";
    EXPECT_EQ(audio.backgroundMusicFile(), "bgm/bgm_title.mp3");
    // Fly-in and first loop take 2 + 2 = 4 s: this tap falls at 3.8 s and must be ignored, the
    // next at 4.1 s and must count.
    seconds(3.8);  // the logo flies in (2 s) and has not finished its first loop (2 s) yet
    tap(kMiddle);
    EXPECT_FALSE(title->isLoading());
    EXPECT_FALSE(title->getRing()->isVisible());
    seconds(0.3);
    EXPECT_TRUE(title->isTitleReady());
    tap(kMiddle);
    EXPECT_TRUE(title->isLoading());
    EXPECT_TRUE(title->getRing()->isVisible());
    EXPECT_TRUE(title->getChildByTag(SceneTitle::kWaitTag)->isVisible());
}

TEST_F(TitleTest, TheRingFillsOneEntryEverySixthFrameAndTheFirstLoadLeadsByTheStoryFlag) {
    struct Case {
        int ini;
        const char* leadsTo;
    };
    for (const Case c : {Case{1, "SceneProg"}, Case{0, "map"}}) {
        SCOPED_TRACE(c.leadsTo);
        // The load sets this flag at its end, so without the reset the second case would skip the
        // load and leave at the touch.
        Singleton<MyInfoData>::instance()->info.loaded = false;
        toMap = 0;
        gINI = c.ini;
        UtilImage::saveConf();
        SceneTitle* title = show<SceneTitle>();
        ASSERT_TRUE(waitReady(title));
        tap(kMiddle);
        const size_t entries = SceneTitle::loadList().size();
        // Pins the length of the load list, so a changed list shows up here and not as a puzzling
        // frame number further down.
        ASSERT_EQ(entries, 18u);
        // Frame f after the touch: the ring shows what was loaded before it, the sixth frames load.
        const int lastFrame = static_cast<int>(entries) * SceneTitle::kFramesPerEntry + SceneTitle::kFramesPerEntry - 1;
        // With six frames to an entry the loop runs to 18 * 6 + 5 = 113. Frame 6 loads the first
        // entry and frame 7 shows it on the ring; frame 108 loads the last and 109 fills the ring.
        // The caps at `entries` cover the idle frames up to 113, and the step after the loop is
        // the sixth frame that leaves.
        for (int f = 1; f <= lastFrame; ++f) {
            frames(1);
            const int loaded = std::min(f / SceneTitle::kFramesPerEntry, static_cast<int>(entries));
            const int shown = std::min((f - 1) / SceneTitle::kFramesPerEntry, static_cast<int>(entries));
            ASSERT_EQ(title->loadIndex(), loaded) << "frame " << f;
            ASSERT_FLOAT_EQ(title->getRing()->getPercentage(), shown * 100.0f / entries) << "frame " << f;
        }
        EXPECT_FLOAT_EQ(title->getRing()->getPercentage(), 100.0f);
        EXPECT_FALSE(director.hasPendingScene()) << "the change waits for the working frame after the last entry";
        EXPECT_EQ(toMap, 0);
        frames(1);
        EXPECT_TRUE(Singleton<MyInfoData>::instance()->info.loaded);
        EXPECT_EQ(audio.backgroundMusicFile(), "") << "the title's music stops as it leaves";
        // What only the load list brings: the story's and the map's animations.
        EXPECT_NE(director.getArmatureDataManager().getArmatureData("op2"), nullptr);
        EXPECT_NE(director.getArmatureDataManager().getArmatureData("mainmap"), nullptr);
        if (c.ini == 1) {
            EXPECT_TRUE(director.hasPendingScene());
            frames(2);
            EXPECT_EQ(runningKind(), "SceneProg");
            EXPECT_EQ(toMap, 0);
        } else {
            EXPECT_EQ(toMap, 1);
        }
    }
}

TEST_F(TitleTest, BackAtTheTitleInTheSameRunATouchGoesStraightToTheMap) {
    gINI = 0;  // the story has been told on an earlier launch
    UtilImage::saveConf();
    SceneTitle* title = show<SceneTitle>();
    ASSERT_TRUE(waitReady(title));
    tap(kMiddle);
    // More than the 114 frames a whole load takes, so the title has left and the loaded flag is
    // set for the second visit.
    frames(200);
    ASSERT_EQ(toMap, 1);

    title = show<SceneTitle>();
    ASSERT_TRUE(waitReady(title));
    tap(kMiddle);
    // No frame is stepped between the tap and this check, so the departure has to happen inside
    // the touch itself.
    EXPECT_EQ(toMap, 2) << "the run's resources are in already";
    EXPECT_FALSE(title->isLoading());
    EXPECT_FALSE(title->getRing()->isVisible());
    EXPECT_EQ(audio.backgroundMusicFile(), "");
    tap(kMiddle);
    EXPECT_EQ(toMap, 2) << "one departure";
}

// The notice globals, set to values no page of these tests carries, so any change shows.
struct NoticeGlobals {
    int adtime, adstar;
    bool adview, gonji;
    std::string text;
    // The values are listed in the order of the fields, and so are the expected ones below: {60,
    // 25, false, true, "en text"} means wait, stars, video, notice, text. Moving a field would
    // silently swap numbers or switches.
    static NoticeGlobals now() { return {TIME_24, ADSTAR, ISADVIEW, ISGONJI, GONJITXT}; }
    static void mark() {
        TIME_24 = 1234;
        ADSTAR = 7;
        ISADVIEW = true;
        ISGONJI = false;
        GONJITXT = "before";
    }
    bool operator==(const NoticeGlobals&) const = default;
};

// GoogleTest finds this by the type of its argument, so it has to stay in the same namespace as
// NoticeGlobals; otherwise a failed comparison would not print the values by name.
void PrintTo(const NoticeGlobals& g, std::ostream* os) {
    *os << "{adtime " << g.adtime << ", adstar " << g.adstar << ", adview " << g.adview << ", notice " << g.gonji << " \""
        << g.text << "\"}";
}

// Wraps the members in the object the title looks for. Tests vary a page by editing the member
// list before wrapping it.
std::string notice(const std::string& members) { return "{\"message\":{" + members + "}}"; }

const std::string kEightMembers =
    "\"gonji\":\"ko text\",\"gonjien\":\"en text\",\"gonjion\":\"1\",\"gonjionios\":\"0\","
    "\"adtime\":\"60\",\"adstar\":\"25\",\"adview\":\"0\",\"adviewios\":\"1\"";

// The title hears the page as the fetch would deliver it.
void deliver(eng::Director& director, int kind, const std::string& page) {
    // The title is handed a bare pointer, and `result` keeps the object alive until the post
    // returns. The tests read the globals right after this call, so the page must be dealt with by
    // then.
    auto result = htpDATA::create();
    result->kind = kind;
    result->data.assign(page.begin(), page.end());
    result->size = static_cast<int32_t>(page.size());
    director.getNotificationCenter().postNotification(SceneTitle::kNoticeNotification, result.get());
}

TEST_F(TitleTest, APageMissingAnyPartOfTheNoticeChangesNothing) {
    struct Case {
        const char* name;
        std::string page;
    };
    std::string numberStar = kEightMembers;
    std::string nullText = kEightMembers;
    // The lengths given to replace() count the quotes: "en text" is 9 characters, "25" is 4. The
    // searched texts must match kEightMembers exactly, because a failed find() makes replace()
    // throw.
    nullText.replace(nullText.find("\"en text\""), 9, "null");
    numberStar.replace(numberStar.find("\"25\""), 4, "25");
    const Case cases[] = {
        {"no message", "<p>{\"notice\":{" + kEightMembers + "}}</p>"},
        {"message not an object", "{\"message\":\"" + std::string("gonjion") + "\"}"},
        {"a member missing", notice(kEightMembers.substr(0, kEightMembers.rfind(",\"adviewios\"")))},
        {"a member a number", notice(numberStar)},
        {"a member null", notice(nullText)},
        {"cut short", notice(kEightMembers).substr(0, 60) + "}"},
        {"no brace at all", "<html>closed for maintenance</html>"},
        {"failed fetch", "ERROR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneTitle* title = show<SceneTitle>();
        NoticeGlobals::mark();
        const NoticeGlobals before = NoticeGlobals::now();
        // These pages arrive as a finished fetch except the last, which carries the failure kind.
        deliver(director, std::string(c.name) == "failed fetch" ? htpDATA::kFailed : 1, c.page);
        EXPECT_EQ(NoticeGlobals::now(), before);
        // A refused page must still end the wait, or the title would never take a touch again.
        EXPECT_TRUE(title->isNoticeDone());
    }

    // The whole page, for contrast, in an HTML wrapping: every member applies.
    show<SceneTitle>();
    NoticeGlobals::mark();
    deliver(director, 1, "<html><body>" + notice(kEightMembers) + "</body></html>");
    EXPECT_EQ(NoticeGlobals::now(), (NoticeGlobals{60, 25, false, true, "en text"}));
}

TEST_F(TitleTest, TheSwitchesOnlyTurnOneWayInARunAndTheTextFollowsTheLanguage) {
    NoticeGlobals::mark();
    show<SceneTitle>();
    deliver(director, 1, notice(kEightMembers));
    ASSERT_TRUE(ISGONJI);
    ASSERT_FALSE(ISADVIEW);

    // The second page asks for the opposite of the first: notice off, video on. No mark() comes
    // between the two, since the test is about what the first page left behind.
    std::string later = kEightMembers;
    later.replace(later.find("\"gonjion\":\"1\""), 13, "\"gonjion\":\"0\"");
    later.replace(later.find("\"adview\":\"0\""), 12, "\"adview\":\"1\"");
    later.replace(later.find("\"adtime\":\"60\""), 13, "\"adtime\":\"90x\"");
    Singleton<Static>::instance()->setLanguage("ko");
    show<SceneTitle>();
    deliver(director, 1, notice(later));
    EXPECT_TRUE(ISGONJI) << "a notice still waiting is not withdrawn";
    EXPECT_FALSE(ISADVIEW) << "the video stays withdrawn";
    EXPECT_EQ(GONJITXT, "ko text");
    EXPECT_EQ(TIME_24, 90) << "the leading number of the text";
}

TEST_F(TitleTest, OnlyANoticeSwitchOfOneTurnsTheNoticeOn) {
    const struct {
        const char* gonjion;
        bool on;
    } cases[] = {{"1", true}, {"2", false}, {"-1", false}, {"0", false}, {"", false}, {"on", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("gonjion \"") + c.gonjion + "\"");
        std::string members = kEightMembers;
        members.replace(members.find("\"gonjion\":\"1\""), 13, std::string("\"gonjion\":\"") + c.gonjion + "\"");
        show<SceneTitle>();
        NoticeGlobals::mark();
        deliver(director, 1, notice(members));
        EXPECT_EQ(ISGONJI, c.on);
        // With the switch off the text keeps its old value as well, so notice text is taken over
        // only along with the notice.
        EXPECT_EQ(GONJITXT, c.on ? "en text" : "before");
        EXPECT_EQ(TIME_24, 60) << "the rest of the page applies";
    }
}

TEST_F(TitleTest, AdValuesTheGameCannotUseKeepWhatItHad) {
    struct Case {
        const char* adtime;
        const char* adstar;
        int wantTime, wantStars;  // after NoticeGlobals::mark(): 1234 s and 7 stars
    };
    // The two values are judged by the same steps but different limits: 604800 and 25000 are the
    // last ones taken, and one more leaves the old value. Leading space, a plus sign and trailing
    // text are tolerated, so " +90x" gives 90. Text without digits, negative numbers and numbers
    // too large for an int keep what was there, while "-0" counts as 0.
    const Case cases[] = {
        {"60", "25", 60, 25},
        {"0", "0", 0, 0},
        {" +90x", "12 stars", 90, 12},
        {"604800", "25000", 604800, 25000},
        {"604801", "25001", 1234, 7},
        {"-1", "-25", 1234, 7},
        {"-0", "-0", 0, 0},
        {"99999999999999999999", "2147483648", 1234, 7},
        {"abc", "", 1234, 7},
        {"-", "+", 1234, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("adtime \"") + c.adtime + "\", adstar \"" + c.adstar + "\"");
        std::string members = kEightMembers;
        members.replace(members.find("\"adtime\":\"60\""), 13, std::string("\"adtime\":\"") + c.adtime + "\"");
        members.replace(members.find("\"adstar\":\"25\""), 13, std::string("\"adstar\":\"") + c.adstar + "\"");
        show<SceneTitle>();
        NoticeGlobals::mark();
        deliver(director, 1, notice(members));
        EXPECT_EQ(TIME_24, c.wantTime);
        EXPECT_EQ(ADSTAR, c.wantStars);
        // Shows that an unusable ad value costs only itself, unlike a missing or mistyped member,
        // which refuses the whole page.
        EXPECT_FALSE(ISADVIEW) << "the rest of the page applies";
    }
}

// ---- the fetch itself, against a server of the test's own --------------------------------

// notice_server.py in a child process: its port is the first line it prints; closing its input ends it.
class NoticeServer {
public:
    NoticeServer(const std::string& root, bool tls,
                 const std::string& cert = std::string(BEDROCKLY_TEST_DIR) + "/engine/tls/loopback-cert.pem",
                 const std::string& key = std::string(BEDROCKLY_TEST_DIR) + "/engine/tls/loopback-key.pem") {
        // `in` carries the parent's end signal to the child's standard input, `out` the child's
        // port number back.
        int in[2], out[2];
        // Leaves port_ at 0, which the tests check before they use the server.
        if (pipe(in) != 0 || pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            // The child has to drop its own copy of the writing end: while it held one, its input
            // would never end and it could not notice the parent closing it.
            close(in[1]);
            close(out[0]);
            const std::string script = std::string(BEDROCKLY_TEST_DIR) + "/game/notice_server.py";
            if (tls) execlp("python3", "python3", script.c_str(), root.c_str(), cert.c_str(), key.c_str(), nullptr);
            else execlp("python3", "python3", script.c_str(), root.c_str(), nullptr);
            // Reached only when python3 could not be started. _exit leaves the buffers and exit
            // handlers copied from the test process alone, and the closed pipe lets the parent
            // read an end of file.
            _exit(127);
        }
        // The parent gives up the ends the child uses. If it kept out[1], a child that died before
        // printing would leave the read below waiting for ever.
        close(in[0]);
        close(out[1]);
        input_ = in[1];
        FILE* from = fdopen(out[0], "r");
        // Blocks until the server has printed its number, so no request goes out before the port
        // is known. Anything that is not a number gives 0.
        if (from && std::fscanf(from, "%d", &port_) != 1) port_ = 0;
        if (from) std::fclose(from);
        scheme_ = tls ? "https" : "http";
    }
    ~NoticeServer() {
        // Closing the input is what ends the child, so it must come before the wait; the other way
        // round both sides would wait for each other.
        if (input_ >= 0) close(input_);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    int port() const { return port_; }
    std::string url(const std::string& path) const {
        return scheme_ + "://127.0.0.1:" + std::to_string(port_) + "/" + path;
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int port_ = 0;
    std::string scheme_;
};

// A port nothing listens on: bound once to learn a free number, then let go.
int closedPort() {
    // The address asks for port 0, which lets the system choose a free one, and getsockname() then
    // tells which. listen() is never called, so a connection to that number is refused as long as
    // nobody else takes the port.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

class TitleFetchTest : public TitleTest {
protected:
    TitleFetchTest() {
        writeFile(dir.file("notice.html"), "<html><body><pre>" + notice(kEightMembers) + "</pre></body></html>");
        writeFile(dir.file("plain.html"), "<html><body>no notice today</body></html>");
        // The notice itself, drowned in a page past the limit: only the size can refuse it.
        writeFile(dir.file("big.html"), "<html>" + notice(kEightMembers) + std::string(httpData::kMaxBodyBytes, ' ') + "</html>");
    }

    // Builds the title fetching `address`, waits for the fetch to end and the logo to loop, and
    // checks that a touch then starts the load.
    SceneTitle* fetch(const std::string& address) {
        // The address is a static of the scene and has to be set before the title is built, as the
        // request belongs to that title. It stays set for later titles.
        SceneTitle::noticeAddress = address;
        SceneTitle* title = show<SceneTitle>();
        EXPECT_TRUE(pumpUntil([&] { return title->isNoticeDone(); })) << address;
        EXPECT_TRUE(waitReady(title));
        tap(kMiddle);
        EXPECT_TRUE(title->isLoading()) << address;
        return title;
    }
};

TEST_F(TitleFetchTest, TheNoticePageSetsTheRunsNoticeAndVideoSettings) {
    NoticeServer server(dir.path(), false);
    ASSERT_NE(server.port(), 0);
    NoticeGlobals::mark();
    fetch(server.url("200/notice.html"));
    EXPECT_EQ(NoticeGlobals::now(), (NoticeGlobals{60, 25, false, true, "en text"}));
}

TEST_F(TitleFetchTest, ATouchWhileTheRequestRunsDoesNothing) {
    NoticeServer server(dir.path(), false);
    ASSERT_NE(server.port(), 0);
    SceneTitle::noticeAddress = server.url("delay/3/200/notice.html");
    SceneTitle* title = show<SceneTitle>();
    seconds(5);  // the logo has looped: only the notice holds the title now
    ASSERT_TRUE(title->isTitleReady());
    // Checked before the tap, so an answer that came too early fails here and cannot be mistaken
    // for an ignored touch.
    ASSERT_FALSE(title->isNoticeDone());
    tap(kMiddle);
    EXPECT_FALSE(title->isLoading());
    ASSERT_TRUE(pumpUntil([&] { return title->isNoticeDone(); }));
    tap(kMiddle);
    EXPECT_TRUE(title->isLoading());
}

TEST_F(TitleFetchTest, AFailedOrUnfitFetchLeavesEveryGlobalAndTheTitleGoesOn) {
    NoticeServer plain(dir.path(), false);
    NoticeServer tls(dir.path(), true);
    ASSERT_NE(plain.port(), 0);
    ASSERT_NE(tls.port(), 0);
    const struct {
        const char* name;
        std::string address;
    } cases[] = {
        {"server error", plain.url("500/notice.html")},
        // Other successes are not the page: only a whole, plain 200 is.
        {"non-authoritative 203", plain.url("203/notice.html")},
        {"partial 206", plain.url("206/notice.html")},
        {"refused", "http://127.0.0.1:" + std::to_string(closedPort()) + "/notice.html"},
        {"no JSON on the page", plain.url("200/plain.html")},
        {"over the size limit", plain.url("200/big.html")},
        // The server's certificate is its own, trusted by nobody here.
        {"certificate not trusted", tls.url("200/notice.html")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // fetch() expects its tap to start a load, which happens only in a run whose resources are
        // not in yet.
        Singleton<MyInfoData>::instance()->info.loaded = false;
        NoticeGlobals::mark();
        const NoticeGlobals before = NoticeGlobals::now();
        fetch(c.address);
        EXPECT_EQ(NoticeGlobals::now(), before);
    }

    // The same server trusted: the page comes through, over a verified connection.
    director.getHttp().setCaBundle(std::string(BEDROCKLY_TEST_DIR) + "/engine/tls/loopback-cert.pem");
    NoticeGlobals::mark();
    fetch(tls.url("200/notice.html"));
    EXPECT_EQ(NoticeGlobals::now(), (NoticeGlobals{60, 25, false, true, "en text"}));
}

// A self-signed certificate and its key, made by Debian's openssl for the one name given (as
// "IP:127.0.0.1" or "DNS:some.name").
bool makeCertificate(const std::string& name, const std::string& cert, const std::string& key) {
    // The tested name goes into subjectAltName alone, while the common name is the same for every
    // certificate. -nodes leaves the key without a passphrase, so the server can open it
    // unattended.
    const std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
                                " -subj /CN=bedrockly-notice-test -addext " + quoted("subjectAltName=" + name) +
                                " -keyout " + quoted(key) + " -out " + quoted(cert) + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

TEST_F(TitleFetchTest, AnHttpsPageIsTakenOnlyFromTheNameItsCertificateIsFor) {
    // Each certificate is the one the client trusts: only the name on it tells them apart.
    const struct {
        const char* name;
        const char* certifies;
        bool applied;
    } cases[] = {
        {"for the address asked", "IP:127.0.0.1", true},
        {"for another name", "DNS:notice.elsewhere.invalid", false},
        {"for another address", "IP:127.0.0.2", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string cert = dir.file("made-" + std::to_string(n) + ".pem");
        // The counter moves on only here, after both names have used it, so made-0.pem goes with
        // made-0.key and no case reuses the files of another.
        const std::string key = dir.file("made-" + std::to_string(n++) + ".key");
        ASSERT_TRUE(makeCertificate(c.certifies, cert, key)) << "openssl (Debian's package) could not make " << c.certifies;
        // Lives for one round of the loop: its destructor ends the child before the next
        // certificate is made.
        NoticeServer server(dir.path(), true, cert, key);
        ASSERT_NE(server.port(), 0);
        director.getHttp().setCaBundle(cert);
        Singleton<MyInfoData>::instance()->info.loaded = false;
        NoticeGlobals::mark();
        const NoticeGlobals before = NoticeGlobals::now();
        fetch(server.url("200/notice.html"));
        if (c.applied) EXPECT_EQ(NoticeGlobals::now(), (NoticeGlobals{60, 25, false, true, "en text"}));
        else EXPECT_EQ(NoticeGlobals::now(), before);
    }
}

TEST_F(TitleFetchTest, AnAnswerArrivingAfterTheTitleIsGoneIsDropped) {
    NoticeServer server(dir.path(), false);
    ASSERT_NE(server.port(), 0);
    SceneTitle::noticeAddress = server.url("delay/0.5/200/notice.html");
    show<SceneTitle>();
    // Marked while the answer is still held back, so the check at the end compares against values
    // set after the request went out.
    NoticeGlobals::mark();
    director.replaceScene(eng::Scene::create());
    director.stepFrame();
    // Waits until the request is really over; checking sooner would pass simply because nothing
    // had arrived. The page carries an adtime of 60, so 1234 afterwards shows that it was not
    // applied.
    ASSERT_TRUE(pumpUntil([&] { return director.getHttp().inFlight() == 0; }));
    EXPECT_EQ(NoticeGlobals::now().adtime, 1234);
}

}  // namespace
