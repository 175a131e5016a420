// StripManifest: reads the list of digit strips to draw, one strip a line.
#include "StripManifest.h"

#include "ToolNumbers.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace digits {

namespace {

// Turns manifest text into a list of StripSpec, stopping at the first line it cannot accept. load
// reads the whole file and hands it to parse, which takes a line as a file name followed by
// key=value words and gives each pair to applyField. applyField words the reason for a refusal,
// and parse puts the manifest's name and line number in front. A refused line empties the list,
// strips from earlier lines included.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, sep)) parts.push_back(part);
    // getline yields no last piece after a closing separator; adding it makes "ff0000," two parts,
    // so the empty second colour is refused.
    if (!s.empty() && s.back() == sep) parts.emplace_back();
    return parts;
}

using tools::parseInt;

bool parseFloat(const std::string& s, float lo, float hi, float& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const float v = std::strtof(s.c_str(), &end);
    // A negated range, so that "nan", which strtof accepts, is refused: both comparisons with it
    // are false.
    if (errno != 0 || *end != '\0' || !(v >= lo && v <= hi)) return false;
    out = v;
    return true;
}

// "rrggbb" or "rrggbbaa".
bool parseColour(const std::string& s, Rgba& out) {
    if (s.size() != 6 && s.size() != 8) return false;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    const unsigned long v = std::strtoul(s.c_str(), nullptr, 16);
    // Each cast keeps the low eight bits: ff8000 gives 255, 128, 0, and the missing alpha becomes
    // 255.
    if (s.size() == 6) out = {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), 255};
    else out = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    return true;
}

// One value of one key; an empty return is success, anything else says what is wrong.
std::string applyField(StripSpec& s, const std::string& key, const std::string& value) {
    const std::vector<std::string> parts = split(value, ',');
    if (key == "cell") {
        const std::vector<std::string> wh = split(value, 'x');
        if (wh.size() != 2 || !parseInt(wh[0], 1, 256, s.cellWidth) || !parseInt(wh[1], 1, 256, s.cellHeight))
            return "cell wants WIDTHxHEIGHT (1-256 each), not \"" + value + "\"";
    } else if (key == "font") {
        if (value.empty() || value.find('/') != std::string::npos)
            return "font wants a file name in the fonts folder, not \"" + value + "\"";
        s.font = value;
    } else if (key == "size") {
        // fit is stored as 0, and written sizes start at 1, so "0" is refused rather than read as
        // fit.
        if (value == "fit") s.pointSize = 0;
        else if (!parseInt(value, 1, 400, s.pointSize)) return "size wants points (1-400) or fit, not \"" + value + "\"";
    } else if (key == "fill") {
        // With one colour, parts[0] and parts.back() are the same text, so the fill is flat. An
        // empty value splits into no parts, hence the empty test first.
        if (parts.empty() || parts.size() > 2 || !parseColour(parts[0], s.fillTop) ||
            !parseColour(parts.back(), s.fillBottom))
            return "fill wants a colour, or top,bottom colours, not \"" + value + "\"";
    } else if (key == "outline") {
        if (parts.size() != 2 || !parseColour(parts[0], s.outline) || !parseFloat(parts[1], 0, 16, s.outlineWidth))
            return "outline wants colour,width (width 0-16), not \"" + value + "\"";
    } else if (key == "shadow") {
        if (parts.size() != 3 || !parseColour(parts[0], s.shadow) || !parseInt(parts[1], -16, 16, s.shadowX) ||
            !parseInt(parts[2], -16, 16, s.shadowY))
            return "shadow wants colour,dx,dy (offsets -16 to 16), not \"" + value + "\"";
    } else {
        return "unknown key \"" + key + "\"";
    }
    return {};
}

} // namespace

bool StripManifest::load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot read the manifest";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), path, error);
}

bool StripManifest::parse(const std::string& text, const std::string& name, std::string& error) {
    strips_.clear();
    std::set<std::string> files;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const auto fail = [&](const std::string& what) {
            error = name + ":" + std::to_string(number) + ": " + what;
            strips_.clear();
            return false;
        };
        std::istringstream words(line);
        std::string file;
        // Skipped lines are still counted by the loop, so messages give the line an editor shows.
        if (!(words >> file) || file[0] == '#') continue;
        // The size test must come first: with fewer than four characters, size() - 4 would wrap
        // round.
        if (file.size() < 5 || file.compare(file.size() - 4, 4, ".png") != 0 || file.find('/') != std::string::npos)
            return fail("a strip starts with its file name, a .png in the output folder, not \"" + file + "\"");
        if (!files.insert(file).second) return fail(file + " is already listed");
        StripSpec s;
        s.file = file;
        s.line = number;
        std::set<std::string> seen;
        for (std::string word; words >> word;) {
            const size_t eq = word.find('=');
            if (eq == std::string::npos) return fail("\"" + word + "\" is not key=value");
            const std::string key = word.substr(0, eq);
            if (!seen.insert(key).second) return fail(key + " is given twice");
            if (std::string why = applyField(s, key, word.substr(eq + 1)); !why.empty()) return fail(why);
        }
        // Without these the spec would keep a zero cell, an empty font name or the default black
        // fill. The other keys may be left out: their defaults mean fit, no outline and no shadow.
        for (const char* required : {"cell", "font", "fill"})
            if (!seen.count(required)) return fail(file + " has no " + required + "=");
        strips_.push_back(s);
    }
    return true;
}

} // namespace digits
