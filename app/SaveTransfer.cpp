// SaveTransfer: the whole save (player record, owned levels, settings, history) as one versioned text file, out and back in.
#include "app/SaveTransfer.h"

#include "core/Singleton.h"
#include "core/UtilImage.h"
#include "data/LevelData.h"
#include "player/HistoryData.h"
#include "player/MyInfoData.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/SettingsStore.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Compared as a whole line, number included, so changing it makes every file written before
// unreadable to parse.
const char* const kHeader = "bedrockly save 1";
// Serves both as the key in the game's settings store and as the name in the file's settings
// section.
const char* const kClock = "CTIME";

// Everything read from a file, held apart from the game until all of it has passed. This is what
// lets import refuse a file without having changed anything.
struct Contents {
    std::string record;
    std::string ownedLevels;
    std::vector<std::pair<std::string, int64_t>> settings;  // in the file's order
    std::string history;
};

// Counts line breaks, so a text must be empty or end with one. "a\nb" would count as 1, and the
// next section's head would be joined to the b.
std::string lines(const std::string& text) { return std::to_string(std::count(text.begin(), text.end(), '\n')); }

// "a\nb\n" under the name record becomes "record 2\na\nb\n"; an empty text becomes the head alone,
// with 0.
std::string section(const char* name, const std::string& text) {
    return std::string(name) + " " + lines(text) + "\n" + text;
}

// Whole-number text within 64 bits, with an optional minus; nothing else.
bool parseInt(const std::string& text, int64_t& out) {
    // Twenty characters are enough for the longest value, -9223372036854775808.
    if (text.empty() || text.size() > 20) return false;
    const size_t from = text[0] == '-' ? 1 : 0;
    // Refuses a lone minus, and also the blanks and plus sign that `strtoll` would accept by
    // itself.
    if (from == text.size() || text.find_first_not_of("0123456789", from) != std::string::npos) return false;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    // Catches numbers of the right length but out of range, such as 9223372036854775808.
    if (errno != 0) return false;
    out = value;
    return true;
}

// The same within int.
bool parseInt(const std::string& text, int& out) {
    int64_t value = 0;
    // `value` is an int64_t, so this calls the overload above and not itself.
    if (!parseInt(text, value) || value < INT_MIN || value > INT_MAX) return false;
    out = static_cast<int>(value);
    return true;
}

// Walks the file's lines, remembering where it is for the messages.
class Reader {
public:
    // Keeps a reference, not a copy: the text must outlive the Reader.
    explicit Reader(const std::string& text) : text_(text) {}

    // `number_` goes up only when a line was read, so after a failure it still names the last good
    // line.
    bool line(std::string& out) {
        if (at_ >= text_.size()) return false;
        const size_t end = text_.find('\n', at_);
        if (end == std::string::npos) return false;  // a last line without its break was cut short
        out = text_.substr(at_, end - at_);
        at_ = end + 1;
        ++number_;
        return true;
    }
    // "NAME N", then N lines, given back as the text they make.
    bool section(const char* name, std::string& body, std::string& why) {
        std::string head;
        if (!line(head)) return fail("the file ends before the " + std::string(name) + " section", why);
        const std::string prefix = std::string(name) + " ";
        int count = 0;
        // The order matters: `substr` would throw on a head shorter than the prefix, and is
        // reached only once the prefix has matched.
        if (head.compare(0, prefix.size(), prefix) != 0 || !parseInt(head.substr(prefix.size()), count) || count < 0)
            return fail("\"" + std::string(name) + " N\" expected", why);
        body.clear();
        // Nothing is reserved for `count`, so a huge number in a short file just ends at the first
        // line that is not there.
        for (int i = 0; i < count; ++i) {
            std::string l;
            if (!line(l)) return fail("the " + std::string(name) + " section ends before its " + std::to_string(count) + " lines", why);
            // line() drops the break; it is put back so the body equals the text that was
            // exported.
            body += l + "\n";
        }
        return true;
    }
    // Returns false every time, so a caller can set the message and leave in one statement.
    bool fail(const std::string& what, std::string& why) const {
        why = "line " + std::to_string(number_) + ": " + what;
        return false;
    }
    int number() const { return number_; }
    bool atEnd() const { return at_ >= text_.size(); }

private:
    const std::string& text_;
    size_t at_ = 0;
    int number_ = 0;
};

