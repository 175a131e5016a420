// Which content language the desktop build asks for: the runner's --lang, else the locale.
#pragma once

#include <string>

// "ko" for Korean, "en" for everything else. `option` is the runner's --lang value (empty when not
// given); otherwise the first non-empty of LC_ALL, LC_MESSAGES and LANG decides, as the C library
// would. Any argument may be null.
std::string contentLanguageFor(const char* option, const char* lcAll, const char* lcMessages, const char* lang);

// The same with the process environment.
std::string deviceContentLanguage(const std::string& option);
