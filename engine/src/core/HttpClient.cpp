// HttpClient: one libcurl multi handle driven by a private worker thread, results queued for the frame loop.
#include "engine/HttpClient.h"

#include "CurlLibrary.h"

#include "engine/Log.h"

#include <strings.h>

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace eng {

namespace {

struct Request {
    std::string url;
    std::string tag;
    std::function<void(const HttpResponse&)> done;
    long connectTimeoutSeconds = 0;  // already resolved: never 0
    long totalTimeoutSeconds = 0;
    std::string caBundle;            // empty: the system's
    std::size_t maxBodyBytes = 0;    // already resolved: never 0
};

struct Finished {
    HttpResponse response;
    std::function<void(const HttpResponse&)> done;
};

// Lives as long as its easy handle; curl writes into it from the worker thread only.
struct Transfer {
    std::string tag;
    std::function<void(const HttpResponse&)> done;
    std::vector<char> body;
    std::size_t maxBodyBytes = HttpClient::kMaxBodyBytes;
    bool bodyTooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

std::string tooLargeMessage(std::size_t limit) {
    return "response body larger than " + std::to_string(limit) + " bytes";
}

size_t writeBody(char* ptr, size_t size, size_t nmemb, void* userdata) {
    auto* transfer = static_cast<Transfer*>(userdata);
    const size_t bytes = size * nmemb;
    if (transfer->body.size() + bytes > transfer->maxBodyBytes) {
        transfer->bodyTooLarge = true;
        transfer->body.clear();
        transfer->body.shrink_to_fit();
        return 0; // anything but `bytes` makes curl abort with CURLE_WRITE_ERROR
    }
    transfer->body.insert(transfer->body.end(), ptr, ptr + bytes);
    return bytes;
}

// Read the way curl reads the URL it is given, so the two cannot disagree about the scheme. A URL
// curl could not parse fails anyway; it gets the strictest choice all the same.
bool isHttps(const CurlLibrary& curl, const std::string& url) {
    CURLU* parsed = curl.url();
    if (parsed == nullptr) return true;
    bool https = true;
    char* scheme = nullptr;
    if (curl.urlSet(parsed, CURLUPART_URL, url.c_str(), CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK
        && curl.urlGet(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK) {
        https = strcasecmp(scheme, "https") == 0;
    }
    curl.free(scheme);
    curl.urlCleanup(parsed);
    return https;
}

// Security options are checked: if one cannot be set the request must fail, not run unprotected.
bool configure(const CurlLibrary& curl, CURL* easy, const Request& request, Transfer* transfer) {
    bool ok = true;
    auto set = [&](CURLcode code) { ok = ok && code == CURLE_OK; };
    set(curl.easySetopt(easy, CURLOPT_URL, request.url.c_str()));
    set(curl.easySetopt(easy, CURLOPT_WRITEFUNCTION, &writeBody));
    set(curl.easySetopt(easy, CURLOPT_WRITEDATA, transfer));
    set(curl.easySetopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer));
    // Signals would hit whichever thread the game happens to be running.
    set(curl.easySetopt(easy, CURLOPT_NOSIGNAL, 1L));
    set(curl.easySetopt(easy, CURLOPT_SSL_VERIFYPEER, 1L));
    set(curl.easySetopt(easy, CURLOPT_SSL_VERIFYHOST, 2L));
    set(curl.easySetopt(easy, CURLOPT_FOLLOWLOCATION, 1L));
    set(curl.easySetopt(easy, CURLOPT_MAXREDIRS, 5L));
    // What was asked for over TLS must not be answered in the clear by way of a redirect.
    const bool httpsOnly = isHttps(curl, request.url);
#if LIBCURL_VERSION_NUM >= 0x075500
    set(curl.easySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https"));
    set(curl.easySetopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, httpsOnly ? "https" : "http,https"));
#else
    set(curl.easySetopt(easy, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS)));
    set(curl.easySetopt(easy, CURLOPT_REDIR_PROTOCOLS,
                         httpsOnly ? static_cast<long>(CURLPROTO_HTTPS) : static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS)));
#endif
    if (!request.caBundle.empty()) set(curl.easySetopt(easy, CURLOPT_CAINFO, request.caBundle.c_str()));
    // Rejects a declared oversized body before any of it is downloaded; writeBody catches the rest.
    set(curl.easySetopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes)));
    set(curl.easySetopt(easy, CURLOPT_CONNECTTIMEOUT, request.connectTimeoutSeconds));
    set(curl.easySetopt(easy, CURLOPT_TIMEOUT, request.totalTimeoutSeconds));
    return ok;
}

