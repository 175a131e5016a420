// Any bytes as the title's notice document: never undefined behaviour, and a document refused changes none of the run's settings.
#include "core/UtilImage.h"
#include "scenes/NoticeDocument.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    TIME_24 = 3600;
    ADSTAR = 10;
    ISADVIEW = true;
    ISGONJI = false;
    GONJITXT = "unchanged";
    NoticeDocument notice;
    const bool whole = notice.parse(text);
    notice.apply(size % 2 == 0);
    if (!whole && (TIME_24 != 3600 || ADSTAR != 10 || !ISADVIEW || ISGONJI || GONJITXT != "unchanged")) std::abort();
    if (whole && TIME_24 != NoticeDocument::leadingInt(notice.adtime)) std::abort();
    return 0;
}