// Reads and checks everything; `why` names the file's line and what is wrong.
bool parse(const std::string& text, Contents& out, std::string& why) {
    // Takes the sections in the fixed order exportText writes them and stops at the first problem,
    // so `why` holds one reason.
    Reader in(text);
    std::string head;
    if (!in.line(head) || head != kHeader) {
        why = "line 1: not a save file of this game (it must start with \"" + std::string(kHeader) + "\")";
        return false;
    }
    std::string reason;

    const int recordAt = in.number() + 2;
    if (!in.section("record", out.record, why)) return false;
    if (!MyInfoData::checkSaveText(out.record, &reason)) {
        why = "the player record (from line " + std::to_string(recordAt) + "): " + reason;
        return false;
    }

    const int levelsAt = in.number() + 2;
    if (!in.section("owned-levels", out.ownedLevels, why)) return false;
    if (!Singleton<LevelData>::instance()->checkHoldText(out.ownedLevels, reason)) {
        why = "the owned levels (from line " + std::to_string(levelsAt) + "): " + reason;
        return false;
    }

    std::string settings;
    const int settingsAt = in.number() + 2;
    if (!in.section("settings", settings, why)) return false;
    // The keys still due. Each is removed when met, so a repeated key is refused as unknown, and
    // whatever remains at the end is missing.
    std::vector<std::string> wanted;
    for (const UtilImage::Switch& s : UtilImage::switches()) wanted.emplace_back(s.key);
    wanted.emplace_back(kClock);
    size_t from = 0;
    for (int line = settingsAt; from < settings.size(); ++line) {
        // A break is always found, because Reader::section ends every line with one.
        const size_t end = settings.find('\n', from);
        const std::string entry = settings.substr(from, end - from);
        from = end + 1;
        const size_t eq = entry.find('=');
        const std::string key = entry.substr(0, eq);
        // The reward clock is 64-bit; the switches are 0 or 1.
        int64_t value = 0;
        auto known = std::find(wanted.begin(), wanted.end(), key);
        // Without an "=" the whole entry became the key. It must be refused here, before `eq + 1`
        // is used below.
        if (eq == std::string::npos || known == wanted.end()) {
            why = "line " + std::to_string(line) + ": \"" + key.substr(0, 40) + "\" is not a setting of this game";
            return false;
        }
        if (!parseInt(entry.substr(eq + 1), value) || (key != kClock && value != 0 && value != 1)) {
            why = "line " + std::to_string(line) + ": " + key + " must be " + (key == kClock ? "a whole number" : "0 or 1");
            return false;
        }
        // The launch would take it as never set; the map's wait would overflow on it.
        if (key == kClock && !UtilImage::isRewardClock(value)) {
            why = "line " + std::to_string(line) + ": " + key + " " + std::to_string(value) +
                  " is not a time the reward clock can hold (at most " + std::to_string(UtilImage::kRewardClockLimit) +
                  " seconds either side of 1970)";
            return false;
        }
        wanted.erase(known);
        out.settings.emplace_back(key, value);
    }
    if (!wanted.empty()) {
        why = "the settings (from line " + std::to_string(settingsAt) + ") lack " + wanted.front();
        return false;
    }

    const int historyAt = in.number() + 2;
    if (!in.section("history", out.history, why)) return false;
    const std::vector<HistoryData::LineProblem> problems = HistoryData::checkText(out.history);
    if (!problems.empty()) {
        why = "line " + std::to_string(historyAt + problems.front().line - 1) + ": the history: " + problems.front().what;
        return false;
    }

    std::string tail;
    // "end" needs its own line break, since line() refuses a last line without one. A file cut
    // short at its very end is noticed this way.
    if (!in.line(tail) || tail != "end" || !in.atEnd()) {
        why = "line " + std::to_string(in.number()) + ": \"end\" and nothing after it expected";
        return false;
    }
    return true;
}

}  // namespace

