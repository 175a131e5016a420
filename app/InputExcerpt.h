// InputExcerpt: how the runner's error lines quote what the user gave it (options, paths, script text).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Longest stretch of the user's text an error line repeats, in characters (a stray byte counts as one).
inline constexpr std::size_t kInputExcerptChars = 60;

// The first kInputExcerptChars characters of `text`, then "..." when there was more. Printable
// UTF-8 is kept as it is; control characters, invisible format characters, bytes that are not
// UTF-8, and the backslash and double quote (so a quoted excerpt reads unambiguously) come out as
// \xNN, one per byte. The result is always one line of valid UTF-8.
std::string inputExcerpt(std::string_view text);
