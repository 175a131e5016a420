// HttpClient against throwaway loopback servers: delivery thread, status handling, limits, redirects, teardown, no libcurl.
#include "engine/HttpClient.h"
#include "engine/Log.h"

#include <gtest/gtest.h>

#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Polls every 5 ms for at most ~5 s; returns whether the condition became true.
bool waitFor(const std::function<bool()>& condition) {
    // 1000 rounds of 5 ms give the 5 seconds; the time the condition itself takes comes on top.
    for (int i = 0; i < 1000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(5ms);
    }
    // One last check after the final sleep, so a condition that came true during that pause still
    // counts.
    return condition();
}

// Runs the frame-loop side until `condition` holds, the way the game would.
bool pumpUntil(eng::HttpClient& client, const std::function<bool()>& condition) {
    // Dispatching comes before the check, so a completion that runs in this round can satisfy the
    // condition in the same round. Completions run on the thread that called pumpUntil.
    return waitFor([&] {
        client.dispatchCompleted();
        return condition();
    });
}

// The loopback HTTPS server's certificate, also the only one its clients trust.
const std::string kTlsCert = std::string(BEDROCKLY_TEST_DIR) + "/engine/tls/loopback-cert.pem";
const std::string kTlsKey = std::string(BEDROCKLY_TEST_DIR) + "/engine/tls/loopback-key.pem";

// A one-request-per-connection HTTP/1.1 server on 127.0.0.1, over TLS when asked. Paths:
//   /hello               200 with a small binary body
//   /missing             404 with a short body
//   /slow                200, but only once release() is called (or the client hangs up)
//   /redirect            302 to /hello
//   /redirect-file       302 to a file:// URL
//   /redirect-loop       302 to itself
//   /redirect-elsewhere  302 to the URL given to redirectElsewhereTo()
//   /sized/N             200 with N bytes and a Content-Length
//   /stream/N            200 with N bytes, no length, ended by closing the connection
class TestServer {
public:
    enum class Transport { Plain, Tls };

    // The explicit length of 9 keeps the zero byte and all that follows it; built from the bare
    // literal, the string would stop after "hi". A client that treats bodies as C strings would
    // fail the comparison.
    static const std::string& helloBody() {
        static const std::string body("hi\0there\xff", 9);
        return body;
    }

    // The socket is already listening and the port known before the accept thread starts, so url()
    // can be used as soon as the constructor returns. On failure the test is marked failed and no
    // thread is started, which the destructor allows for.
    explicit TestServer(Transport transport = Transport::Plain) {
        if (transport == Transport::Tls && !startTls()) return;
        listenFd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, so several servers can run side by side in one
        // test.
        addr.sin_port = 0;
        if (listenFd_ < 0 || bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
            || listen(listenFd_, 16) != 0) {
            ADD_FAILURE() << "test server could not listen: " << std::strerror(errno);
            return;
        }
        // Reads back which port the system picked; addr still holds 0 until then.
        socklen_t len = sizeof addr;
        getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        acceptThread_ = std::thread([this] { acceptLoop(); });
    }

    // The order matters. stop_ ends the accept loop and any held /slow response; once the accept
    // thread is joined no new handler can appear, so the list taken next is complete. The
    // listening socket and the TLS context go last, because the threads use them until they end.
    ~TestServer() {
        stop_ = true;
        if (acceptThread_.joinable()) acceptThread_.join();
        std::vector<std::thread> handlers;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            handlers.swap(handlers_);
        }
        for (std::thread& t : handlers) t.join();
        if (listenFd_ >= 0) close(listenFd_);
        if (tls_) SSL_CTX_free(tls_);
    }

    // The scheme follows from whether a TLS context exists, so callers use the same paths for both
    // transports.
    std::string url(const std::string& path) const {
        return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
    }

    // Set before the request that follows the redirect is issued.
    void redirectElsewhereTo(const std::string& target) { elsewhere_ = target; }

    // Stays released for the rest of the server's life: later /slow requests are answered without
    // waiting.
    void releaseSlow() { released_ = true; }
    // Counts replies written in full to the socket. The client may not have read them yet, so a
    // test that needs the client to be done has to wait a little longer.
    int responsesSent() const { return responsesSent_; }
    int slowWaiting() const { return slowWaiting_; }
    int slowAbandonedByClient() const { return slowAbandoned_; }

