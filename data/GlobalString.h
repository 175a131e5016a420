// The string table: every text a screen shows, by number, in the language chosen at launch.
#pragma once

#include "core/IntMap.h"
#include "data/TableFile.h"

#include "engine/Ref.h"

#include <string>

namespace eng {
class FileUtils;
}

// "|n" in a text marks a line break; the screen that shows the text replaces it.
class GString : public eng::Ref {
public:
    std::string text;
};

class GlobalString {
public:
    // "string_" + language + ".dat" through the director's file service.
    bool readString(TableError* error = nullptr);
    // One line per entry, "number;text"; a later line with the same number replaces the earlier
    // text. False at the first line without a number and a text (the entries before it stay).
    bool readStringFile(const eng::FileUtils& files, const std::string& name, TableError* error = nullptr);

    // The text of string n, owned by the table. A number the table does not hold gives "" (logged).
    const char* getString(int n) const;
    // The same text as a copy.
    std::string getString2(int n) const;

    bool hasString(int n) const { return strings_.contains(n); }
    const IntMap<GString>& strings() const { return strings_; }

private:
    IntMap<GString> strings_;
    LookupLog missing_;
};
