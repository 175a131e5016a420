// ArtManifest: reads the picture lists of tools/art/screens/, one file a screen, one entry a picture.
#include "ArtManifest.h"

#include "ToolNumbers.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace art {

namespace {

using tools::parseInt;

// Words split at blanks, except inside "quotes" (texts) and (brackets) (gradients), which stay whole.
bool splitWords(const std::string& line, std::vector<std::string>& words, std::string& why) {
    // Quotes and brackets stay part of the word, which lets parse() tell a quoted text by its
    // first character. For example, text "a b" fill=(x y) # note gives three words: text, "a b"
    // and fill=(x y).
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        // Looked at only where a word would start, so a # inside a word, as in fill=#fff, is kept.
        if (line[i] == '#') break; // the rest is a comment
        std::string word;
        int depth = 0;
        bool quoted = false;
        // A blank ends the word only outside quotes and at bracket depth 0. Brackets inside quotes
        // aren't counted, so a text may hold a lone ")".
        while (i < line.size() && (quoted || depth > 0 || !std::isspace(static_cast<unsigned char>(line[i])))) {
            const char c = line[i++];
            if (c == '"') quoted = !quoted;
            else if (!quoted && c == '(') ++depth;
            else if (!quoted && c == ')') --depth;
            if (depth < 0) {
                why = "a \")\" closes nothing";
                return false;
            }
            word += c;
        }
        if (quoted) {
            why = "a text is not closed with \"";
            return false;
        }
        if (depth > 0) {
            why = "a \"(\" is not closed";
            return false;
        }
        words.push_back(word);
    }
    return true;
}

// NAME.png, or FOLDER/.../NAME.png for a loose picture the game asks for by a path under its
// assets ("images/last_mission.png"); no empty, "." or ".." parts, so nothing lands outside them.
bool isPictureName(const std::string& s) {
    // The length test also turns away a bare ".png", which has nothing in front of the ending.
    if (s.size() <= 4 || s.compare(s.size() - 4, 4, ".png") != 0) return false;
    size_t start = 0;
    while (true) {
        const size_t slash = s.find('/', start);
        // Checks one part between slashes at a time: "images/a.png" gives "images" and "a.png". A
        // leading or doubled slash gives an empty part and is refused.
        const std::string part = s.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

bool isSheetName(const std::string& s) {
    if (s.empty()) return false;
    // The cast is needed because isalnum is undefined for negative values, which a plain char can
    // have for bytes above 127.
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

} // namespace

// Replaces the current list with the pictures of the .txt files directly in dir; subfolders aren't
// entered. The old list is dropped only once at least one manifest is found, but a file that fails
// later leaves the pictures of those before it, so the list is complete only when this returns
// true.
bool ArtManifest::loadFolder(const std::string& dir, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<std::string> files;
    // With ec passed in, a folder that can't be opened or read on ends the loop instead of
    // throwing, and the check below reports it.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".txt") files.push_back(it->path().string());
    if (ec) {
        error = dir + ": cannot list the manifests (" + ec.message() + ")";
        return false;
    }
    if (files.empty()) {
        error = dir + ": no manifest (*.txt) in it";
        return false;
    }
    // Directory order is unspecified. Sorting makes the picture order, and which of two equal
    // names is reported as the repeat, the same on each run.
    std::sort(files.begin(), files.end());
    pictures_.clear();
    for (const std::string& path : files) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            error = path + ": cannot read the manifest";
            return false;
        }
        std::ostringstream text;
        text << in.rdbuf();
        if (!parse(text.str(), path, error)) return false;
    }
    return true;
}

