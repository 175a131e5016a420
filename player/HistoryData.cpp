// The history log of notable moments, and its file "history.dat" in the writable folder.
#include "player/HistoryData.h"

#include "core/Amount.h"
#include "core/Util.h"
#include "data/TableFile.h"
#include "data/UserData.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const char* const kFileName = "history.dat";

// The file has no quoting, so the two separators cannot appear in a field.
std::string oneField(const char* text) {
    std::string out = text ? text : "";
    for (char& c : out) {
        if (c == ';') c = ',';
        else if (c == '\n' || c == '\r') c = ' ';
    }
    return out;
}

// Digits whose value is at most the largest amount, the most a value can show.
bool withinAmounts(const std::string& digits) {
    int64_t value = 0;
    for (char c : digits) {
        const int digit = c - '0';
        if (value > (Amount::kMax - digit) / 10) return false;
        value = value * 10 + digit;
    }
    return true;
}

}  // namespace

void HistoryData::addHistory(const char* text, int kind, int64_t value) {
    eng::RefPtr<History> entry(new History);
    entry->text = oneField(text);
    entry->dateTime = Util::currentDateTime();
    entry->kind = kind;
    entry->value = value;
    entries_.set(size(), entry);
}

std::string HistoryData::fileText() const {
    const int first = size() > kSavedEntries ? size() - kSavedEntries : 0;
    std::string text;
    char numbers[48];
    for (int index = first; index < size(); ++index) {
        const History* entry = entries_.get(index);
        std::snprintf(numbers, sizeof numbers, ";%d;%lld\n", entry->kind, static_cast<long long>(entry->value));
        text += entry->text + ";" + entry->dateTime + numbers;
    }
    return text;
}

bool HistoryData::saveData() {
    const std::string path = eng::Director::get().getFileUtils().writableFile(kFileName);
    if (path.empty()) return false;
    if (keepFile_) {
        eng::logLine("history: %s could not be read at launch, so it is left as it was; the entries of this run are "
                     "not written",
                     path.c_str());
        return false;
    }
    // A crash in the middle leaves the previous file whole: the log is written aside and renamed.
    const std::string text = fileText();
    if (watch_) watch_(false, text);
    // The log is written only at the background and the exit: a device that fails one call must
    // not cost the entries of the whole visit, so once more.
    if (eng::FileUtils::writeFileDurably(path, text) || eng::FileUtils::writeFileDurably(path, text)) {
        if (watch_) watch_(true, text);
        return true;
    }
    eng::logLine("history: could not save %s; the log stays in memory and the next save writes it again",
                 path.c_str());
    return false;
}

void HistoryData::readData() {
    entries_.clear();
    keepFile_ = false;
    eng::FileUtils& files = eng::Director::get().getFileUtils();
    // What a save cut short by a kill left beside the file.
    const std::string own = files.getWritablePath().empty() ? "" : files.writableFile(kFileName);
    if (!own.empty()) eng::FileUtils::removeStaleTemporaries(own);
    std::string path = files.fullPathPreferringWritable(kFileName);
    // Something of that name that is no file (a folder) is the player's log gone wrong, not a
    // missing one: it is not replaced by the shipped log, and is left alone like a failed read.
    struct stat info {};
    if (!own.empty() && path != own && ::stat(own.c_str(), &info) == 0) path = own;
    // A new player's log starts from the shipped one of the content language.
    if (path != own) path = files.fullPathForFilename(localisedTableName("history"));
    if (path.empty()) return;

    std::string text;
    bool cut = false;
    std::string why;
    bool whole = eng::FileUtils::readFilePrefix(path, kReadLimit, text, &cut, &why);
    // A device that fails one read must not cost the player their log: once more.
    if (!whole && why != "it does not exist") whole = eng::FileUtils::readFilePrefix(path, kReadLimit, text, &cut, &why);
    if (!whole) {
        // Saving now would write the empty log over a file that may be whole: it is left alone
        // for this run, and what happens is kept in memory only.
        keepFile_ = why != "it does not exist" && path == own;
        eng::logLine("history: cannot read %s (%s); the log starts empty%s", path.c_str(), why.c_str(),
                     keepFile_ ? " and the file is not written this run" : "");
        return;
    }
    // A line the limit cut in two is not an entry.
    if (cut) text.resize(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
    readText(text, path);
}

void HistoryData::readText(const std::string& source, const std::string& where) {
    entries_.clear();
    // Like every table: the text ends at its first zero byte.
    std::string text = source.substr(0, source.find('\0'));
    std::vector<std::string> lines;
    std::vector<std::string> fields;
    UserData::split(text, "\n", lines);
    int skipped = 0;
    int firstSkipped = 0;
    for (size_t line = 0; line < lines.size() && line < static_cast<size_t>(kSavedEntries); ++line) {
        UserData::split(lines[line], ";", fields);
        if (fields.size() < 4) {
            if (skipped++ == 0) firstSkipped = static_cast<int>(line) + 1;
            continue;
        }
        eng::RefPtr<History> entry(new History);
        entry->text = fields[0];
        entry->dateTime = fields[1];
        entry->kind = UserData::toInt(fields[2]);
        entry->value = Util::atoll(fields[3].c_str());
        entries_.set(size(), entry);
    }
    if (skipped > 0) {
        eng::logLine("history: %s has %d line(s) without text;time;kind;value (first: line %d); they are left out",
                     where.c_str(), skipped, firstSkipped);
    }
}

std::vector<HistoryData::LineProblem> HistoryData::checkText(const std::string& source) {
    std::vector<LineProblem> problems;
    auto digits = [](const std::string& s) {
        return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
    };
    std::string text = source;
    const size_t zero = text.find('\0');
    if (zero != std::string::npos) {
        const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(zero), '\n'));
        problems.push_back({line, "holds a zero byte: the game ignores everything from it on"});
        text.resize(zero);
    }
    std::vector<std::string> lines, fields;
    UserData::split(text, "\n", lines);
    for (size_t i = 0; i < lines.size(); ++i) {
        const int line = static_cast<int>(i) + 1;
        if (i >= static_cast<size_t>(kSavedEntries)) {
            problems.push_back({line, "the game reads only the first " + std::to_string(kSavedEntries) + " entries"});
            break;
        }
        UserData::split(lines[i], ";", fields);
        if (fields.size() != 4) {
            problems.push_back({line, "an entry is text;time;kind;value, this line has " + std::to_string(fields.size()) +
                                          " field" + (fields.size() == 1 ? "" : "s") +
                                          (fields.size() < 4 ? ": the game leaves it out" : ": a ';' in the text shifts the rest")});
            continue;
        }
        const std::string& kind = fields[2];
        if (!digits(!kind.empty() && kind[0] == '-' ? kind.substr(1) : kind))
            problems.push_back({line, "the kind \"" + kind + "\" is not a whole number"});
        // Read digit by digit, so a sign or anything else turns into a different number, and so
        // does a value past 64 bits: it wraps, and is written back as a number no reader takes.
        if (!digits(fields[3])) problems.push_back({line, "the value \"" + fields[3] + "\" must be digits only"});
        else if (!withinAmounts(fields[3]))
            problems.push_back({line, "the value " + fields[3].substr(0, 40) + " is larger than any amount of the game (" +
                                          std::to_string(Amount::kMax) + ")"});
    }
    return problems;
}
