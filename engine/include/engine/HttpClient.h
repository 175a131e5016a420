// Asynchronous HTTP GETs whose results are handed back on the thread that runs the frame loop.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

struct HttpResponse {
    std::string tag;          // whatever the caller passed to get(), to tell requests apart
    bool succeed = false;     // transfer completed and the server answered 200..299
    long responseCode = 0;    // 0 when no HTTP answer arrived (refused, timed out, TLS failure...)
    std::vector<char> data;   // the body, also kept for error statuses
    std::string error;        // human-readable reason when !succeed, empty otherwise
};

class HttpClient {
public:
    // Largest body accepted; anything bigger fails rather than eating the phone's memory.
    static constexpr std::size_t kMaxBodyBytes = 4u * 1024u * 1024u;
    // What a timeout of 0 (or less) stands for: a request must always give up some time.
    static constexpr long kDefaultConnectTimeoutSeconds = 10;
    static constexpr long kDefaultTotalTimeoutSeconds = 30;
    // Debian's soname of libcurl (the OpenSSL build the client is written against).
    static constexpr const char* kDefaultCurlLibrary = "libcurl.so.4";

    // libcurl is opened by the first get(), not at launch. When it cannot be (not installed, or
    // `curlLibrary` names no library) one line is logged and every request fails with that reason.
    HttpClient();
    explicit HttpClient(std::string curlLibrary);
    // Joins the worker. Requests still pending are cancelled and their completions never run.
    ~HttpClient();

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Queues a GET. `done` runs later, from dispatchCompleted(), never from inside get().
    // A timeout of 0 or less is this client's default for it, never "wait forever". Redirects
    // are followed within http and https, except that an https request stays on https. A body
    // larger than `maxBodyBytes` (0, or more than kMaxBodyBytes: kMaxBodyBytes) fails the request
    // as soon as it shows, without the rest being downloaded.
    void get(const std::string& url, const std::string& tag,
             std::function<void(const HttpResponse&)> done,
             long connectTimeoutSeconds = 0, long totalTimeoutSeconds = 0, std::size_t maxBodyBytes = 0);

    // The timeouts that 0 stands for in later get() calls; 0 or less keeps the built-in one.
    void setDefaultTimeouts(long connectSeconds, long totalSeconds);
    // A PEM file of the certificates to trust instead of the system's: a phone has no system
    // bundle where libcurl looks. Empty goes back to the system's. Applies to later get() calls.
    void setCaBundle(const std::string& pemPath);

    // Call from the frame loop: runs the completions of finished requests in the order they
    // finished and returns how many ran. A completion may call get() again.
    int dispatchCompleted();

    // Requests issued whose completion has not run yet (queued, transferring, or finished but
    // waiting for dispatchCompleted()).
    std::size_t inFlight() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace eng
