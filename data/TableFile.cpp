// What every table reader shares: opening a shipped file, its lines and fields, and its errors.
#include "data/TableFile.h"

#include "core/Singleton.h"
#include "core/Static.h"
#include "data/UserData.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"

#include <algorithm>

// Splits a table file into lines and gives the table readers checked access to them. A reader
// calls open first, then asks for lines by 0-based index through need, needFields or needCount; a
// false result means the error is already recorded, so the reader can stop and pass it on. The
// first error is kept until the next open clears it. LookupLog serves the lookups made after
// loading and logs each distinct message once.
std::string TableError::message() const {
    if (line <= 0) return file + ": " + what;
    return file + ":" + std::to_string(line) + ": " + what;
}

std::string localisedTableName(const std::string& base, bool english) { return base + (english ? "_en.dat" : ".dat"); }

std::string localisedTableName(const std::string& base) {
    return localisedTableName(base, Singleton<Static>::instance()->isEnglish);
}

bool TableFile::open(const eng::FileUtils& files, const std::string& name) {
    name_ = name;
    text_.clear();
    lines_.clear();
    zeroByte_ = false;
    zeroByteLine_ = 0;
    error_ = TableError{};
    // Checked first so that a missing file gives one line that says what it is, not two.
    if (files.fullPathForFilename(name).empty()) return failFile("file not found");
    text_ = files.getStringFromFile(name);
    const size_t zero = text_.find('\0');
    if (zero != std::string::npos) {
        zeroByte_ = true;
        // The number of line breaks before the zero byte is the 0-based index of the line holding
        // it: two breaks before it mean line index 2.
        zeroByteLine_ = static_cast<size_t>(std::count(text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(zero), '\n'));
        // The text is cut at the zero byte, so the lines come just from what precedes it.
        text_.resize(zero);
    }
    UserData::split(text_, "\n", lines_);
    if (lines_.empty()) return failFile("the file is empty");
    return true;
}

const std::string& TableFile::line(size_t index) const {
    static const std::string none;
    return index < lines_.size() ? lines_[index] : none;
}

std::vector<std::string> TableFile::fields(size_t index) const {
    std::vector<std::string> out;
    UserData::split(line(index), ";", out);
    return out;
}

bool TableFile::need(size_t index, const std::string& what) {
    if (has(index)) return true;
    return fail(index, "expected " + what + ", but the file ends after line " + std::to_string(lines_.size()));
}

bool TableFile::needFields(size_t index, size_t count, const std::string& what, std::vector<std::string>& out) {
    out.clear();
    if (!need(index, what)) return false;
    out = fields(index);
    // Longer lines pass too, and their extra fields stay in out.
    if (out.size() >= count) return true;
    return fail(index, "expected " + what + " (" + std::to_string(count) + " fields separated by ';'), found " +
                           std::to_string(out.size()));
}

bool TableFile::needCount(size_t index, const std::string& what, int minimum, int& out) {
    out = 0;
    if (!need(index, what)) return false;
    // A number below the minimum is still left in out, so callers must go by the return value.
    out = UserData::toInt(line(index));
    if (out >= minimum) return true;
    return fail(index, "expected " + what + " (at least " + std::to_string(minimum) + "), found \"" + line(index) + "\"");
}

// Indexes start at 0 but messages count lines from 1. That leaves 0 free for failFile, whose
// messages carry no line number.
bool TableFile::fail(size_t index, const std::string& what) { return record(static_cast<int>(index) + 1, what); }

bool TableFile::failFile(const std::string& what) { return record(0, what); }

bool TableFile::record(int line, const std::string& what) {
    // Only the first problem: whatever follows it is usually its consequence.
    if (failed()) return false;
    error_.file = name_;
    error_.line = line;
    error_.what = what;
    eng::logLine("table %s", error_.message().c_str());
    return false;
}

void LookupLog::miss(const std::string& what) const {
    // insert reports whether the text was new, so a lookup repeated with the same bad id logs one
    // line.
    if (!seen_.insert(what).second) return;
    eng::logLine("lookup: %s", what.c_str());
}