private:
    bool startTls() {
        // A client hanging up mid-write must not kill the test run; TLS writes cannot pass MSG_NOSIGNAL.
        signal(SIGPIPE, SIG_IGN);
        tls_ = SSL_CTX_new(TLS_server_method());
        if (!tls_ || SSL_CTX_use_certificate_file(tls_, kTlsCert.c_str(), SSL_FILETYPE_PEM) != 1
            || SSL_CTX_use_PrivateKey_file(tls_, kTlsKey.c_str(), SSL_FILETYPE_PEM) != 1) {
            ADD_FAILURE() << "test server could not load its certificate " << kTlsCert;
            return false;
        }
        return true;
    }

    // One connection's byte stream, in the clear or through its TLS session.
    struct Stream {
        int fd;
        SSL* ssl;
        ssize_t read(char* buffer, size_t size) {
            return ssl ? SSL_read(ssl, buffer, static_cast<int>(size)) : recv(fd, buffer, size, 0);
        }
        // A single send may take only part of the bytes, so this loops until all are written. Any
        // error or closed connection gives false, and the reply is then not counted as sent.
        bool sendAll(const std::string& bytes) {
            size_t sent = 0;
            while (sent < bytes.size()) {
                const ssize_t n = ssl ? SSL_write(ssl, bytes.data() + sent, static_cast<int>(bytes.size() - sent))
                                      : send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) return false;
                sent += static_cast<size_t>(n);
            }
            return true;
        }
    };

    // Leaves closing fd to the thread that called it, so every early return here only has to free
    // the TLS session. A client that rejects the certificate fails the handshake, and no request
    // is served.
    void handle(int fd) {
        SSL* ssl = nullptr;
        if (tls_) {
            ssl = SSL_new(tls_);
            SSL_set_fd(ssl, fd);
            if (SSL_accept(ssl) != 1) {
                SSL_free(ssl);
                return;
            }
        }
        Stream stream{fd, ssl};
        serve(stream);
        if (ssl) {
            // Tells the client that the TLS stream ends here on purpose, before the caller closes
            // the socket underneath it.
            SSL_shutdown(ssl);
            SSL_free(ssl);
        }
    }

    void acceptLoop() {
        while (!stop_) {
            pollfd p{listenFd_, POLLIN, 0};
            // Waits 5 ms at most, so the loop looks at stop_ again soon even when nobody connects.
            // Blocking in accept instead would hang the destructor's join.
            if (poll(&p, 1, 5) <= 0) continue;
            int fd = accept(listenFd_, nullptr, nullptr);
            if (fd < 0) continue;
            std::lock_guard<std::mutex> lock(mutex_);
            // Each connection gets its own thread, so a held /slow request does not stop others
            // from being answered. fd is captured by value because the loop's variable is gone by
            // the time the thread uses it.
            handlers_.emplace_back([this, fd] {
                handle(fd);
                close(fd);
            });
        }
    }

    // Each entry in extraHeaders must bring its own line ending. With body "slow" the length line
    // reads "Content-Length: 4"; with withLength false the client can only tell the end of the
    // body by the connection closing.
    static std::string response(const std::string& status, const std::string& extraHeaders,
                                const std::string& body, bool withLength = true) {
        std::string r = "HTTP/1.1 " + status + "\r\nConnection: close\r\n" + extraHeaders;
        if (withLength) r += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        return r + "\r\n" + body;
    }

    // True when the peer closed its end while we were holding the response back.
    static bool peerClosed(int fd) {
        pollfd p{fd, POLLIN, 0};
        // Nothing to read within 5 ms means the peer is still there. The wait also paces the /slow
        // loop, which would otherwise spin.
        if (poll(&p, 1, 5) <= 0) return false;
        char c;
        // MSG_PEEK leaves any waiting byte in the socket. A result of 0 is an orderly close and a
        // negative one an error; both count as gone.
        return recv(fd, &c, 1, MSG_PEEK) <= 0;
    }

    void serve(Stream& stream) {
        const int fd = stream.fd;
        std::string request;
        char buffer[1024];
        // The request may arrive in pieces, so reading goes on until the blank line that ends the
        // headers. If the client leaves before that, there is nothing to answer.
        while (request.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = stream.read(buffer, sizeof buffer);
            if (n <= 0) return;
            request.append(buffer, static_cast<size_t>(n));
        }
        // For "GET /hello HTTP/1.1" start is 4 and the next space is at 10, so the path is the 6
        // characters "/hello".
        const size_t start = request.find(' ') + 1;
        const std::string path = request.substr(start, request.find(' ', start) - start);

        std::string reply;
        if (path == "/hello") {
            reply = response("200 OK", "", helloBody());
        } else if (path == "/slow") {
            // Counted before the wait begins, so a test can tell that the request has arrived and
            // is being held.
            ++slowWaiting_;
            // Checking stop_ as well lets the destructor join this thread even if no test ever
            // releases it.
            while (!released_ && !stop_) {
                if (peerClosed(fd)) {
                    ++slowAbandoned_;
                    return;
                }
            }
            reply = response("200 OK", "", "slow");
        } else if (path == "/redirect") {
            reply = response("302 Found", "Location: /hello\r\n", "");
        } else if (path == "/redirect-file") {
            reply = response("302 Found", "Location: file:///etc/hostname\r\n", "");
        } else if (path == "/redirect-loop") {
            reply = response("302 Found", "Location: /redirect-loop\r\n", "");
        } else if (path == "/redirect-elsewhere") {
            reply = response("302 Found", "Location: " + elsewhere_ + "\r\n", "");
        } else if (path.rfind("/sized/", 0) == 0) {
            // rfind with position 0 only matches at the start of the path. "/sized/" is 7
            // characters long, so "/sized/1000" leaves "1000" as the number of bytes.
            reply = response("200 OK", "", std::string(std::stoul(path.substr(7)), 'x'));
        } else if (path.rfind("/stream/", 0) == 0) {
            reply = response("200 OK", "", std::string(std::stoul(path.substr(8)), 'x'), false);
        } else {
            reply = response("404 Not Found", "", "no such thing");
        }
        if (stream.sendAll(reply)) ++responsesSent_;
    }

    // Null for a plain server; this alone decides the scheme in url() and whether connections get
    // a TLS session.
    SSL_CTX* tls_ = nullptr;
    std::string elsewhere_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> released_{false};
    std::atomic<int> responsesSent_{0};
    std::atomic<int> slowWaiting_{0};
    std::atomic<int> slowAbandoned_{0};
    std::thread acceptThread_;
    std::mutex mutex_;
    // Finished threads stay here until the destructor joins them. Guarded by mutex_.
    std::vector<std::thread> handlers_;
};

