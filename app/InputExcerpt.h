// InputExcerpt: how the runner's error lines quote what the user gave it (options, paths, script text).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Widest stretch of the user's text an error line repeats, in characters as written: a printable
// character counts one, an escape its four.
inline constexpr std::size_t kInputExcerptChars = 60;

// The start of `text` that fits in kInputExcerptChars, then "..." when there was more. Printable
// UTF-8 is kept as it is; control characters, invisible format characters, bytes that are not
// UTF-8, and the backslash and double quote (so a quoted excerpt reads unambiguously) come out as
// \xNN, one per byte. A character is never cut. The result is always one line of valid UTF-8.
std::string inputExcerpt(std::string_view text);
