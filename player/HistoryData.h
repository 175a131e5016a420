// The history log of notable moments, and its file "history.dat" in the writable folder.
#pragma once

#include "core/IntMap.h"
#include "player/History.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class HistoryData {
public:
    // At most this many entries, the newest, go to the file.
    static constexpr int kSavedEntries = 50;

    // Appends an entry stamped with the local time now, under the next index. A ';' in the text
    // becomes ',' and a line break ' ', so that the entry reads back as one line of four fields.
    // Does not save.
    void addHistory(const char* text, int kind, int64_t value);

    // Replaces the file with the newest 50 entries, oldest first, one "text;dateTime;%d;%lld"
    // line each: the whole new file or the old one, never a part; a write that fails is tried
    // once more. False, with one log line, when it could not be written; the log in memory is
    // unchanged and the next save writes it all. Never written over a file that exists but could
    // not be read at launch.
    bool saveData();

    // Replaces the log with the file in the writable folder, or the shipped starting one when
    // there is none there; no file at all gives an empty log. At most the first 50 lines are read,
    // and no more of the file than they can fill (kReadLimit), so a file grown out of all
    // proportion costs no more memory than a sound one; a line with fewer than four fields is
    // skipped (one log line for the file), so the entries are always keyed 0..n-1. Temporary
    // files of interrupted saves are removed first.
    void readData();

    // A sound file of 50 entries is a few kilobytes; this leaves room for very long texts.
    static constexpr size_t kReadLimit = 256 * 1024;

    // The file's text for the log as it stands: the newest 50 entries, oldest first.
    std::string fileText() const;
    // Replaces the log with the entries of a file's text, as readData takes them.
    void readText(const std::string& text, const std::string& where);

    struct LineProblem {
        int line;  // counted from 1; 0 for the text as a whole
        std::string what;
    };
    // Everything in a history text that the reader would leave out or take otherwise than written:
    // lines that are not text;time;kind;value, a kind that is no whole number, a value that is not
    // digits, a zero byte, more entries than are read. Empty for a sound text (an empty one too).
    static std::vector<LineProblem> checkText(const std::string& text);

    // Told of every write of the file with its text: before it (returned false) and once it
    // returned durable (true). Tests that cut the game short hold the next launch to that account.
    using WriteWatch = std::function<void(bool returned, const std::string& text)>;
    void watchWrites(WriteWatch watch) { watch_ = std::move(watch); }

    // Keys 0..n-1 in the order added.
    const IntMap<History>& entries() const { return entries_; }
    int size() const { return static_cast<int>(entries_.size()); }

private:
    IntMap<History> entries_;
    // The log's own file could not be read at launch: never written over in this run.
    bool keepFile_ = false;
    WriteWatch watch_;
};
