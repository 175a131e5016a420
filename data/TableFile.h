// What every table reader shares: opening a shipped file, its lines and fields, and its errors.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace eng {
class FileUtils;
}

// The first thing a table reader could not read. Lines count from 1, as editors show them;
// line 0 means the file as a whole (missing, empty).
struct TableError {
    std::string file;
    int line = 0;
    std::string what;

    // "file:line: what", or "file: what" for the whole file.
    std::string message() const;
};

// "quest" -> "quest_en.dat" or "quest.dat".
std::string localisedTableName(const std::string& base, bool english);
// The same for the language chosen at launch.
std::string localisedTableName(const std::string& base);

class TableFile {
public:
    // Reads the whole file through the file service, up to the first zero byte, and splits it into
    // lines. False, with the error logged as one line, when it is missing or holds nothing.
    bool open(const eng::FileUtils& files, const std::string& name);

    const std::string& name() const { return name_; }
    const std::string& text() const { return text_; }
    size_t lineCount() const { return lines_.size(); }
    bool has(size_t index) const { return index < lines_.size(); }
    // "" beyond the end.
    const std::string& line(size_t index) const;
    std::vector<std::string> fields(size_t index) const;

    // The file held a zero byte; everything from it on was dropped. zeroByteLine is 0-based.
    bool hadZeroByte() const { return zeroByte_; }
    size_t zeroByteLine() const { return zeroByteLine_; }
    bool endsWithLineBreak() const { return !text_.empty() && text_.back() == '\n'; }

    // Checks that line `index` exists; `what` names what the reader expected there.
    bool need(size_t index, const std::string& what);
    // Checks that line `index` exists and has at least `count` fields, and fills `out`.
    bool needFields(size_t index, size_t count, const std::string& what, std::vector<std::string>& out);

    // Reads a count line (atoi) that must be at least `minimum`.
    bool needCount(size_t index, const std::string& what, int minimum, int& out);

    // Records the first problem at 0-based line `index`, logs it as one line, and returns false so
    // a reader can `return file.fail(...)`.
    bool fail(size_t index, const std::string& what);
    bool failFile(const std::string& what);
    bool failed() const { return !error_.what.empty(); }
    const TableError& error() const { return error_; }

private:
    bool record(int line, const std::string& what);

    std::string name_;
    std::string text_;
    std::vector<std::string> lines_;
    bool zeroByte_ = false;
    size_t zeroByteLine_ = 0;
    TableError error_;
};

// Lookups of ids that do not exist log a line, but only once per kind of miss: some of them run
// every frame, and one line says everything.
class LookupLog {
public:
    void miss(const std::string& what) const;

private:
    mutable std::set<std::string> seen_;
};
