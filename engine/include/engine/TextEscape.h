// How a line of diagnostics shows text that came from elsewhere: a label, a script, a path.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace eng {

// Printable UTF-8 stays as it is; control characters (NUL among them), invisible format
// characters, bytes that are not UTF-8, and the backslash and double quote (so a quoted text reads
// unambiguously) come out as \xNN, one per byte. The result is one line of valid UTF-8 with
// nothing a terminal would hide, reorder or stop at. At most `width` characters are written, a
// printable character counting one and an escape its four; a character is never cut, and `cut`
// (when given) says whether some of the text was left out.
std::string escapedText(std::string_view text, std::size_t width = std::string_view::npos, bool* cut = nullptr);

} // namespace eng
