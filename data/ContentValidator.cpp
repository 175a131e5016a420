// Checks the shipped content tables for everything the game's readers and screens take on trust.
#include "data/ContentValidator.h"

#include "core/GameIds.h"
#include "core/Util.h"
#include "data/CubeData.h"
#include "data/DrillData.h"
#include "data/FactoryData.h"
#include "data/GlobalString.h"
#include "data/LabData.h"
#include "data/LevelData.h"
#include "data/QuestData.h"
#include "data/QuestType.h"
#include "data/ResourceData.h"
#include "data/StorageData.h"
#include "data/UserData.h"

#include "engine/FileUtils.h"

#include <algorithm>
#include <functional>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

namespace {

// Planet ids run from 0 to 4. The tables reached as kFactory1 + planet and kCargo1 + planet have
// exactly this many entries each, so this number, kLevelBases and kLevelRules have to change
// together.
constexpr int kPlanets = 5;
constexpr int kResources = 18;  // ids 0-11 minerals, 12-17 rare finds

// ---------------------------------------------------------------------------------------------
// Collecting problems

class Checker {
public:
    // A null `out` is allowed: problems are then counted but not stored, so a caller can ask for a
    // plain yes or no.
    explicit Checker(std::vector<Problem>* out) : out_(out) {}

    // `index` is the 0-based line, as the readers count; problems show it 1-based.
    void at(const std::string& file, size_t index, const std::string& what) { add(file, static_cast<int>(index) + 1, what); }
    void whole(const std::string& file, const std::string& what) { add(file, 0, what); }
    // The line is passed on unchanged, without the + 1 of at(), so a reader has to put the number
    // as it is to be shown into its TableError.
    void add(const TableError& error) { add(error.file, error.line, error.what); }
    // Rests on the counter and not on the list, so the answer is the same when no list was given.
    bool clean() const { return count_ == 0; }

private:
    void add(const std::string& file, int line, const std::string& what) {
        ++count_;
        if (out_) out_->push_back(Problem{file, line, what});
    }

