// The content language chosen at launch and the mining scene's pop-up lock.
#include "core/Static.h"

void Static::setLanguage(const std::string& code) {
    isEnglish = code != "ko";
    language = isEnglish ? "en" : "ko";
}
