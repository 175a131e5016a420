// The line and field splitter every table reader uses, and the column conversions.
#include "data/UserData.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

void UserData::split(const std::string& text, const std::string& delimiter, std::vector<std::string>& out) {
    // `out` is emptied before `text` is read, so `text` must not be an element of `out`.
    out.clear();
    if (text.empty()) return;
    // Searching for "" would find it at every position and never advance.
    if (delimiter.empty()) {
        out.push_back(text);
        return;
    }
    size_t start = 0;
    // Each search resumes just past the previous delimiter, so with "," the text "1,,3" yields
    // "1", "" and "3", keeping later columns at their index.
    for (size_t found = text.find(delimiter); found != std::string::npos; found = text.find(delimiter, start)) {
        std::string piece = text.substr(start, found - start);
        piece.erase(std::remove(piece.begin(), piece.end(), '\r'), piece.end());
        out.push_back(std::move(piece));
        start = found + delimiter.size();
    }
    // After a closing delimiter `start` equals the text's size, so "a,b," stops at two pieces.
    if (start < text.size()) out.push_back(text.substr(start));
}

void UserData::split(const std::string& text, const std::string& delimiter, std::vector<float>& out) {
    std::vector<std::string> pieces;
    split(text, delimiter, pieces);
    out.clear();
    for (const std::string& piece : pieces) out.push_back(toFloat(piece));
}

void UserData::split(const std::string& text, const std::string& delimiter, std::vector<int>& out) {
    std::vector<std::string> pieces;
    split(text, delimiter, pieces);
    out.clear();
    // An empty piece becomes 0 rather than being skipped, so "1,,3" gives 1, 0, 3.
    for (const std::string& piece : pieces) out.push_back(toInt(piece));
}

int UserData::toInt(const std::string& field) {
    // strtoll itself saturates at the 64-bit limits, so even longer digit runs still reach the
    // clamps below.
    const long long value = std::strtoll(field.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

float UserData::toFloat(const std::string& field) {
    const double value = std::strtod(field.c_str(), nullptr);
    // Tested while still a double, because narrowing an out-of-range value is undefined; "1e39"
    // returns infinity here.
    if (value > FLT_MAX) return HUGE_VALF;
    if (value < -FLT_MAX) return -HUGE_VALF;
    return static_cast<float>(value);
}
