// CurlLibrary: binds the client's libcurl functions by name and initialises curl once per process.
#include "CurlLibrary.h"

#include <mutex>
#include <utility>

namespace eng {

CurlLibrary::CurlLibrary(std::string soname) : library_(std::move(soname)) {}

bool CurlLibrary::load() {
    if (loaded_) return true;
    if (!error_.empty()) return false;
    const bool bound = library_.bind("curl_global_init", globalInit) && library_.bind("curl_url", url)
        && library_.bind("curl_url_set", urlSet) && library_.bind("curl_url_get", urlGet)
        && library_.bind("curl_url_cleanup", urlCleanup) && library_.bind("curl_free", free)
        && library_.bind("curl_easy_init", easyInit) && library_.bind("curl_easy_setopt", easySetopt)
        && library_.bind("curl_easy_getinfo", easyGetinfo) && library_.bind("curl_easy_cleanup", easyCleanup)
        && library_.bind("curl_easy_strerror", easyStrerror) && library_.bind("curl_multi_init", multiInit)
        && library_.bind("curl_multi_add_handle", multiAddHandle)
        && library_.bind("curl_multi_remove_handle", multiRemoveHandle)
        && library_.bind("curl_multi_perform", multiPerform) && library_.bind("curl_multi_info_read", multiInfoRead)
        && library_.bind("curl_multi_poll", multiPoll) && library_.bind("curl_multi_wakeup", multiWakeup)
        && library_.bind("curl_multi_cleanup", multiCleanup);
    if (!bound) {
        error_ = library_.error();
        return false;
    }
    // curl_global_init is process-wide and not thread-safe on older libcurl, and several clients
    // may make their first request at once. curl counts the calls, so one per client is harmless.
    static std::mutex initMutex;
    CURLcode result = CURLE_OK;
    {
        std::lock_guard<std::mutex> lock(initMutex);
        result = globalInit(CURL_GLOBAL_DEFAULT);
    }
    if (result != CURLE_OK) {
        error_ = "libcurl could not be initialised";
        return false;
    }
    loaded_ = true;
    return true;
}

const std::string& CurlLibrary::error() const { return error_; }

} // namespace eng
