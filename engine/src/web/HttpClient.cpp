// HttpClient in a page: the browser's fetch, with the desktop client's limits, results queued for the frame loop.
#include "engine/HttpClient.h"

#include "engine/Log.h"

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <utility>

// library_page.js: stops the browser's transfer behind a fetch, so that closing it cannot leave
// the transfer writing into a fetch that is gone.
extern "C" void page_fetch_abort(unsigned id);

namespace eng {

namespace {

std::string tooLargeMessage(std::size_t limit) {
    return "response body larger than " + std::to_string(limit) + " bytes";
}

} // namespace

// The browser follows redirects itself, keeps an https page's requests on https and checks
// certificates against its own store; it has no connect time-out of its own to give, so a
// request gives up when its whole time is out (the longer of the two the caller names).
struct HttpClient::Impl {
    struct Transfer {
        Impl* owner = nullptr;
        std::string tag;
        std::function<void(const HttpResponse&)> done;
        std::size_t maxBodyBytes = HttpClient::kMaxBodyBytes;
        double startedMs = 0;
        double timeoutMs = 0;
        emscripten_fetch_t* fetch = nullptr;
    };

    struct Finished {
        HttpResponse response;
        std::function<void(const HttpResponse&)> done;
    };

    std::deque<Finished> completed;
    std::set<Transfer*> active;
    std::size_t outstanding = 0;
    long defaultConnectTimeoutSeconds = HttpClient::kDefaultConnectTimeoutSeconds;
    long defaultTotalTimeoutSeconds = HttpClient::kDefaultTotalTimeoutSeconds;

    // Takes the transfer out of the running ones; its fetch is closed by the caller.
    void finish(Transfer* transfer, HttpResponse response) {
        active.erase(transfer);
        response.tag = transfer->tag;
        completed.push_back({std::move(response), std::move(transfer->done)});
        delete transfer;
    }

    static void succeeded(emscripten_fetch_t* fetch) {
        auto* transfer = static_cast<Transfer*>(fetch->userData);
        HttpResponse response;
        response.responseCode = fetch->status;
        const auto size = static_cast<std::size_t>(fetch->numBytes);
        // Whole or nothing: the body is only ever handed over complete, and never when too large.
        if (size > transfer->maxBodyBytes) {
            response.error = tooLargeMessage(transfer->maxBodyBytes);
        } else {
            response.data.assign(fetch->data, fetch->data + size);
            if (fetch->status >= 200 && fetch->status <= 299) response.succeed = true;
            else response.error = "HTTP status " + std::to_string(fetch->status);
        }
        Impl* owner = transfer->owner;
        owner->finish(transfer, std::move(response));
        emscripten_fetch_close(fetch);
    }

    static void failed(emscripten_fetch_t* fetch) {
        auto* transfer = static_cast<Transfer*>(fetch->userData);
        HttpResponse response;
        // The browser says no more than that there was no answer (refused, no such host, a page
        // of another site that does not allow this one, time out): a status of 0.
        const bool answered = fetch->status >= 100 && fetch->status < 600;
        if (answered) {
            response.responseCode = fetch->status;
            response.error = "HTTP status " + std::to_string(fetch->status);
            const auto size = static_cast<std::size_t>(fetch->numBytes);
            if (fetch->data && size <= transfer->maxBodyBytes) response.data.assign(fetch->data, fetch->data + size);
        } else if (emscripten_get_now() - transfer->startedMs >= transfer->timeoutMs) {
            response.error = "timed out after " + std::to_string(static_cast<long>(transfer->timeoutMs / 1000)) + " s";
        } else {
            response.error = "no answer from the server";
        }
        Impl* owner = transfer->owner;
        owner->finish(transfer, std::move(response));
        emscripten_fetch_close(fetch);
    }

    // A body that shows itself too large, by its declared length or by what has come so far, is
    // stopped there: the rest is never downloaded.
    static void progressed(emscripten_fetch_t* fetch) {
        auto* transfer = static_cast<Transfer*>(fetch->userData);
        const auto loaded = static_cast<std::size_t>(fetch->dataOffset + fetch->numBytes);
        const auto declared = static_cast<std::size_t>(fetch->totalBytes);
        if (loaded <= transfer->maxBodyBytes && declared <= transfer->maxBodyBytes) return;
        HttpResponse response;
        response.responseCode = fetch->status;
        response.error = tooLargeMessage(transfer->maxBodyBytes);
        Impl* owner = transfer->owner;
        owner->finish(transfer, std::move(response));
        page_fetch_abort(fetch->id);
        emscripten_fetch_close(fetch);
    }
};

HttpClient::HttpClient() : HttpClient(kDefaultCurlLibrary) {}

HttpClient::HttpClient(std::string) : impl_(std::make_unique<Impl>()) {}

HttpClient::~HttpClient() {
    for (Impl::Transfer* transfer : impl_->active) {
        page_fetch_abort(transfer->fetch->id);
        // Its callbacks must not run into a client that is gone.
        transfer->fetch->__attributes.onerror = nullptr;
        emscripten_fetch_close(transfer->fetch);
        delete transfer;
    }
    impl_->active.clear();
}

void HttpClient::get(const std::string& url, const std::string& tag, std::function<void(const HttpResponse&)> done,
                     long connectTimeoutSeconds, long totalTimeoutSeconds, std::size_t maxBodyBytes) {
    Impl& impl = *impl_;
    const long connect = connectTimeoutSeconds > 0 ? connectTimeoutSeconds : impl.defaultConnectTimeoutSeconds;
    const long total = totalTimeoutSeconds > 0 ? totalTimeoutSeconds : impl.defaultTotalTimeoutSeconds;
    ++impl.outstanding;

    auto* transfer = new Impl::Transfer;
    transfer->owner = &impl;
    transfer->tag = tag;
    transfer->done = std::move(done);
    transfer->maxBodyBytes = maxBodyBytes > 0 && maxBodyBytes < kMaxBodyBytes ? maxBodyBytes : kMaxBodyBytes;
    transfer->timeoutMs = 1000.0 * static_cast<double>(std::max(connect, total));
    transfer->startedMs = emscripten_get_now();

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<uint32_t>(transfer->timeoutMs);
    attr.userData = transfer;
    attr.onsuccess = &Impl::succeeded;
    attr.onerror = &Impl::failed;
    attr.onprogress = &Impl::progressed;
    impl.active.insert(transfer);
    // The callbacks come later, from the browser's event loop, never from inside this call.
    transfer->fetch = emscripten_fetch(&attr, url.c_str());
    if (transfer->fetch == nullptr) {
        HttpResponse response;
        response.error = "could not set up the request";
        impl.finish(transfer, std::move(response));
    }
}

void HttpClient::setDefaultTimeouts(long connectSeconds, long totalSeconds) {
    impl_->defaultConnectTimeoutSeconds = connectSeconds > 0 ? connectSeconds : kDefaultConnectTimeoutSeconds;
    impl_->defaultTotalTimeoutSeconds = totalSeconds > 0 ? totalSeconds : kDefaultTotalTimeoutSeconds;
}

// The browser trusts the certificates it trusts; a page cannot name others.
void HttpClient::setCaBundle(const std::string&) {}

int HttpClient::dispatchCompleted() {
    std::deque<Impl::Finished> batch;
    batch.swap(impl_->completed);
    int ran = 0;
    for (Impl::Finished& finished : batch) {
        --impl_->outstanding;
        if (finished.done) {
            finished.done(finished.response);
            ++ran;
        }
    }
    return ran;
}

std::size_t HttpClient::inFlight() const { return impl_->outstanding; }

} // namespace eng