HttpResponse failure(const std::string& tag, const std::string& error) {
    HttpResponse response;
    response.tag = tag;
    response.error = error;
    return response;
}

} // namespace

struct HttpClient::Impl {
    explicit Impl(std::string curlLibrary) : curl(std::move(curlLibrary)) {}

    mutable std::mutex mutex;
    std::deque<Request> pending;     // guarded by mutex
    std::deque<Finished> completed;  // guarded by mutex
    std::size_t outstanding = 0;     // guarded by mutex
    bool stopping = false;           // guarded by mutex
    bool curlUnavailable = false;    // guarded by mutex

    // Copied into each request as it is made; guarded by mutex.
    long defaultConnectTimeoutSeconds = HttpClient::kDefaultConnectTimeoutSeconds;
    long defaultTotalTimeoutSeconds = HttpClient::kDefaultTotalTimeoutSeconds;
    std::string caBundle;

    // Loaded by the first get(), before the worker exists; read-only from then on.
    CurlLibrary curl;
    CURLM* multi = nullptr;
    std::thread worker;
    // Touched by the worker only while it runs; the destructor cleans up after the join so that
    // captured state in completions is released on the owner's thread.
    std::map<CURL*, std::unique_ptr<Transfer>> active;

    void deliver(Finished finished) {
        std::lock_guard<std::mutex> lock(mutex);
        completed.push_back(std::move(finished));
    }

    // Called with mutex held. Returns an error message, empty on success.
    std::string startWorkerLocked() {
        if (!curl.load()) {
            // Once per client: the library is not retried, so later requests fail the same way quietly.
            if (!curlUnavailable) logLine("http: %s, requests fail", curl.error().c_str());
            curlUnavailable = true;
            return "HTTP is unavailable: " + curl.error();
        }
        if (multi == nullptr && (multi = curl.multiInit()) == nullptr)
            return "libcurl multi handle could not be created";
        try {
            worker = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            return "could not start the HTTP worker thread";
        }
        return {};
    }

    void start(Request request) {
        auto transfer = std::make_unique<Transfer>();
        transfer->tag = std::move(request.tag);
        transfer->done = std::move(request.done);
        transfer->maxBodyBytes = request.maxBodyBytes;
        CURL* easy = curl.easyInit();
        if (easy == nullptr || !configure(curl, easy, request, transfer.get())
            || curl.multiAddHandle(multi, easy) != CURLM_OK) {
            if (easy != nullptr) curl.easyCleanup(easy);
            deliver({failure(transfer->tag, "could not set up the request"), std::move(transfer->done)});
            return;
        }
        active.emplace(easy, std::move(transfer));
    }

    void finish(CURL* easy, CURLcode result) {
        auto found = active.find(easy);
        if (found == active.end()) return;
        std::unique_ptr<Transfer> transfer = std::move(found->second);
        active.erase(found);
        curl.multiRemoveHandle(multi, easy);

        HttpResponse response;
        response.tag = transfer->tag;
        curl.easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &response.responseCode);
        if (transfer->bodyTooLarge || result == CURLE_FILESIZE_EXCEEDED) {
            response.error = tooLargeMessage(transfer->maxBodyBytes);
        } else if (result != CURLE_OK) {
            response.error = transfer->errorBuffer[0] != '\0' ? transfer->errorBuffer : curl.easyStrerror(result);
        } else if (response.responseCode < 200 || response.responseCode > 299) {
            response.error = "HTTP status " + std::to_string(response.responseCode);
        } else {
            response.succeed = true;
        }
        if (!transfer->bodyTooLarge) response.data = std::move(transfer->body);