// Reads the game's live state and changes nothing. The sections must keep the order parse expects.
std::string SaveTransfer::exportText() {
    std::string settings;
    for (const UtilImage::Switch& s : UtilImage::switches()) settings += std::string(s.key) + "=" + std::to_string(*s.value) + "\n";
    // The stored clock: only the map reads it into CTIME, and every change of it is stored at once.
    // One that is not a time goes out as never set, as the next launch would read it.
    const int64_t clock = eng::Director::get().getSettings().getInt64ForKey(kClock, CTIME);
    settings += std::string(kClock) + "=" + std::to_string(UtilImage::isRewardClock(clock) ? clock : 0) + "\n";
    return std::string(kHeader) + "\n" + section("record", Singleton<MyInfoData>::instance()->saveText()) +
           section("owned-levels", Singleton<LevelData>::instance()->holdText()) + section("settings", settings) +
           section("history", Singleton<HistoryData>::instance()->fileText()) + "end\n";
}

// Runs the same parse as import and drops the contents. `why` may be null, and is left alone on
// success.
bool SaveTransfer::check(const std::string& text, std::string* why) {
    Contents contents;
    std::string reason;
    if (parse(text, contents, reason)) return true;
    if (why) *why = reason;
    return false;
}

// The order is what protects the old save: parse everything, write the backup, and only then
// replace. Up to the backup a failure leaves the game as it was; after it, parts already replaced
// stay replaced, and the message says where the backup is.
bool SaveTransfer::import(const std::string& text, const std::string& backupPath, std::string* why) {
    Contents contents;
    std::string reason;
    if (!parse(text, contents, reason)) {
        if (why) *why = reason + "; nothing was changed";
        return false;
    }
    // exportText has to run before the first replacement, or the backup would hold imported data.
    if (!eng::FileUtils::writeFileDurably(backupPath, exportText())) {
        if (why) *why = "the save as it stands could not be kept in " + backupPath + "; nothing was changed";
        return false;
    }
    const std::string after = "; the save before the import is kept in " + backupPath;
    // The levels are not tried when the record fails.
    if (!Singleton<MyInfoData>::instance()->replaceWith(contents.record, &reason) ||
        !Singleton<LevelData>::instance()->replaceHold(contents.ownedLevels, &reason)) {
        if (why) *why = reason + after;
        return false;
    }
    // Sets the variables only; the saves further down come after all of them are in place. parse
    // let through just 0 and 1 for the switches, so the cast to int loses nothing.
    for (const auto& [key, value] : contents.settings) {
        if (key == kClock) CTIME = value;
        for (const UtilImage::Switch& s : UtilImage::switches())
            if (key == s.key) *s.value = static_cast<int>(value);
    }
    HistoryData& history = *Singleton<HistoryData>::instance();
    history.readText(contents.history, "the imported save");
    // Stops at the first save that fails, so the ones after it are not tried.
    if (!UtilImage::saveConf() || !UtilImage::saveCTIME() || !history.saveData()) {
        if (why) *why = "the settings or the history could not be saved" + after;
        return false;
    }
    return true;
}

std::string SaveTransfer::unusedBackupPath(const eng::FileUtils& files, int64_t now) {
    const std::string stem = files.writableFile("before-import-" + std::to_string(static_cast<long long>(now)));
    std::string path = stem + ".save";
    // A name is taken by anything there, a dangling link too: the rename of the write would replace
    // it. A folder that cannot be looked into fails the write itself, with its own reason.
    struct stat st {};
    // The plain name counts as the first, so numbering starts at 2 and the lowest free number is
    // taken.
    for (int n = 2; ::lstat(path.c_str(), &st) == 0; ++n) path = stem + "-" + std::to_string(n) + ".save";
    return path;
}