    // Borrowed from the caller and not freed here; the list has to outlive the checker.
    std::vector<Problem>* out_;
    int count_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Fields

std::string shown(const std::string& field) {
    std::string out = "\"";
    for (char c : field) {
        if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else out += c;
    }
    return out + "\"";
}

// Compares with '0' to '9' directly, so the locale plays no part. Signs, blanks, a trailing
// carriage return and the empty field all give false.
bool isDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Allows one leading minus and no plus. For "-" alone the rest is empty, which isDigits refuses,
// and "--5" fails on its second sign.
bool isPlainInt(const std::string& s) { return !s.empty() && isDigits(s[0] == '-' ? s.substr(1) : s); }

// A decimal number that strtod reads whole; blanks, trailing characters, infinities are refused.
bool isNumber(const std::string& s, double* value) {
    // strtod skips leading blanks by itself, so they have to be refused beforehand. The empty text
    // needs its own test too: strtod would stop at once on the closing zero, which looks like a
    // complete read of the value 0.
    if (s.empty() || std::isspace(static_cast<unsigned char>(s[0]))) return false;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // Stopping before the closing zero means something trailed the number, as in "12m". strtod
    // also accepts words such as "inf" and "nan" in full, which is what the isfinite test turns
    // away.
    if (*end != '\0' || !std::isfinite(v)) return false;
    // Written on success only; on failure the caller's variable keeps its old value. Null is fine
    // for a caller that just wants the verdict.
    if (value) *value = v;
    return true;
}

std::string plural(size_t n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

// A 64-bit column read with Util::atoll.
void digitsColumn(Checker& c, const std::string& file, size_t i, const std::string& field, const std::string& what) {
    // A minus sign is refused as well, unlike in intColumn. The message runs the field through the
    // same Util::atoll as the game, so it shows the value that would really be used.
    if (isDigits(field)) return;
    c.at(file, i,
         what + " must be digits only: it is read digit by digit, so " + shown(field) + " reads as " +
             Util::lltos(Util::atoll(field.c_str())));
}

// A 32-bit column read with atoi.
bool intColumn(Checker& c, const std::string& file, size_t i, const std::string& field, const std::string& what) {
    // The result tells callers whether the value is worth checking further. Those that go on to
    // test a range do so after true, so one bad field does not cause a second, misleading
    // complaint.
    if (isPlainInt(field)) return true;
    c.at(file, i, what + " must be a whole number, found " + shown(field) + " (read as " + Util::itos(UserData::toInt(field)) + ")");
    return false;
}

bool floatColumn(Checker& c, const std::string& file, size_t i, const std::string& field, const std::string& what, double* value) {
    // `value` is set only when this returns true, so callers test the result before they look at
    // the number.
    if (isNumber(field, value)) return true;
    c.at(file, i, what + " must be a number, found " + shown(field));
    return false;
}

// Lines after what the count lines announce are never read; they usually mean a wrong count.
void unreadLines(Checker& c, const TableFile& f, size_t used, const std::string& what) {
    if (f.lineCount() <= used) return;
    c.at(f.name(), used,
         plural(f.lineCount() - used, "line", "lines") + " after " + what + " " + (f.lineCount() - used == 1 ? "is" : "are") +
             " never read (does a count line say too little?)");
}

void checkZeroByte(Checker& c, const TableFile& f) {
    if (f.hadZeroByte()) c.at(f.name(), f.zeroByteLine(), "holds a zero byte: the game ignores everything from it on");
}

// What every file can get wrong, whatever its layout.
void checkRaw(Checker& c, const TableFile& f) {
    checkZeroByte(c, f);
    // The test for a non-empty file has to come first: lineCount() is unsigned, so subtracting 1
    // from 0 would give a huge index.
    if (f.lineCount() > 0 && !f.endsWithLineBreak() && f.line(f.lineCount() - 1).find('\r') != std::string::npos) {
        c.at(f.name(), f.lineCount() - 1,
             "the last line has no line break and so keeps its carriage return (\\r) in its last field; end the file with a line break");
    }
}

// ---------------------------------------------------------------------------------------------
// printf formats

struct Directive {
    std::string written; // as written, "%5lld"
    std::string kind;    // normalised: "d", "lld", "s", "%", ...
    bool bare = false;   // no flags, so it cannot be an accident such as "100% full" (a "% f")
};

// The directives of a printf format. False, with the reason, for one that no call of the game
// could satisfy safely: a numbered argument, a width taken from an argument, an unknown one.
bool parseFormat(const std::string& text, std::vector<Directive>& out, std::string& why) {
    // `out` fills up as the scan goes on, so after a false result it still holds the directives
    // found before the bad one. checkFormat makes use of that for texts that are shown as they
    // stand.
    out.clear();
    const size_t n = text.size();
    // Each round leaves `i` on the last character of a directive, and the loop's own step moves
    // past it. For "%%" that is the second percent sign, which therefore does not start a
    // directive of its own.
    for (size_t i = 0; i < n; ++i) {
        if (text[i] != '%') continue;
        // `start` stays on the percent sign, so the directive can be quoted whole later, while `i`
        // moves on to the character after it.
        const size_t start = i++;
        if (i >= n) {
            why = "ends with a lone '%'";
            return false;
        }
        Directive d;
        // "%%" prints one percent sign and takes no argument. It is recorded all the same, as a
        // bare directive, because in a text shown without printf both signs would appear.
        if (text[i] == '%') {
            d.written = "%%";
            d.kind = "%";
            d.bare = true;
            out.push_back(d);
            continue;
        }
        bool flags = false;
        // Any flag makes the directive not bare. In "100% full" the blank counts as a flag and 'f'
        // as the conversion, so it is parsed as "% f", but a plain text is not blamed for it.
        while (i < n && std::strchr("-+ #0'", text[i])) {
            flags = true;
            ++i;
        }
        while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        // The digits skipped just before may be an argument number and not a width; the '$'
        // decides. "%1$s" stops here and is quoted as "%1$".
        if (i < n && text[i] == '$') {
            why = "uses a numbered argument (" + text.substr(start, i - start + 1) + ")";
            return false;
        }
        // A '*' makes printf fetch an additional int argument. The list of conversions has no
        // place for it, so such a format could look right and still shift the arguments behind it.
        if (i < n && text[i] == '*') {
            why = "takes a width from an argument ('*')";
            return false;
        }
        if (i < n && text[i] == '.') {
            ++i;
            if (i < n && text[i] == '*') {
                why = "takes a precision from an argument ('*')";
                return false;
            }
            while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        }
        std::string length;
        // The two-letter lengths have to be tried before the one-letter ones. With "l" first,
        // "%lld" would lose one 'l' and then fail on the second as an unknown conversion. At the
        // end of the text, compare() simply finds no match.
        for (const char* l : {"hh", "ll", "h", "l", "j", "z", "t", "L", "q"}) {
            if (text.compare(i, std::strlen(l), l) == 0) {
                length = l;
                i += length.size();
                break;
            }
        }
        // strchr also finds the zero that ends its list, so a zero character in the text would
        // pass for a known conversion; the last test rules that out. The end of the text has to be
        // tested before text[i] is used.
        if (i >= n || !std::strchr("diouxXeEfFgGaAcspn", text[i]) || text[i] == '\0') {
            why = "has an incomplete or unknown directive " + shown(text.substr(start, i < n ? i - start + 1 : n - start));
            return false;
        }
        // printf treats %i and %d alike, so both become "d" and a rule needs to name just one of
        // them.
        const char conversion = text[i] == 'i' ? 'd' : text[i];
        d.written = text.substr(start, i - start + 1);
        // Width, precision and flags are dropped, since they do not change which argument is
        // taken. "%5lld" and "%-8lld" both have the kind "lld", but only the first is bare.
        d.kind = length + conversion;
        d.bare = !flags;
        out.push_back(d);
    }
    return true;
}

// Turns a list of kinds into words for a message: {"s", "d"} becomes "%s then %d", and an empty
// list "no conversion".
std::string describe(const std::vector<std::string>& kinds) {
    if (kinds.empty()) return "no conversion";
    std::string out;
    for (size_t k = 0; k < kinds.size(); ++k) {
        if (k) out += " then ";
        out += "%" + kinds[k];
    }
    return out;
}

// Leaves out "%%", which takes no argument. The order is kept, because printf matches arguments to
// conversions by position.
std::vector<std::string> conversionsOf(const std::vector<Directive>& directives) {
    std::vector<std::string> kinds;
    for (const Directive& d : directives) {
        if (d.kind != "%") kinds.push_back(d.kind);
    }
    return kinds;
}

// The arguments a call of the game passes to a format.
struct FormatRule {
    // Normalised kinds as parseFormat produces them, in the order in which the game passes the
    // arguments.
    std::vector<std::string> conversions;
    // The text may use none of them (an argument printf is given but not asked for is harmless);
    // only for an argument that carries nothing.
    bool mayUseNone = false;
};

// `rule` null: the text is shown as it stands (no printf), so a directive in it would appear
// literally. Otherwise the text is a format the game fills with exactly these arguments.
void checkFormat(Checker& c, const std::string& file, size_t i, const std::string& label, const std::string& text,
                 const FormatRule* rule) {
    std::vector<Directive> directives;
    std::string why;
    const bool parsed = parseFormat(text, directives, why);
    if (rule) {
        // The reason from parseFormat is a clause without a subject ("ends with a lone '%'"), so
        // it can follow the label directly. Any new reason there has to fit this sentence.
        if (!parsed) {
            c.at(file, i, label + " is a format and " + why);
            return;
        }
        const std::vector<std::string> found = conversionsOf(directives);
        // Number, order and size must all agree. String 200 expects "%s" then "%d", so a
        // translation that puts "%d" first is refused, because printf would take the name for a
        // number. Having no conversion at all passes only where the rule says so.
        if (found != rule->conversions && !(found.empty() && rule->mayUseNone)) {
            c.at(file, i, label + " is a format filled with " + describe(rule->conversions) + ", but it has " + describe(found));
        }
        return;
    }
    // Whether parsing succeeded does not matter here: a lone '%' in a plain text, as in "up 50%",
    // is harmless. What counts are complete directives that look meant as such, and the first of
    // them is enough for one problem per text.
    for (const Directive& d : directives) {
        if (!d.bare) continue;
        c.at(file, i, label + " is shown as it stands, so " + shown(d.written) + " would appear literally");
        return;
    }
}

// The printf conversions of the strings the game formats: which arguments each call passes.
const FormatRule* stringConversions(int n) {
    // The rules are statics of the function, so the returned pointers stay valid for the whole
    // run. "d" and "lld" are kept apart because they read arguments of different size: coin
    // amounts are passed as 64-bit values, counts as int.
    static const FormatRule emptyText{{"s"}, true};
    static const FormatRule text{{"s"}};
    static const FormatRule count{{"d"}};
    static const FormatRule coins{{"lld"}};
    static const FormatRule find{{"s", "d"}};
    switch (n) {
    case 200: return &find;  // rare-find message: the resource's name, the amount
    case 201:                // cube coins message
    case 300:                // history: coins from a sale
    case 309:                // history: hero cube coins
    case 312: return &coins; // history: cube coins
    case 202:                // cube stars message
    case 308:                // history: hero cube rare find
    case 310:                // history: hero cube stars
    case 311:                // history: cube rare find
    case 313:                // history: cube stars
    case 605:                // history: star pack bought
    case 833: return &count; // video reward message
    case 318: return &text;        // history: storage full, with the planet's name
    case 830: return &emptyText;   // weather dispelled, filled with an empty text
    // Null tells checkFormat that the text is not a format. A string that the game starts to
    // format needs a case above, or its directives will be reported as literal text.
    default: return nullptr;
    }
}

// Every string number the game shows.
std::vector<int> requiredStrings() {
    // The ranges have gaps on purpose of the list's meaning: 317, for one, is not demanded. Each
    // number that has a rule in stringConversions lies inside one of the ranges, so a missing
    // format string is reported by checkStrings.
    std::vector<int> out;
    auto range = [&out](int first, int last) {
        for (int n = first; n <= last; ++n) out.push_back(n);
    };
    range(10, 14);
    range(100, 106);
    range(110, 110);
    range(150, 156);
    range(160, 161);
    range(170, 170);
    range(200, 205);
    range(300, 316);
    range(318, 326);
    range(401, 411);
    range(500, 515);
    range(600, 605);
    range(701, 707);
    range(800, 834);
    return out;
}

// The formatted result of 605 goes into a 100-byte buffer, and so does 833's: longer texts are cut.
void checkFormattedLength(Checker& c, const std::string& file, size_t i, int n, const std::string& text) {
    long long worst = 0;
    // The worst case is the value with the most digits. 25000 takes five, which leaves 94 bytes
    // for the text around a plain "%d"; 2147483647, the largest int, takes ten and leaves 89.
    if (n == 605) worst = 25000;            // the largest star pack
    else if (n == 833) worst = 2147483647;  // the notice can set any stars reward
    else return;
    std::vector<Directive> directives;
    std::string why;
    // The text is really formatted below with a single int, so anything other than exactly one
    // "%d" has to stop here, or the call would read arguments that were not passed. checkFormat
    // has already reported such a text.
    if (!parseFormat(text, directives, why) || conversionsOf(directives) != std::vector<std::string>{"d"}) return;
    // Measured as the game formats it.
    const int length = static_cast<int>(Util::format(text.c_str(), static_cast<int>(worst)).size());
    // size() counts bytes and not characters. The 100-byte buffer needs one for the closing zero,
    // so 99 still fit.
    if (length > 99) {
        c.at(file, i, "string " + Util::itos(n) + " formatted with " + Util::lltos(worst) + " takes " + Util::itos(length) +
                          " bytes; the game keeps 99");
    }
}

// ---------------------------------------------------------------------------------------------
// What was read

const char* const kLevelBases[13] = {"lv_drill",    "lv_power",    "lv_engine",   "lv_factory1", "lv_factory2",
                                     "lv_factory3", "lv_factory4", "lv_factory5", "lv_cargo1",   "lv_cargo2",
                                     "lv_cargo3",   "lv_cargo4",   "lv_cargo5"};
// Positions in kLevelBases, shared by kLevelRules and by the levels and levelsOk arrays of
// Language; a change of order has to be made in all of them. For a planet's own table its id is
// added: planet 3 has its factory at 3 + 3 = 6, "lv_factory4", and its cargo at 8 + 3 = 11,
// "lv_cargo4".
enum { kDrill = 0, kPower = 1, kEngine = 2, kFactory1 = 3, kCargo1 = 8 };

// How many levels each table must have, and why: what the screens and achievements reach.
struct LevelRule {
    // A number of rows, not the highest level. Levels count from 0, so an achievement at level 20
    // needs 21 rows.
    int minimum;
    const char* why;
};
// In the order of kLevelBases. When a screen or an achievement starts to reach a higher level, the
// minimum here has to rise with it, and the reason is printed in the message.
const LevelRule kLevelRules[13] = {
    {21, "the drill-head achievement at level 20; planet 3 opens at level 5"},
    {16, "the power achievement at level 15"},
    {11, "planet 4 opens at engine level 10, also an achievement"},
    {6, "the factory achievement of planet 0 at level 5"},
    {33, "five workers from level 32; the achievements at levels 15 and 30"},
    {33, "five workers from level 32; the achievements at levels 10 and 20"},
    {33, "five workers from level 32; the achievements at levels 15 and 30"},
    {36, "the achievements at levels 25 and 35; five workers from level 32"},
    {6, "the cargo achievement of planet 0 at level 5"},
    {29, "the larger cargo preview above level 27; the achievement at level 20"},
    {31, "the cargo achievement at level 30"},
    {31, "the cargo achievement at level 30"},
    {31, "the cargo achievement at level 30"},
};

// The tables that exist once per language, each with a flag that says whether it was read. Later
// checks look at the flag before they use a table, so a broken file is reported once and does not
// cause follow-up problems in others.
struct Language {
    // Decides all file names of this language, so it has to be set before the first check runs.
    bool english = false;
    std::string name(const std::string& base) const { return localisedTableName(base, english); }
    std::string stringFile() const { return english ? "string_en.dat" : "string_ko.dat"; }

    GlobalString strings;
    bool stringsOk = false;
    std::map<int, size_t> stringLine;  // number -> 0-based line of its last entry

    QuestData quests;
    bool questsOk = false;

    ResourceData base;
    bool baseOk = false;

    LevelTable levels[13];
    // The empty braces set all thirteen flags to false, so a table counts as unusable until
    // checkLevels has read it.
    bool levelsOk[13] = {};

    LabData lab;
    bool labOk = false;
    std::map<int, size_t> labLine;  // research id -> 0-based line of its block
};

// The tables that both languages use. They are filled during the Korean pass, and the quest checks
// of both languages read them afterwards.
struct Shared {
    ResourceData info;  // the base table of the Korean files, then resource_info.dat
    bool infoOk = false;
    DrillData drill;
    bool drillOk = false;
    CubeData cube;
    bool cubeOk = false;
    StorageData storage;
    bool storageOk = false;
    FactoryData factory;
    bool factoryOk = false;
};

// Opens a file again for the line-by-line checks; the reader has already reported if it failed.
bool reopen(const eng::FileUtils& files, const std::string& name, TableFile& f) { return f.open(files, name); }

// The reader's own complaint, and a zero byte if that is what cut the file short.
void readerFailed(Checker& c, const eng::FileUtils& files, const TableError& error) {
    // The reader's error comes first. An error without a line number concerns the whole file, so
    // no zero byte is looked for then; otherwise the zero byte may explain why the reader ran out
    // of lines or fields.
    c.add(error);
    TableFile f;
    if (error.line > 0 && reopen(files, error.file, f)) checkZeroByte(c, f);
}

// After a reader has had its go: its complaint when it failed (false), otherwise the file opened
// again for the checks of what the reader trusts, starting with the raw bytes.
bool openForChecks(Checker& c, const eng::FileUtils& files, const std::string& file, bool readOk, const TableError& error,
                   TableFile& f) {
    // The checks that follow use fields by number without testing how many there are. That rests
    // on the reader having accepted the layout, so they may run only after this function has
    // returned true.
    if (!readOk) {
        readerFailed(c, files, error);
        return false;
    }
    reopen(files, file, f);
    checkRaw(c, f);
    return true;
}

// ---------------------------------------------------------------------------------------------
// String tables

void checkStrings(Checker& c, const eng::FileUtils& files, Language& lang) {
    const std::string file = lang.stringFile();
    TableError error;
    // The reader builds the table the game would use; the loop below goes over the same lines as
    // raw text, because a converted value no longer shows that its field was malformed.
    lang.stringsOk = lang.strings.readStringFile(files, file, &error);
    TableFile f;
    if (!openForChecks(c, files, file, lang.stringsOk, error, f)) return;
    for (size_t i = 0; i < f.lineCount(); ++i) {
        const std::vector<std::string> fields = f.fields(i);
        // Without a proper number there is no telling which string the line is, so the duplicate,
        // format and length checks are skipped for it.
        if (!intColumn(c, file, i, fields[0], "the string number")) continue;
        const int n = UserData::toInt(fields[0]);
        const std::string label = "string " + Util::itos(n);
        if (fields.size() > 2) c.at(file, i, label + " holds ';', which ends a text: only " + shown(fields[1]) + " is shown");
        auto earlier = lang.stringLine.find(n);
        if (earlier != lang.stringLine.end()) {
            c.at(file, i, label + " appears again (first at line " + Util::itos(static_cast<int>(earlier->second) + 1) +
                              "); only this later text is kept");
        }
        // Overwriting matches the rule that the later text is kept, so compareStrings points at
        // the line whose text counts.
        lang.stringLine[n] = i;
        checkFormat(c, file, i, label, fields[1], stringConversions(n));
        checkFormattedLength(c, file, i, n, fields[1]);
    }
    // Asks the table the reader built and not stringLine, so this tests what the game would
    // actually find.
    for (int n : requiredStrings()) {
        if (!lang.strings.hasString(n)) c.whole(file, "string " + Util::itos(n) + " is missing; the game shows it");
    }
}

// Both languages must hold the same numbers. (Formats are held to what the game passes them, the
// other texts are never formatted, so their '%' signs need not agree.)
void compareStrings(Checker& c, const Language& ko, const Language& en) {
    // With one table unreadable, every string of the other would look missing.
    if (!ko.stringsOk || !en.stringsOk) return;
    // The list is held in a variable because both iterators have to come from the same vector;
    // calling requiredStrings() once for begin() and again for end() would mix two different ones.
    const std::set<int> required = [] {
        const std::vector<int> list = requiredStrings();
        return std::set<int>(list.begin(), list.end());
    }();
    // Two passes, one in each direction, since a number may be absent on either side. Both leave
    // out the required ones, which checkStrings has already reported for the file that lacks them.
    for (const auto& [n, line] : ko.stringLine) {
        if (en.stringLine.count(n) || required.count(n)) continue;  // a missing required one is reported already
        c.whole(en.stringFile(), "string " + Util::itos(n) + " is missing (" + ko.stringFile() + " line " +
                                     Util::itos(static_cast<int>(line) + 1) + " has it)");
    }
    for (const auto& [n, line] : en.stringLine) {
        if (ko.stringLine.count(n) || required.count(n)) continue;
        c.whole(ko.stringFile(), "string " + Util::itos(n) + " is missing (" + en.stringFile() + " line " +
                                     Util::itos(static_cast<int>(line) + 1) + " has it)");
    }
}

// ---------------------------------------------------------------------------------------------
// Resource tables

void checkResourceBase(Checker& c, const eng::FileUtils& files, Language& lang) {
    const std::string file = lang.name("resource_base");
    TableError error;
    lang.baseOk = lang.base.readResourceBaseFile(files, file, &error);
    TableFile f;
    if (!openForChecks(c, files, file, lang.baseOk, error, f)) return;
    intColumn(c, file, 0, f.line(0), "the number of resources");
    const int count = lang.base.resourceCount;
    // A minimum only: additional resources are accepted, and the level and quest checks then allow
    // their ids too.
    if (count < kResources) {
        c.at(file, 0, Util::itos(count) + " resources; the game uses ids 0 to " + Util::itos(kResources - 1) +
                          " (twelve minerals, six rare finds)");
    }
    // The first entry is not used by the loop below, which starts at 1; it keeps the names in step
    // with the field numbers.
    static const char* const columns[] = {"name", "salePrice", "starCount", "resCount"};
    for (int id = 0; id < count; ++id) {
        const size_t i = static_cast<size_t>(id) + 1;
        const std::vector<std::string> fields = f.fields(i);
        if (fields.size() > 4) c.at(file, i, "resource " + Util::itos(id) + " has more than 4 fields; the rest is ignored");
        if (fields[0].empty()) c.at(file, i, "resource " + Util::itos(id) + " has no name");
        for (int k = 1; k < 4; ++k) intColumn(c, file, i, fields[static_cast<size_t>(k)], columns[k]);
    }
    unreadLines(c, f, static_cast<size_t>(count) + 1, "the last resource");
}

void compareResourceBase(Checker& c, const Language& ko, const Language& en) {
    if (!ko.baseOk || !en.baseOk) return;
    const std::string file = en.name("resource_base");
    // When the counts differ, one problem is enough; a row-by-row comparison would run past the
    // end of the shorter table.
    if (ko.base.resourceCount != en.base.resourceCount) {
        c.at(file, 0, Util::itos(en.base.resourceCount) + " resources, but " + ko.name("resource_base") + " has " +
                          Util::itos(ko.base.resourceCount));
        return;
    }
    for (int id = 0; id < en.base.resourceCount; ++id) {
        const Resource* a = ko.base.resources().get(id);
        const Resource* b = en.base.resources().get(id);
        // Names are left out, as they are expected to differ between languages. The numbers must
        // agree, or the same resource would have another value depending on the language.
        if (a->salePrice != b->salePrice || a->starCount != b->starCount || a->resCount != b->resCount) {
            c.at(file, static_cast<size_t>(id) + 1,
                 "resource " + Util::itos(id) + " has other prices or pack sizes than in " + ko.name("resource_base"));
        }
    }
}

void checkResourceInfo(Checker& c, const eng::FileUtils& files, Shared& shared, const Language& ko) {
    const std::string file = "resource_info.dat";
    TableError error;
    // The base table first, so the reader can check that every row's resources exist.
    if (ko.baseOk) shared.info.readResourceBaseFile(files, ko.name("resource_base"));
    shared.infoOk = shared.info.readResourceInfoFile(files, file, &error);
    TableFile f;
    if (!openForChecks(c, files, file, shared.infoOk, error, f)) return;
    intColumn(c, file, 0, f.line(0), "the number of planets");
    intColumn(c, file, 1, f.line(1), "the number of resources per row");
    const int perRow = shared.info.resourceCount;
    // Index of the line being looked at, after the two count lines. A block is an id line, a row
    // count line and then its rows, so a block at 2 with 3 rows is followed by the next one at 2 +
    // 2 + 3 = 7.
    size_t at = 2;
    std::map<int, size_t> planetLine;
    for (int block = 0; block < shared.info.planetCount; ++block) {
        if (!intColumn(c, file, at, f.line(at), "the planet id")) {
            // The block is skipped whole, so that the next one still starts at the right line. A
            // negative row count is taken as 0, since converting it to size_t would throw the
            // position far off.
            at += 2 + static_cast<size_t>(std::max(0, UserData::toInt(f.line(at + 1))));
            continue;
        }
        const int planet = UserData::toInt(f.line(at));
        if (planet < 0 || planet >= kPlanets) c.at(file, at, "planet " + Util::itos(planet) + " does not exist (planets are 0 to 4)");
        if (planetLine.count(planet)) {
            c.at(file, at, "planet " + Util::itos(planet) + " has a second block (first at line " +
                               Util::itos(static_cast<int>(planetLine[planet]) + 1) + "); only this one is kept");
        }
        planetLine[planet] = at;
        intColumn(c, file, at + 1, f.line(at + 1), "the number of depth rows");
        const int rows = UserData::toInt(f.line(at + 1));
        at += 2;
        std::map<int, size_t> keyLine;
        // Starts below 0 so that a first row at depth 0 counts as deeper than the row before.
        double previous = -1;
        for (int r = 0; r < rows; ++r, ++at) {
            const std::vector<std::string> fields = f.fields(at);
            if (fields.size() > static_cast<size_t>(perRow) + 1) {
                c.at(file, at, "a depth row has " + Util::itos(static_cast<int>(fields.size()) - 1) + " probabilities; only the first " +
                                   Util::itos(perRow) + " are read");
            }
            double depth = 0;
            // The depth tests need a number, but the probabilities of the row are checked further
            // down in any case.
            if (floatColumn(c, file, at, fields[0], "the depth", &depth)) {
                if (depth != std::floor(depth) || depth < 0 || depth > 16777216) {
                    c.at(file, at, "the depth " + shown(fields[0]) + " must be a whole number of metres from 0 to 16777216");
                }
                const int key = static_cast<int>(depth);
                // A repeated depth is reported as a replacement and not as a wrong order, because
                // that is what it does to the earlier row. The order is tested only for depths not
                // seen before in this block.
                if (keyLine.count(key)) {
                    c.at(file, at, "a second row for depth " + Util::itos(key) + " (first at line " +
                                       Util::itos(static_cast<int>(keyLine[key]) + 1) + "); it replaces the first");
                } else if (depth <= previous) {
                    c.at(file, at, "the depth " + shown(fields[0]) +
                                       " is not deeper than the row before: rows must go down, the first row deep enough wins");
                }
                keyLine[key] = at;
                // Keeps the deepest value so far and not simply the last. With the depths 100, 50,
                // 80 both 50 and 80 are reported, since neither can be reached behind the row for
                // 100.
                previous = std::max(previous, depth);
            }
            double sum = 0;
            bool numbers = true;
            for (int p = 1; p <= perRow; ++p) {
                double value = 0;
                // Field 0 is the depth, so probability 0 is in field 1. The messages count from 0.
                if (!floatColumn(c, file, at, fields[static_cast<size_t>(p)], "probability " + Util::itos(p - 1), &value)) {
                    numbers = false;
                    continue;
                }
                if (value < 0) c.at(file, at, "probability " + Util::itos(p - 1) + " is negative");
                sum += value;
            }
            // Decimal fractions are not exact in binary, so a small difference is allowed: 99.99
            // is 0.01 off and is reported, a rounding error is not. If a field was no number the
            // sum means nothing and is left alone.
            if (numbers && std::fabs(sum - 100) > 0.001) {
                char text[64];
                std::snprintf(text, sizeof text, "%g", sum);
                c.at(file, at, std::string("the probabilities add up to ") + text + ", not 100");
            }
        }
    }
    // `at` now stands behind the last row of the last block, which makes it the number of lines
    // used.
    unreadLines(c, f, at, "the last planet block");
    for (int planet = 0; planet < kPlanets; ++planet) {
        if (!planetLine.count(planet)) c.whole(file, "planet " + Util::itos(planet) + " has no depth rows; the drill mines nothing there");
    }
}

// ---------------------------------------------------------------------------------------------
// Drill constants

void checkDrill(Checker& c, const eng::FileUtils& files, Shared& shared, const Language& ko) {
    const std::string file = "drill_info.dat";
    TableError error;
    shared.drillOk = shared.drill.readDrillFile(files, file, &error);
    TableFile f;
    if (!openForChecks(c, files, file, shared.drillOk, error, f)) return;
    const std::vector<std::string> planets = f.fields(0);
    for (size_t k = 0; k < planets.size(); ++k) {
        double value = 0;
        // The comparison runs only after floatColumn has succeeded, because `value` is still 0
        // otherwise and would cause a second problem for the same field.
        if (floatColumn(c, file, 0, planets[k], "the constant of planet " + Util::itos(static_cast<int>(k)), &value) && value <= 0) {
            c.at(file, 0, "the constant of planet " + Util::itos(static_cast<int>(k)) + " must be above 0, or the drill steps every frame");
        }
    }
    if (planets.size() < static_cast<size_t>(kPlanets)) {
        c.at(file, 0, plural(planets.size(), "planet constant", "planet constants") + "; the game has 5 planets");
    }
    struct List {
        const char* what;
        // A reference into shared.drill, so nothing is copied; the entries live no longer than
        // this function.
        const IntMap<DrillConst>& values;
        int levelTable;
    };
    // In the order of the file: drill, engine, power. This is not the order of the level tables,
    // which is why each entry names its table.
    const List lists[] = {{"drill", shared.drill.drills(), kDrill},
                          {"engine", shared.drill.engines(), kEngine},
                          {"power", shared.drill.powers(), kPower}};
    size_t at = 1;
    for (const List& list : lists) {
        intColumn(c, file, at, f.line(at), std::string("the number of ") + list.what + " constants");
        // Taken as 0 when the level table could not be read, so the comparison below cannot fail.
        // The Korean table is enough here, since compareLevels reports an English one with another
        // number of levels.
        const int levels = ko.levelsOk[list.levelTable] ? static_cast<int>(ko.levels[list.levelTable].size()) : 0;
        // More constants than levels are accepted; a level without a constant is not.
        if (static_cast<int>(list.values.size()) < levels) {
            c.at(file, at, plural(list.values.size(), "constant", "constants") + " for " + list.what + " levels, but " +
                               ko.name(kLevelBases[list.levelTable]) + " has " + Util::itos(levels) + " levels");
        }
        const size_t first = at + 1;
        for (size_t k = 0; k < list.values.size(); ++k) {
            double value = 0;
            if (floatColumn(c, file, first + k, f.line(first + k), std::string("the ") + list.what + " constant", &value) && value < 0) {
                c.at(file, first + k, std::string("the ") + list.what + " constant must not be negative");
            }
        }
        at = first + list.values.size();
    }
    unreadLines(c, f, at, "the power constants");
}

// ---------------------------------------------------------------------------------------------
// Level tables

// A player buys a table's rows one after the other: a mineral the next row asks for again is
// asked in at least the same amount, or the later, better level would come cheaper in it.
void checkRisingRequirements(Checker& c, const std::string& file, const LevelTable& levels) {
    // Neighbouring rows are compared, starting with levels 0 and 1. A mineral that one row leaves
    // out is not held against an earlier row when it comes back.
    for (int k = 1; k < static_cast<int>(levels.size()); ++k) {
        const LevelInfo* before = levels.get(k - 1);
        const LevelInfo* row = levels.get(k);
        if (!before || !row) continue;
        for (const auto& [j, need] : row->needMinerals.entries()) {
            // An amount of 0 marks a slot that asks for nothing, whatever resource id it holds.
            if (need->amount <= 0) continue;
            // Minerals are matched by resource id and not by slot, since two rows may list the
            // same mineral in different places.
            for (const auto& [i, earlier] : before->needMinerals.entries()) {
                if (earlier->resourceId != need->resourceId || earlier->amount <= need->amount) continue;
                c.at(file, 1 + 9 * static_cast<size_t>(k) + 2 + static_cast<size_t>(j),
                     "level " + Util::itos(k) + " asks for " + Util::lltos(need->amount) + " of resource " +
                         Util::itos(need->resourceId) + ", below the " + Util::lltos(earlier->amount) + " level " +
                         Util::itos(k - 1) + " asks for: requirements along a table never go down");
            }
        }
    }
}

void checkLevels(Checker& c, const eng::FileUtils& files, Language& lang, int table, int resourceCount) {
    const std::string file = lang.name(kLevelBases[table]);
    TableError error;
    // The result stays in `lang`, where the drill, storage, factory and quest checks look it up
    // later, so this has to run before them.
    lang.levelsOk[table] = LevelData::readLevelFile(files, file, lang.levels[table], &error);
    TableFile f;
    if (!openForChecks(c, files, file, lang.levelsOk[table], error, f)) return;
    intColumn(c, file, 0, f.line(0), "the number of levels");
    const int count = static_cast<int>(lang.levels[table].size());
    const LevelRule& rule = kLevelRules[table];
    if (count < rule.minimum) {
        c.at(file, 0, plural(static_cast<size_t>(count), "level", "levels") + "; the game needs at least " + Util::itos(rule.minimum) +
                          " (" + rule.why + ")");
    }
    for (int k = 0; k < count; ++k) {
        const size_t base = 1 + 9 * static_cast<size_t>(k);
        const std::string level = "level " + Util::itos(k);
        if (f.line(base).empty()) c.at(file, base, level + " has no name");
        intColumn(c, file, base + 1, f.line(base + 1), "the power of " + level);
        for (size_t j = 0; j < 6; ++j) {
            const size_t i = base + 2 + j;
            const std::vector<std::string> fields = f.fields(i);
            const std::string need = "requirement " + Util::itos(static_cast<int>(j)) + " of " + level;
            if (fields.size() > 2) c.at(file, i, need + " has more than resourceId;amount");
            // Checked ahead of the resource id, because a malformed id skips the rest of this
            // round and would hide a bad amount.
            digitsColumn(c, file, i, fields[1], "the amount of " + need);
            if (!intColumn(c, file, i, fields[0], "the resource of " + need)) continue;
            const int id = UserData::toInt(fields[0]);
            // The id matters only when something is asked for, so an unused slot may hold any id.
            // A negative resourceCount means the resource table could not be read, and the test is
            // left out.
            if (Util::atoll(fields[1].c_str()) > 0 && resourceCount >= 0 && (id < 0 || id >= resourceCount)) {
                c.at(file, i, need + " asks for resource " + Util::itos(id) + ", which does not exist");
            }
        }
        digitsColumn(c, file, base + 8, f.line(base + 8), "the price of " + level);
    }
    // Works on the amounts as the reader converted them, while the loop above looks at the raw
    // fields.
    checkRisingRequirements(c, file, lang.levels[table]);
    unreadLines(c, f, 1 + 9 * static_cast<size_t>(count), "the last level");
}

void compareLevels(Checker& c, const Language& ko, const Language& en, int table) {
    if (!ko.levelsOk[table] || !en.levelsOk[table]) return;
    const std::string file = en.name(kLevelBases[table]);
    const LevelTable& a = ko.levels[table];
    const LevelTable& b = en.levels[table];
    if (a.size() != b.size()) {
        c.at(file, 0, plural(b.size(), "level", "levels") + ", but " + ko.name(kLevelBases[table]) + " has " + Util::itos(static_cast<int>(a.size())));
        return;
    }
    for (int k = 0; k < static_cast<int>(a.size()); ++k) {
        const LevelInfo* x = a.get(k);
        const LevelInfo* y = b.get(k);
        // Names are not compared, as each language has its own. The loop stops at the first
        // difference, so a level gives one problem at most, placed at its first line.
        bool same = x->power == y->power && x->price == y->price;
        for (int j = 0; same && j < 6; ++j) {
            same = x->needMinerals.get(j)->resourceId == y->needMinerals.get(j)->resourceId &&
                   x->needMinerals.get(j)->amount == y->needMinerals.get(j)->amount;
        }
        if (!same) {
            c.at(file, 1 + 9 * static_cast<size_t>(k),
                 "level " + Util::itos(k) + " has another power, requirement or price than in " + ko.name(kLevelBases[table]));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Lab table

void checkLab(Checker& c, const eng::FileUtils& files, Language& lang) {
    const std::string file = lang.name("lab_info");
    TableError error;
    lang.labOk = lang.lab.readLabFile(files, file, &error);
    TableFile f;
    if (!openForChecks(c, files, file, lang.labOk, error, f)) return;
    intColumn(c, file, 0, f.line(0), "the number of researches");
    const std::vector<std::string> params = f.fields(1);
    if (params.size() > 4) c.at(file, 1, "more than the four level thresholds engine;drill;factory;cargo");
    // Four fields are read without a test of their number; the reader has accepted the line
    // before.
    for (size_t k = 0; k < 4; ++k) digitsColumn(c, file, 1, params[k], "level threshold " + Util::itos(static_cast<int>(k) + 1));

    // The same walk as the reader, so that a wrong type or step count shows where it shifts the blocks.
    const int count = UserData::toInt(f.line(0));
    // The position depends on each block before it: types 0 and 2 take 6 lines, type 1 takes 6
    // plus its steps, and an unknown type is passed over with 4. These sizes have to stay in step
    // with LabData, or good files would be reported.
    size_t at = 2;
    for (int block = 0; block < count; ++block) {
        if (!isPlainInt(f.line(at))) {
            c.at(file, at, "research block " + Util::itos(block) + " should start here, but " + shown(f.line(at)) +
                               " is no id: a type or step count above does not match its block");
            // What the reader made of the rest is shifted garbage; comparing it would only repeat this.
            lang.labOk = false;
            // With labOk false, compareLab and the reward check in checkQuests leave this table
            // out as well, and the search for missing researches below is not reached.
            return;
        }
        const int id = UserData::toInt(f.line(at));
        const std::string which = "research " + Util::itos(id);
        if (lang.labLine.count(id)) {
            c.at(file, at, which + " appears again (first at line " + Util::itos(static_cast<int>(lang.labLine[id]) + 1) +
                               "); only this one is kept");
        }
        // Also used after the walk to place the problems about a research at its block.
        lang.labLine[id] = at;
        if (id < 0 || id >= Research::Count) c.at(file, at, which + " does not exist in the game (researches are 0 to 19)");
        intColumn(c, file, at + 1, f.line(at + 1), "the type of " + which);
        const int type = UserData::toInt(f.line(at + 1));
        if (f.line(at + 2).empty()) c.at(file, at + 2, which + " has no name");
        if (type == 0 || type == 2) {
            // For these types the description is shown without printf, so no rule is passed and a
            // directive in it is reported.
            checkFormat(c, file, at + 3, "the description of " + which, f.line(at + 3), nullptr);
            intColumn(c, file, at + 4, f.line(at + 4), "the currency of " + which);
            digitsColumn(c, file, at + 5, f.line(at + 5), "the price of " + which);
            at += 6;
        } else if (type == 1) {
            // The description of a stepped research is filled with one int, so it must hold
            // exactly one "%d".
            static const FormatRule oneInt{{"d"}};
            checkFormat(c, file, at + 3, "the description of " + which, f.line(at + 3), &oneInt);
            intColumn(c, file, at + 4, f.line(at + 4), "the parameter of " + which);
            intColumn(c, file, at + 5, f.line(at + 5), "the step count of " + which);
            const int steps = UserData::toInt(f.line(at + 5));
            // The count is reported here, and the loop below simply does not run for 0 or less.
            if (steps < 1) c.at(file, at + 5, which + " has steps but a step count of " + Util::itos(steps));
            for (int s = 0; s < steps; ++s) {
                const size_t i = at + 6 + static_cast<size_t>(s);
                const std::vector<std::string> fields = f.fields(i);
                const std::string step = "step " + Util::itos(s) + " of " + which;
                if (fields.size() > 3) c.at(file, i, step + " has more than value;currency;price");
                intColumn(c, file, i, fields[0], "the value of " + step);
                intColumn(c, file, i, fields[1], "the currency of " + step);
                digitsColumn(c, file, i, fields[2], "the price of " + step);
            }
            // A research with 5 steps takes 11 lines. A negative count adds nothing, so the walk
            // cannot go backwards.
            at += 6 + static_cast<size_t>(std::max(0, steps));
        } else {
            c.at(file, at + 1, which + " has type " + Util::itos(type) + "; the lab knows types 0, 1 and 2");
            at += 4;
        }
    }
    unreadLines(c, f, at, "the last research block");

    for (int id = 0; id < Research::Count; ++id) {
        const LabBase* lab = lang.lab.labs().get(id);
        if (!lab) {
            c.whole(file, "research " + Util::itos(id) + " is missing; the lab shows all twenty");
            continue;
        }
        const size_t line = lang.labLine[id];
        // These are read step by step: running times (6, 7, 8), the refinery multiplier (9), the
        // collector's charging time (11). 13 and 14 count charges, which only the stacking kind has.
        const bool stepped = id == 6 || id == 7 || id == 8 || id == 9 || id == 11;
        const bool stacking = id == 13 || id == 14;
        // An empty step list is tested together with the type, since reading a value step by step
        // needs a first step to start from.
        if (stepped && (lab->type != 1 || lab->upgrades.empty())) {
            c.at(file, line, "research " + Util::itos(id) + " is read step by step, so it must be of type 1 with at least one step");
        }
        if (stacking && lab->type != 2) c.at(file, line, "research " + Util::itos(id) + " holds charges, so it must be of type 2");
    }
}

void compareLab(Checker& c, const Language& ko, const Language& en) {
    if (!ko.labOk || !en.labOk) return;
    const std::string file = en.name("lab_info");
    for (int k = 0; k < 4; ++k) {
        if (ko.lab.labParams[k] != en.lab.labParams[k]) {
            c.at(file, 1, "level threshold " + Util::itos(k + 1) + " differs from " + ko.name("lab_info"));
        }
    }
    for (const auto& [id, b] : en.lab.labs()) {
        const LabBase* a = ko.lab.labs().get(id);
        // Falls back to the first line if no line was noted for the id.
        const size_t line = en.labLine.count(id) ? en.labLine.at(id) : 0;
        if (!a) {
            c.at(file, line, "research " + Util::itos(id) + " is not in " + ko.name("lab_info"));
            continue;
        }
        // Names and descriptions are translated and so are not compared. The equal number of steps
        // is part of the condition because the loop below fetches the same step from both sides.
        bool same = a->type == b->type && a->currency == b->currency && a->price == b->price && a->param == b->param &&
                    a->upgrades.size() == b->upgrades.size();
        for (int s = 0; same && s < static_cast<int>(a->upgrades.size()); ++s) {
            const LabUpgradeBase* x = a->upgrades.get(s);
            const LabUpgradeBase* y = b->upgrades.get(s);
            same = x->value == y->value && x->currency == y->currency && x->price == y->price;
        }
        if (!same) c.at(file, line, "research " + Util::itos(id) + " has another type, price or steps than in " + ko.name("lab_info"));
    }
    // The loop above sees only what the English table has, so researches found in the Korean one
    // alone need this second pass.
    for (const auto& [id, a] : ko.lab.labs()) {
        if (!en.lab.labs().get(id)) c.whole(file, "research " + Util::itos(id) + " of " + ko.name("lab_info") + " is missing");
    }
}

// ---------------------------------------------------------------------------------------------
// Quest table

void checkQuests(Checker& c, const eng::FileUtils& files, Language& lang, const Shared& shared) {
    const std::string file = lang.name("quest");
    TableError error;
    lang.questsOk = lang.quests.readQuestFile(files, file, &error);
    TableFile f;
    if (!openForChecks(c, files, file, lang.questsOk, error, f)) return;
    size_t finalLine = 0;
    int finals = 0;
    // -1 means the number of resources is unknown, and the check of resource targets is then
    // skipped.
    const int resourceCount = lang.baseOk ? lang.base.resourceCount : -1;
    for (size_t i = 0; i < f.lineCount(); ++i) {
        const std::vector<std::string> fields = f.fields(i);
        // Quests are kept in file order, one per line, so the line index is also the index of the
        // quest. It is not the quest's id, which is field 0.
        const Quest* quest = lang.quests.getQuest(static_cast<int>(i));
        if (fields.size() > 8) c.at(file, i, "the message holds ';', which ends a field: only " + shown(fields[7]) + " is shown");
        intColumn(c, file, i, fields[0], "the quest id");
        const bool typeOk = intColumn(c, file, i, fields[1], "the quest type");
        digitsColumn(c, file, i, fields[3], "targetId");
        digitsColumn(c, file, i, fields[4], "target");
        intColumn(c, file, i, fields[5], "rewardType");
        if (fields[2].empty()) c.at(file, i, "the quest has no title");
        // Tested only if the field was a number, so a malformed type is reported once.
        if (typeOk && (quest->type < QuestType::DrillLevel || quest->type > QuestType::WeatherTap)) {
            c.at(file, i, "quest type " + Util::itos(quest->type) + " does not exist (0 to 11)");
        }
        if (quest->rewardType != 0 && quest->rewardType != 1) {
            c.at(file, i, "rewardType " + Util::itos(quest->rewardType) + " must be 0 (coins) or 1 (a research)");
        }

        if (quest->isEnd) {
            // The count goes up for every final quest but is compared with its value from before,
            // so the first one is merely noted and each later one is reported with the line of the
            // first.
            if (finals++ > 0) {
                c.at(file, i, "a second final quest ('end'; the first is at line " + Util::itos(static_cast<int>(finalLine) + 1) + ")");
            } else {
                finalLine = i;
            }
        } else {
            // Catches near misses such as "End" or "end" with a trailing blank. They are not the
            // marker, and saying so is more useful than the digits-only complaint they would get
            // otherwise.
            std::string lowered = fields[6];
            // tolower is defined only for values of unsigned char, and a plain char may be
            // negative for bytes outside ASCII.
            for (char& ch : lowered) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            if (lowered.find("end") != std::string::npos) {
                c.at(file, i, "the reward " + shown(fields[6]) + " is not the final-quest marker, which is exactly \"end\"");
            } else {
                digitsColumn(c, file, i, fields[6], "the reward");
            }
        }

        static const FormatRule coins{{"lld"}};
        // Only the message for a coin reward is a format, filled with the 64-bit amount. For a
        // research or for the final quest the text is shown as it stands.
        const bool coinReward = !quest->isEnd && quest->rewardType == 0;
        checkFormat(c, file, i, "the claim message", fields[7], coinReward ? &coins : nullptr);

        // What the targets name must exist, or the quest can never be done.
        const int64_t targetId = quest->targetId;
        const int64_t target = quest->target;
        switch (quest->type) {
        case QuestType::DrillLevel:
        case QuestType::PowerLevel:
        case QuestType::EngineLevel: {
            const int table = quest->type == QuestType::DrillLevel ? kDrill : quest->type == QuestType::PowerLevel ? kPower : kEngine;
            // Levels count from 0, so a table of 21 rows allows the targets 0 to 20.
            if (lang.levelsOk[table] && (target < 0 || target >= static_cast<int64_t>(lang.levels[table].size()))) {
                c.at(file, i, "the target level " + Util::lltos(target) + " is not in " + lang.name(kLevelBases[table]));
            }
            break;
        }
        case QuestType::FactoryLevel:
        case QuestType::CargoLevel:
        case QuestType::Depth: {
            // The range is tested first; whether the planet also has a block in resource_info.dat
            // is asked only if that file could be read.
            const bool planetOk = targetId >= 0 && targetId < kPlanets &&
                                  (!shared.infoOk || shared.info.planets().contains(static_cast<int>(targetId)));
            if (!planetOk) {
                c.at(file, i, "targetId " + Util::lltos(targetId) + " names no planet");
                // Leaves before the table number is worked out: with a targetId outside 0 to 4 the
                // sum below would point at another table or out of the array.
                break;
            }
            // A depth needs an existing planet but has no upper limit to be checked against.
            if (quest->type == QuestType::Depth) break;
            // A cargo quest for planet 2 gets 8 + 2 = 10, which is "lv_cargo3".
            const int table = (quest->type == QuestType::FactoryLevel ? kFactory1 : kCargo1) + static_cast<int>(targetId);
            if (lang.levelsOk[table] && (target < 0 || target >= static_cast<int64_t>(lang.levels[table].size()))) {
                c.at(file, i, "the target level " + Util::lltos(target) + " is not in " + lang.name(kLevelBases[table]));
            }
            break;
        }
        case QuestType::HaveResource:
            if (resourceCount >= 0 && (targetId < 0 || targetId >= resourceCount)) {
                c.at(file, i, "targetId " + Util::lltos(targetId) + " names no resource");
            }
            break;
        default:
            break;
        }
        // For reward type 1 the reward is a research id and not an amount. The final quest is left
        // out because its reward field holds the marker.
        if (!quest->isEnd && quest->rewardType == 1 && lang.labOk && !lang.lab.labs().contains(static_cast<int>(quest->reward))) {
            c.at(file, i, "the reward names research " + Util::lltos(quest->reward) + ", which is not in " + lang.name("lab_info"));
        }
    }
    if (finals == 0) c.whole(file, "there is no final quest (\"end\" as its reward)");
}

void compareQuests(Checker& c, const Language& ko, const Language& en, const eng::FileUtils& files) {
    if (!ko.questsOk || !en.questsOk) return;
    const std::string file = en.name("quest");
    // Equal counts also ensure that each line of one file has its partner in the other for the
    // comparison below.
    if (ko.quests.getQuestCount() != en.quests.getQuestCount()) {
        c.whole(file, plural(static_cast<size_t>(en.quests.getQuestCount()), "quest", "quests") + ", but " + ko.name("quest") +
                          " has " + Util::itos(ko.quests.getQuestCount()));
        return;
    }
    // Compares the text of the fields and not the parsed numbers, so "10" against "010" is
    // reported as well, and the marker "end" needs no special case.
    TableFile a, b;
    reopen(files, ko.name("quest"), a);
    reopen(files, file, b);
    static const struct {
        size_t column;
        // Columns 2 and 7, the title and the claim message, are missing here because they are
        // translated.
        const char* name;
    } compared[] = {{0, "id"}, {1, "type"}, {3, "targetId"}, {4, "target"}, {5, "rewardType"}, {6, "reward"}};
    for (size_t i = 0; i < b.lineCount(); ++i) {
        const std::vector<std::string> x = a.fields(i);
        const std::vector<std::string> y = b.fields(i);
        for (const auto& column : compared) {
            if (x[column.column] != y[column.column]) {
                c.at(file, i, std::string(column.name) + " is " + shown(y[column.column]) + " here but " + shown(x[column.column]) +
                                  " in " + ko.name("quest"));
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Cube, storage, factory

void checkCube(Checker& c, const eng::FileUtils& files, Shared& shared) {
    const std::string file = "cube_info.dat";
    TableError error;
    shared.cubeOk = shared.cube.readCubeFile(files, file, &error);
    TableFile f;
    if (!openForChecks(c, files, file, shared.cubeOk, error, f)) return;
    for (int k = 0; k < CubeData::kRowCount; ++k) {
        const size_t at = 5 * static_cast<size_t>(k);
        const std::string row = "cube row " + Util::itos(k);
        digitsColumn(c, file, at, f.line(at), "the header of " + row);
        const std::vector<std::string> weights = f.fields(at + 1);
        if (weights.size() != 3) c.at(file, at + 1, row + " has " + Util::itos(static_cast<int>(weights.size())) + " weights; it takes exactly three");
        int sum = 0;
        bool numbers = true;
        for (size_t w = 0; w < weights.size() && w < 3; ++w) {
            // intColumn stands to the left of && so that it runs for every field; the other way
            // round, the first bad weight would hide the ones after it.
            numbers = intColumn(c, file, at + 1, weights[w], "weight " + Util::itos(static_cast<int>(w) + 1) + " of " + row) && numbers;
            const int value = UserData::toInt(weights[w]);
            if (value < 0) c.at(file, at + 1, "weight " + Util::itos(static_cast<int>(w) + 1) + " of " + row + " is negative");
            sum += value;
        }
        // Weights such as 50, 30 and 20 pass. The sum is judged only if all fields were numbers,
        // since a malformed one has been reported already.
        if (numbers && sum != 100) c.at(file, at + 1, "the weights of " + row + " add up to " + Util::itos(sum) + ", not 100");
        const char* lists[] = {"rare-find amount", "star amount"};
        for (size_t l = 0; l < 2; ++l) {
            for (const std::string& amount : f.fields(at + 2 + l)) {
                // The two lists may be of any length, but each amount has to be at least 1.
                if (intColumn(c, file, at + 2 + l, amount, std::string("a ") + lists[l] + " of " + row) && UserData::toInt(amount) < 1) {
                    c.at(file, at + 2 + l, std::string("a ") + lists[l] + " of " + row + " must be above 0");
                }
            }
        }
        const std::vector<std::string> coin = f.fields(at + 4);
        if (coin.size() > 3) c.at(file, at + 4, row + " has more than coinFactor;divisorLow;divisorHigh");
        bool coinNumbers = true;
        for (size_t k2 = 0; k2 < 3; ++k2) {
            static const char* const names[] = {"coinFactor", "divisorLow", "divisorHigh"};
            coinNumbers = intColumn(c, file, at + 4, coin[k2], std::string(names[k2]) + " of " + row) && coinNumbers;
        }
        const CubeBase* cube = shared.cube.getData(k);
        // Equal divisors are accepted; they describe a range of a single value.
        if (coinNumbers && cube->divisorHigh < cube->divisorLow) {
            c.at(file, at + 4, "divisorHigh of " + row + " is below divisorLow");
        }
    }
    unreadLines(c, f, 5 * CubeData::kRowCount, "the six cube rows");
}

// storage_info.dat and factory_info.dat share one layout: the planet count, then for each planet
// its level count and one line per level, as many levels as that planet's level table has.
struct PlanetBlocks {
    std::string file;
    int planets = 0;
    std::function<int(int planet)> levelsOf;
    int firstTable = 0;          // the level table of planet 0 (kCargo1 or kFactory1)
    const char* countName;       // "the number of cargo levels"
    const char* one;             // "capacity"
    const char* many;            // "capacities"
    // Receives the 0-based line of one level and reports what is wrong there by itself.
    std::function<void(size_t line)> checkLevel;
};

void checkPlanetBlocks(Checker& c, const TableFile& f, const Language& ko, const PlanetBlocks& b) {
    intColumn(c, b.file, 0, f.line(0), "the number of planets");
    if (b.planets < kPlanets) c.at(b.file, 0, plural(static_cast<size_t>(b.planets), "planet", "planets") + "; the game has 5");
    size_t at = 1;
    for (int p = 0; p < b.planets; ++p) {
        intColumn(c, b.file, at, f.line(at), b.countName);
        const int levels = b.levelsOf(p);
        const int table = b.firstTable + p;
        // The planet is tested first because only five have level tables; for a sixth factory the
        // sum would already point at the first cargo table. More levels than the level table has
        // are accepted.
        if (p < kPlanets && ko.levelsOk[table] && levels < static_cast<int>(ko.levels[table].size())) {
            c.at(b.file, at, "planet " + Util::itos(p) + " has " + plural(static_cast<size_t>(levels), b.one, b.many) + ", but " +
                                 ko.name(kLevelBases[table]) + " has " + Util::itos(static_cast<int>(ko.levels[table].size())) + " levels");
        }
        for (int level = 0; level < levels; ++level) b.checkLevel(at + 1 + static_cast<size_t>(level));
        at += 1 + static_cast<size_t>(levels);
    }
    unreadLines(c, f, at, "the last planet");
}

void checkStorage(Checker& c, const eng::FileUtils& files, Shared& shared, const Language& ko) {
    const std::string file = "storage_info.dat";
    TableError error;
    shared.storageOk = shared.storage.readStorageFile(files, file, &error);
    TableFile f;
    if (!openForChecks(c, files, file, shared.storageOk, error, f)) return;
    PlanetBlocks b;
    b.file = file;
    b.planets = static_cast<int>(shared.storage.planets().size());
    // The lambdas hold references to variables of this function. That works because they are
    // called only inside checkPlanetBlocks, before this function returns.
    b.levelsOf = [&](int p) { return static_cast<int>(shared.storage.planets().get(p)->levels.size()); };
    b.firstTable = kCargo1;
    b.countName = "the number of cargo levels";
    b.one = "capacity";
    b.many = "capacities";
    b.checkLevel = [&](size_t i) {
        // The value is tested only once the field is known to be a number.
        if (intColumn(c, file, i, f.line(i), "the capacity") && UserData::toInt(f.line(i)) < 1) {
            c.at(file, i, "the capacity must be above 0");
        }
    };
    checkPlanetBlocks(c, f, ko, b);
}

void checkFactory(Checker& c, const eng::FileUtils& files, Shared& shared, const Language& ko) {
    const std::string file = "factory_info.dat";
    TableError error;
    shared.factoryOk = shared.factory.readFactoryFile(files, file, &error);
    TableFile f;
    if (!openForChecks(c, files, file, shared.factoryOk, error, f)) return;
    PlanetBlocks b;
    b.file = file;
    b.planets = static_cast<int>(shared.factory.planets().size());
    b.levelsOf = [&](int p) { return static_cast<int>(shared.factory.planets().get(p)->levels.size()); };
    b.firstTable = kFactory1;
    b.countName = "the number of factory levels";
    b.one = "factory level";
    b.many = "factory levels";
    b.checkLevel = [&](size_t i) {
        const std::vector<std::string> fields = f.fields(i);
        if (fields.size() > 2) c.at(file, i, "more than productTime;amount");
        double seconds = 0;
        // The comparison relies on floatColumn having set `seconds`; otherwise it is still 0 and
        // would be reported a second time.
        if (floatColumn(c, file, i, fields[0], "productTime", &seconds) && seconds <= 0) {
            c.at(file, i, "productTime must be above 0, or production runs every frame");
        }
        intColumn(c, file, i, fields[1], "amount");
    };
    checkPlanetBlocks(c, f, ko, b);
}

}  // namespace

// Lists the files in the order in which validateContent reads them, with the five shared ones
// once, in the Korean round. The string file names are also spelled out in Language::stringFile,
// so a new or renamed file has to be entered in both places.
std::vector<std::string> contentFileNames() {
    std::vector<std::string> names;
    for (bool english : {false, true}) {
        names.push_back(english ? "string_en.dat" : "string_ko.dat");
        names.push_back(localisedTableName("resource_base", english));
        for (const char* base : kLevelBases) names.push_back(localisedTableName(base, english));
        names.push_back(localisedTableName("lab_info", english));
        if (!english) {
            for (const char* fixed : {"resource_info.dat", "drill_info.dat", "cube_info.dat", "storage_info.dat", "factory_info.dat"})
                names.push_back(fixed);
        }
        names.push_back(localisedTableName("quest", english));
    }
    return names;
}

// True means that no problem was found. Problems are appended to the list without clearing it
// first, and a null list is allowed when the verdict is enough.
bool validateContent(const eng::FileUtils& files, std::vector<Problem>* problems) {
    Checker c(problems);
    Language langs[2];
    // Has to come before the loop, as the file names depend on it; the other entry stays Korean by
    // default.
    langs[1].english = true;
    Shared shared;
    Language& ko = langs[0];
    Language& en = langs[1];

    // Each language's own tables, then the shared ones that refer to them, then the quests, which
    // refer to everything.
    for (Language& lang : langs) {
        checkStrings(c, files, lang);
        checkResourceBase(c, files, lang);
        // The resource table is read just before, because the requirements are checked against its
        // size; -1 turns that check off when it could not be read.
        for (int table = 0; table < 13; ++table) checkLevels(c, files, lang, table, lang.baseOk ? lang.base.resourceCount : -1);
        checkLab(c, files, lang);
        // The Korean round comes first and fills `shared` before its own quests are checked, so
        // the English quests find it ready too. Swapping the languages would leave the first quest
        // check without planet data.
        if (&lang == &ko) {
            checkResourceInfo(c, files, shared, ko);
            checkDrill(c, files, shared, ko);
            checkCube(c, files, shared);
            checkStorage(c, files, shared, ko);
            checkFactory(c, files, shared, ko);
        }
        checkQuests(c, files, lang, shared);
    }
    // Comparisons come last because they need both languages. Each returns at once if its table
    // failed on either side, so the order among them does not matter.
    compareStrings(c, ko, en);
    compareResourceBase(c, ko, en);
    for (int table = 0; table < 13; ++table) compareLevels(c, ko, en, table);
    compareLab(c, ko, en);
    compareQuests(c, ko, en, files);
    return c.clean();
}