        curl.easyCleanup(easy);
        deliver({std::move(response), std::move(transfer->done)});
    }

    void run() {
        for (;;) {
            std::deque<Request> incoming;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (stopping) return;
                incoming.swap(pending);
            }
            for (Request& request : incoming) start(std::move(request));

            int running = 0;
            curl.multiPerform(multi, &running);
            int left = 0;
            while (CURLMsg* message = curl.multiInfoRead(multi, &left)) {
                if (message->msg == CURLMSG_DONE) finish(message->easy_handle, message->data.result);
            }
            // get() and the destructor interrupt this wait with curl_multi_wakeup.
            curl.multiPoll(multi, nullptr, 0, 1000, nullptr);
        }
    }
};

HttpClient::HttpClient() : HttpClient(kDefaultCurlLibrary) {}

HttpClient::HttpClient(std::string curlLibrary) : impl_(std::make_unique<Impl>(std::move(curlLibrary))) {}

HttpClient::~HttpClient() {
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->stopping = true;
    }
    if (impl_->worker.joinable()) {
        impl_->curl.multiWakeup(impl_->multi);
        impl_->worker.join();
    }
    for (auto& entry : impl_->active) {
        impl_->curl.multiRemoveHandle(impl_->multi, entry.first);
        impl_->curl.easyCleanup(entry.first);
    }
    impl_->active.clear();
    if (impl_->multi != nullptr) impl_->curl.multiCleanup(impl_->multi);
}

void HttpClient::get(const std::string& url, const std::string& tag,
                     std::function<void(const HttpResponse&)> done,
                     long connectTimeoutSeconds, long totalTimeoutSeconds, std::size_t maxBodyBytes) {
    Impl& impl = *impl_;
    std::string setupError;
    {
        std::lock_guard<std::mutex> lock(impl.mutex);
        // curl reads 0 as "no limit" (or its own 300 s for connecting): a stalled server would keep
        // the request, and whatever waits on it, forever.
        const long connect = connectTimeoutSeconds > 0 ? connectTimeoutSeconds : impl.defaultConnectTimeoutSeconds;
        const long total = totalTimeoutSeconds > 0 ? totalTimeoutSeconds : impl.defaultTotalTimeoutSeconds;
        ++impl.outstanding;
        if (!impl.worker.joinable()) setupError = impl.startWorkerLocked();
        if (setupError.empty()) {
            const std::size_t limit = maxBodyBytes > 0 && maxBodyBytes < kMaxBodyBytes ? maxBodyBytes : kMaxBodyBytes;
            impl.pending.push_back({url, tag, std::move(done), connect, total, impl.caBundle, limit});
        } else {
            // Still delivered through dispatchCompleted() so callers have one code path.
            impl.completed.push_back({failure(tag, setupError), std::move(done)});
        }
    }
    if (setupError.empty()) impl.curl.multiWakeup(impl.multi);
}

void HttpClient::setDefaultTimeouts(long connectSeconds, long totalSeconds) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->defaultConnectTimeoutSeconds = connectSeconds > 0 ? connectSeconds : kDefaultConnectTimeoutSeconds;
    impl_->defaultTotalTimeoutSeconds = totalSeconds > 0 ? totalSeconds : kDefaultTotalTimeoutSeconds;
}

void HttpClient::setCaBundle(const std::string& pemPath) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->caBundle = pemPath;
}

int HttpClient::dispatchCompleted() {
    std::deque<Finished> batch;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        batch.swap(impl_->completed);
    }
    int ran = 0;
    for (Finished& finished : batch) {
        {
            std::lock_guard<std::mutex> lock(impl_->mutex);
            --impl_->outstanding;
        }
        if (finished.done) {
            finished.done(finished.response);
            ++ran;
        }
    }
    return ran;
}

std::size_t HttpClient::inFlight() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->outstanding;
}

} // namespace eng