// A port that was free a moment ago and has nobody listening on it now.
int refusedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in addr is still 0, so the system picks one. The socket is bound but never listens.
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

// Issues one GET and pumps until its completion has run.
std::optional<eng::HttpResponse> fetch(const std::string& url, long totalTimeoutSeconds = 30, size_t maxBodyBytes = 0) {
    // A new client for each call, so no connection or setting carries over between cases. The
    // result is empty if nothing was delivered within pumpUntil's 5 seconds, even though the
    // default transfer timeout is 30, so callers check has_value() first.
    eng::HttpClient client;
    client.setCaBundle(kTlsCert);
    std::optional<eng::HttpResponse> result;
    client.get(url, "one", [&](const eng::HttpResponse& r) { result = r; }, 10, totalTimeoutSeconds, maxBodyBytes);
    pumpUntil(client, [&] { return result.has_value(); });
    return result;
}

// Copies by range, so zero bytes in the body survive.
std::string bodyOf(const eng::HttpResponse& r) { return std::string(r.data.begin(), r.data.end()); }

TEST(HttpClient, DeliversOnlyFromDispatchOnTheCallingThread) {
    TestServer server;
    eng::HttpClient client;
    EXPECT_EQ(client.inFlight(), 0u);

    std::optional<eng::HttpResponse> result;
    std::thread::id deliveredOn;
    client.get(server.url("/hello"), "greeting", [&](const eng::HttpResponse& r) {
        result = r;
        deliveredOn = std::this_thread::get_id();
    });

    // Give the worker every chance to finish; without a dispatch nothing may be delivered.
    ASSERT_TRUE(waitFor([&] { return server.responsesSent() == 1; }));
    // The server counts its reply when written, which is before the client has taken it in; the
    // pause gives the worker time to finish the transfer.
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(result.has_value());
    // A request that has finished but not been delivered still counts as in flight.
    EXPECT_EQ(client.inFlight(), 1u);

    int ran = 0;
    // dispatchCompleted() returns how many completions it ran; the value is kept so the next line
    // can check that it was exactly one.
    ASSERT_TRUE(waitFor([&] { return (ran = client.dispatchCompleted()) > 0; }));
    EXPECT_EQ(ran, 1);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(deliveredOn, std::this_thread::get_id());
    EXPECT_TRUE(result->succeed);
    EXPECT_EQ(result->responseCode, 200);
    EXPECT_EQ(result->tag, "greeting");
    EXPECT_EQ(bodyOf(*result), TestServer::helloBody());
    EXPECT_EQ(result->error, "");
    EXPECT_EQ(client.inFlight(), 0u);
    // A second dispatch finds nothing: each completion runs once.
    EXPECT_EQ(client.dispatchCompleted(), 0);
}

