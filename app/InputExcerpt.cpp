// InputExcerpt: how the runner's error lines quote what the user gave it (options, paths, script text).
#include "InputExcerpt.h"

#include "engine/TextEscape.h"

std::string inputExcerpt(std::string_view text) {
    bool cut = false;
    std::string out = eng::escapedText(text, kInputExcerptChars, &cut);
    if (cut) out += "...";
    return out;
}
