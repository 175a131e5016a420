// Any bytes as the title's notice page, cut as the title cuts a body: never undefined behaviour, a document refused changes none of the run's settings, and the ad values stay in their ranges.
#include "core/Settings.h"
#include "scenes/NoticeDocument.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // From the body's first "{" to its last "}", as the title takes a page.
    std::string text(reinterpret_cast<const char*>(data), size);
    const size_t open = text.find('{');
    text = open == std::string::npos ? std::string() : text.substr(open);
    const size_t close = text.rfind('}');
    if (close != std::string::npos) text.erase(close + 1);

    TIME_24 = 3600;
    ADSTAR = 10;
    ISADVIEW = true;
    ISGONJI = false;
    GONJITXT = "unchanged";
    NoticeDocument notice;
    const bool whole = notice.parse(text);
    notice.apply(size % 2 == 0);
    if (!whole && (TIME_24 != 3600 || ADSTAR != 10 || !ISADVIEW || ISGONJI || GONJITXT != "unchanged")) std::abort();
    // Whatever the page says, no negative or oversized payment or wait.
    if (TIME_24 < 0 || TIME_24 > NoticeDocument::kMaxAdSeconds) std::abort();
    if (ADSTAR < 0 || ADSTAR > NoticeDocument::kMaxAdStars) std::abort();
    // A value out of range, or with no digit at all, keeps the one before.
    const int stars = NoticeDocument::leadingInt(notice.adstar);
    const bool usable = notice.adstar.find_first_of("0123456789") != std::string::npos && stars >= 0 &&
                        stars <= NoticeDocument::kMaxAdStars;
    if (whole && !usable && ADSTAR != 10) std::abort();
    return 0;
}