TEST(HttpClient, FollowsRedirectsWithinHttp) {
    TestServer server;
    auto result = fetch(server.url("/redirect"));
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->succeed) << result->error;
    // The code is that of the final answer, not the 302 on the way.
    EXPECT_EQ(result->responseCode, 200);
    EXPECT_EQ(bodyOf(*result), TestServer::helloBody());
}

TEST(HttpClient, FailuresAreDeliveredWithTheirCode) {
    TestServer server;
    struct Case {
        const char* name;
        std::string url;
        long totalTimeoutSeconds;
        long expectedCode;
        std::string expectedBody;   // an error page is still handed over
        std::string errorMentions;  // empty: any non-empty message will do
    };
    // The code tells how far a request got: 0 when no response arrived at all, 302 when a redirect
    // was received but not followed to an end. The 1 second timeout is well below the 5 seconds
    // that fetch() waits.
    const Case cases[] = {
        {"not found", server.url("/missing"), 30, 404, "no such thing", "404"},
        {"connection refused", "http://127.0.0.1:" + std::to_string(refusedPort()) + "/hello", 30, 0, "", ""},
        {"timed out", server.url("/slow"), 1, 0, "", ""},
        // A local file must never be readable through this client.
        {"non-http scheme", "file:///etc/hostname", 30, 0, "", ""},
        {"redirect to a non-http scheme", server.url("/redirect-file"), 30, 302, "", ""},
        {"redirect loop", server.url("/redirect-loop"), 30, 302, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = fetch(c.url, c.totalTimeoutSeconds);
        ASSERT_TRUE(result.has_value());
        EXPECT_FALSE(result->succeed);
        EXPECT_EQ(result->responseCode, c.expectedCode);
        EXPECT_EQ(bodyOf(*result), c.expectedBody);
        EXPECT_NE(result->error, "");
        // Searching for an empty string finds it at position 0, so cases without a required
        // wording always pass here; the line above still demands some message.
        EXPECT_NE(result->error.find(c.errorMentions), std::string::npos) << result->error;
    }
}

TEST(HttpClient, AnHttpsRequestStaysOnHttpsThroughRedirects) {
    TestServer plain;
    TestServer secure(TestServer::Transport::Tls);
    plain.redirectElsewhereTo(secure.url("/hello"));
    secure.redirectElsewhereTo(plain.url("/hello"));
    std::string upperCase = secure.url("/redirect-elsewhere");
    upperCase.replace(0, 5, "HTTPS");
    struct Case {
        const char* name;
        std::string url;
        bool succeed;
        long expectedCode;
        int plainResponses;  // what the clear-text server answers on the way
    };
    const Case cases[] = {
        {"https", secure.url("/hello"), true, 200, 0},
        {"https to https", secure.url("/redirect"), true, 200, 0},
        {"http to https", plain.url("/redirect-elsewhere"), true, 200, 1},
        {"https to http", secure.url("/redirect-elsewhere"), false, 302, 0},
        {"HTTPS to http", upperCase, false, 302, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The plain server lives through all cases, so only the difference counts. "http to https"
        // expects 1, the plain server's own redirect; "https to http" expects 0, which shows that
        // the request was refused before it was sent in the clear.
        const int plainBefore = plain.responsesSent();
        auto result = fetch(c.url);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->succeed, c.succeed) << result->error;
        EXPECT_EQ(result->responseCode, c.expectedCode);
        // A refused redirect hands over no body, since the redirect reply itself is empty.
        EXPECT_EQ(bodyOf(*result), c.succeed ? TestServer::helloBody() : "");
        EXPECT_EQ(plain.responsesSent() - plainBefore, c.plainResponses);
    }
}

TEST(HttpClient, ATimeoutOfZeroOrLessIsTheDefaultNotForever) {
    TestServer server;
    for (const long timeout : {0L, -1L}) {
        SCOPED_TRACE(timeout);
        // The default total is set to 1 second, so if 0 or -1 falls back to it the stalled request
        // ends well within pumpUntil's 5 seconds. Taken as "no limit", it would still be waiting
        // and the assertion would fail.
        eng::HttpClient client;
        client.setDefaultTimeouts(0, 1); // 0 keeps the built-in connect timeout
        std::optional<eng::HttpResponse> result;
        client.get(server.url("/slow"), "slow", [&](const eng::HttpResponse& r) { result = r; }, timeout, timeout);
        ASSERT_TRUE(pumpUntil(client, [&] { return result.has_value(); })) << "still waiting on a stalled server";
        EXPECT_FALSE(result->succeed);
        EXPECT_EQ(result->responseCode, 0);
        EXPECT_NE(result->error.find("timed out"), std::string::npos) << result->error;
    }
}

TEST(HttpClient, BodiesAreCappedWhetherOrNotTheLengthIsAnnounced) {
    TestServer server;
    const size_t cap = eng::HttpClient::kMaxBodyBytes;
    struct Case {
        std::string path;
        size_t limit;  // asked for by the request; 0 the client's own
        bool succeed;
        size_t applies; // the limit that holds
    };
    // Each limit is tried at the exact size, which must pass, and one byte above, which must fail.
    // /sized announces its length up front, while with /stream the excess only shows as the bytes
    // arrive, so both ways of noticing it are covered.
    const Case cases[] = {
        {"/sized/" + std::to_string(cap), 0, true, cap},
        {"/sized/" + std::to_string(cap + 1), 0, false, cap},
        {"/stream/" + std::to_string(cap), 0, true, cap},
        {"/stream/" + std::to_string(cap + 1), 0, false, cap},
        {"/sized/1000", 1000, true, 1000},
        {"/sized/1001", 1000, false, 1000},
        {"/stream/1001", 1000, false, 1000},
        // A request cannot raise the client's own limit.
        {"/sized/" + std::to_string(cap + 1), 2 * cap, false, cap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " limit " + std::to_string(c.limit));
        auto result = fetch(server.url(c.path), 30, c.limit);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->succeed, c.succeed) << result->error;
        if (c.succeed) {
            // In the succeeding cases the body is exactly as large as the limit, so one number
            // serves for both.
            EXPECT_EQ(result->data.size(), c.applies);
        } else {
            // A body that is too large is dropped whole; no cut-off part is handed over. The
            // message names the limit that applied, for example "larger than 1000".
            EXPECT_TRUE(result->data.empty());
            EXPECT_NE(result->error.find("larger than " + std::to_string(c.applies)), std::string::npos)
                << result->error;
        }
    }
}

