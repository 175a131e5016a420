// The libcurl functions the HTTP client calls, bound from the library when the first request is made.
#pragma once

#include "engine/SharedLibrary.h"

#include <curl/curl.h>

#include <string>

namespace eng {

// Only curl's headers are used at build time; the launch never binds libcurl and its TLS, LDAP,
// Kerberos... stack. Each member has the type of the curl function it stands for (curl_easy_setopt
// → easySetopt), taken from the header so the two cannot drift apart.
class CurlLibrary {
public:
    explicit CurlLibrary(std::string soname);

    // Opens and binds everything, then runs curl's process-wide init. Idempotent, and tried once:
    // false with a one-line reason in error() when the library or any function is missing.
    bool load();
    const std::string& error() const;

    decltype(&::curl_global_init) globalInit = nullptr;
    decltype(&::curl_url) url = nullptr;
    decltype(&::curl_url_set) urlSet = nullptr;
    decltype(&::curl_url_get) urlGet = nullptr;
    decltype(&::curl_url_cleanup) urlCleanup = nullptr;
    decltype(&::curl_free) free = nullptr;
    decltype(&::curl_easy_init) easyInit = nullptr;
    decltype(&::curl_easy_setopt) easySetopt = nullptr;
    decltype(&::curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&::curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&::curl_easy_strerror) easyStrerror = nullptr;
    decltype(&::curl_multi_init) multiInit = nullptr;
    decltype(&::curl_multi_add_handle) multiAddHandle = nullptr;
    decltype(&::curl_multi_remove_handle) multiRemoveHandle = nullptr;
    decltype(&::curl_multi_perform) multiPerform = nullptr;
    decltype(&::curl_multi_info_read) multiInfoRead = nullptr;
    decltype(&::curl_multi_poll) multiPoll = nullptr;
    decltype(&::curl_multi_wakeup) multiWakeup = nullptr;
    decltype(&::curl_multi_cleanup) multiCleanup = nullptr;

private:
    SharedLibrary library_;
    bool loaded_ = false;
    std::string error_;
};

} // namespace eng