// Adds the pictures of one manifest to those already loaded. An unindented line starts a picture,
// and the indented lines after it are its drawing steps. New entries gather in added and reach
// pictures_ only at the end, so a failed parse leaves pictures_ as it was.
bool ArtManifest::parse(const std::string& text, const std::string& name, std::string& error) {
    std::vector<PictureSpec> added;
    std::set<std::string> known;
    // Starting from the names already loaded makes a name unique across all manifests, not just
    // within this one; find() can then stop at its first match.
    for (const PictureSpec& p : pictures_) known.insert(p.name);
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Always returns false, so a check can set the message and leave in one statement. The
        // message starts with the manifest and line, as in "menu.txt:7: ".
        const auto fail = [&](const std::string& what) {
            error = name + ":" + std::to_string(number) + ": " + what;
            return false;
        };
        std::vector<std::string> words;
        std::string why;
        if (!splitWords(line, words, why)) return fail(why);
        // Blank and comment lines are dropped before the indent is looked at, so an unindented
        // comment between steps doesn't end the picture. It also ensures that line[0] below
        // exists.
        if (words.empty()) continue;
        const bool indented = std::isspace(static_cast<unsigned char>(line[0]));

        if (!indented) {
            // NAME.png WxH in=SHEET|file [colours=N]
            PictureSpec p;
            p.name = words[0];
            p.file = name;
            p.line = number;
            if (!isPictureName(p.name))
                return fail("a picture starts with its name, a .png (with folders only as plain names), not \"" + p.name + "\"");
            if (!known.insert(p.name).second) return fail(p.name + " is already listed");
            if (words.size() < 2) return fail(p.name + " has no size (WIDTHxHEIGHT)");
            // Splits at the first x: "64x32" gives "64" and "32". A second x, as in "64x32x8",
            // stays in the height part.
            const size_t x = words[1].find('x');
            if (x == std::string::npos || !parseInt(words[1].substr(0, x), 1, 4096, p.width) ||
                !parseInt(words[1].substr(x + 1), 1, 4096, p.height))
                return fail("size wants WIDTHxHEIGHT (1-4096 each), not \"" + words[1] + "\"");
            // Needed beside p.sheet because in=file leaves the sheet empty, which would look the
            // same as no in= at all.
            bool placed = false;
            for (size_t i = 2; i < words.size(); ++i) {
                const size_t eq = words[i].find('=');
                // Without an = sign, eq is npos and substr gives the whole word as key with an
                // empty value, so a bare "in" is refused for its value.
                const std::string key = words[i].substr(0, eq);
                const std::string value = eq == std::string::npos ? "" : words[i].substr(eq + 1);
                if (key == "in" && !placed) {
                    if (value != "file" && !isSheetName(value))
                        return fail("in= wants a sheet name (letters, digits, _) or file, not \"" + value + "\"");
                    p.sheet = value == "file" ? "" : value;
                    placed = true;
                } else if (key == "colours" && p.colours == 0) {
                    if (!parseInt(value, 2, 256, p.colours)) return fail("colours wants 2-256, not \"" + value + "\"");
                } else {
                    return fail("\"" + words[i] + "\" is not in=SHEET|file or colours=N (each once)");
                }
            }
            if (!placed) return fail(p.name + " says nowhere where it goes (in=SHEET or in=file)");
            // A sheet frame is looked up by its bare name; only a file has a place in the folders.
            if (!p.sheet.empty() && p.name.find('/') != std::string::npos)
                return fail(p.name + ": a frame of a sheet has no folder in its name");
            added.push_back(std::move(p));
            continue;
        }

        // Steps belong to the last picture begun in this same text; they can't carry on a picture
        // from an earlier manifest.
        if (added.empty()) return fail("a drawing step before any picture");
        Op op;
        op.verb = words[0];
        op.line = number;
        for (size_t i = 1; i < words.size(); ++i) {
            const std::string& w = words[i];
            const size_t eq = w.find('=');
            // "x,y", numbers and quoted texts are positional; key=value are styles.
            if (eq != std::string::npos && w[0] != '"') {
                const std::string key = w.substr(0, eq);
                if (!op.keys.emplace(key, w.substr(eq + 1)).second) return fail(key + " is given twice");
            } else {
                if (!op.keys.empty()) return fail("\"" + w + "\" comes after the styles; the positions go first");
                op.args.push_back(w);
            }
        }
        added.back().ops.push_back(std::move(op));
    }
    // Waits until the whole text is read, since a picture's steps run on to the next picture or
    // the end. The message gives the line where the picture starts.
    for (PictureSpec& p : added) {
        if (p.ops.empty()) {
            error = name + ":" + std::to_string(p.line) + ": " + p.name + " has no drawing steps";
            return false;
        }
    }
    pictures_.insert(pictures_.end(), added.begin(), added.end());
    return true;
}

// The pointer leads into pictures_, so don't keep it across a later loadFolder() or parse(), which
// change that list. Names match exactly, folders included, and nullptr means not listed.
const PictureSpec* ArtManifest::find(const std::string& name) const {
    for (const PictureSpec& p : pictures_)
        if (p.name == name) return &p;
    return nullptr;
}

} // namespace art