TEST(HttpClient, CompletionsRunInTheOrderRequestsFinished) {
    TestServer server;
    eng::HttpClient client;
    std::vector<std::string> order;
    auto record = [&](const eng::HttpResponse& r) { order.push_back(r.tag); };
    client.get(server.url("/slow"), "slow", record);
    // The slow request must have reached the server before the fast one is issued. That makes the
    // order of finishing the reverse of the order of asking, so the test can tell the two apart.
    ASSERT_TRUE(waitFor([&] { return server.slowWaiting() == 1; }));
    client.get(server.url("/hello"), "fast", record);
    ASSERT_TRUE(pumpUntil(client, [&] { return order.size() == 1; }));
    // The held request is the one still in flight.
    EXPECT_EQ(client.inFlight(), 1u);

    server.releaseSlow();
    ASSERT_TRUE(pumpUntil(client, [&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"fast", "slow"}));
    EXPECT_EQ(client.inFlight(), 0u);
}

TEST(HttpClient, CompletionCanIssueAnotherRequest) {
    TestServer server;
    eng::HttpClient client;
    std::vector<std::string> delivered;
    // Starts at a count the test can never produce, so a completion that did not set it would
    // show.
    size_t inFlightInsideFirst = 99;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::thread::id secondDeliveredOn;
    // The first request ends in a 404, so this also covers asking again after a failure. get() is
    // called from inside dispatchCompleted(), which therefore has to cope with new requests while
    // it runs completions.
    client.get(server.url("/missing"), "first", [&](const eng::HttpResponse& r) {
        delivered.push_back(r.tag);
        client.get(server.url("/hello"), "second", [&](const eng::HttpResponse& second) {
            secondDeliveredOn = std::this_thread::get_id();
            delivered.push_back(second.tag + (second.succeed ? " ok" : " failed"));
        });
        inFlightInsideFirst = client.inFlight();
    });
    ASSERT_TRUE(pumpUntil(client, [&] { return delivered.size() == 2; }));
    EXPECT_EQ(delivered, (std::vector<std::string>{"first", "second ok"}));
    EXPECT_EQ(secondDeliveredOn, mainThread);
    // The running completion no longer counts; the one it just issued does.
    EXPECT_EQ(inFlightInsideFirst, 1u);
    EXPECT_EQ(client.inFlight(), 0u);
}

