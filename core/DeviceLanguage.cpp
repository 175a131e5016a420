// Which content language the desktop build asks for: the runner's --lang, else the locale.
#include "core/DeviceLanguage.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// A locale name is language[_territory][.codeset][@modifier]; only the language part counts, so
// "ko_KR.UTF-8" is Korean but "kok_IN" (Konkani) is not.
bool namesKorean(const char* name) {
    if (std::tolower(static_cast<unsigned char>(name[0])) != 'k') return false;
    if (std::tolower(static_cast<unsigned char>(name[1])) != 'o') return false;
    const char after = name[2];
    return after == '\0' || after == '_' || after == '-' || after == '.' || after == '@';
}

bool present(const char* value) { return value && value[0] != '\0'; }

}  // namespace

std::string contentLanguageFor(const char* option, const char* lcAll, const char* lcMessages, const char* lang) {
    const char* chosen = nullptr;
    for (const char* candidate : {option, lcAll, lcMessages, lang}) {
        if (present(candidate)) {
            chosen = candidate;
            break;
        }
    }
    return chosen && namesKorean(chosen) ? "ko" : "en";
}

std::string deviceContentLanguage(const std::string& option) {
    return contentLanguageFor(option.c_str(), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}