TEST(HttpClient, DestroyingTheClientCancelsWithoutRunningCompletions) {
    TestServer server;
    // Atomic and declared outside the block, so a completion run on any thread, even during the
    // client's destruction, would be counted.
    std::atomic<int> ran{0};
    auto start = std::chrono::steady_clock::now();
    {
        eng::HttpClient client;
        client.get(server.url("/hello"), "finished", [&](const eng::HttpResponse&) { ++ran; });
        client.get(server.url("/slow"), "in flight", [&](const eng::HttpResponse&) { ++ran; });
        // Sets up both states at once: one request answered, the other held by the server. Nothing
        // calls dispatchCompleted(), so the finished one stays undelivered.
        ASSERT_TRUE(waitFor([&] { return server.responsesSent() == 1 && server.slowWaiting() == 1; }));
        std::this_thread::sleep_for(50ms); // lets the finished one reach the completed queue
        // Taken again as the last step in the block, so the time measured is that of the client's
        // destructor and not of the setup.
        start = std::chrono::steady_clock::now();
    }
    // Shutdown must not sit out the 30 s transfer timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_EQ(ran, 0);
    // The server sees the connection close, which shows that the transfer was really ended and not
    // just forgotten.
    EXPECT_TRUE(waitFor([&] { return server.slowAbandonedByClient() == 1; }));
}

TEST(HttpClient, WithoutLibcurlEveryRequestFailsWithTheReason) {
    TestServer server;
    // Made before the client, so the message is caught whether it is logged on construction or by
    // the first request.
    eng::LogCapture log;
    eng::HttpClient client("libcurl-no-such.so.4");
    std::vector<eng::HttpResponse> delivered;
    for (const char* tag : {"first", "second"})
        client.get(server.url("/hello"), tag, [&](const eng::HttpResponse& r) { delivered.push_back(r); });
    EXPECT_TRUE(delivered.empty()); // never from inside get(), even when it fails at once
    // Both failures were queued, and a single dispatch delivers them in the order they were
    // issued.
    EXPECT_EQ(client.dispatchCompleted(), 2);
    ASSERT_EQ(delivered.size(), 2u);
    for (const eng::HttpResponse& r : delivered) {
        SCOPED_TRACE(r.tag);
        EXPECT_FALSE(r.succeed);
        EXPECT_EQ(r.responseCode, 0);
        EXPECT_NE(r.error.find("libcurl-no-such.so.4"), std::string::npos) << r.error;
    }
    EXPECT_EQ(delivered[0].tag, "first");
    EXPECT_EQ(delivered[1].tag, "second");
    EXPECT_EQ(client.inFlight(), 0u);
    // The server is up and reachable, so 0 shows that nothing was fetched by some other route.
    EXPECT_EQ(server.responsesSent(), 0);
    // Said once, not once a request.
    int lines = 0;
    // The comparison adds 1 for each line that names the library and 0 for the rest.
    for (const std::string& line : log.lines()) lines += line.find("libcurl-no-such.so.4") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

} // namespace
