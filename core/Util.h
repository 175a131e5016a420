// Number/text conversions, text replacement and the local date-time stamp shared by all screens.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

class Util {
public:
    static std::string itos(int value);
    static std::string lltos(int64_t value);

    // The game's 64-bit reader: every character counts as a digit (value * 10 + c - '0'), with no
    // sign, no blank skipping and no stop, so only texts of 0-9 give their usual value ("-5" is
    // -25, "12\r" is 85). Saves and tables were written for exactly this rule. Null reads as 0.
    static int64_t atoll(const char* text);

    // One value for format(): a whole number, a text or a real number, remembered with its kind so
    // the conversions of a format can be checked against it.
    class FormatArg {
    public:
        enum class Kind { Integer, Text, Real };
        template <class T>
            requires std::is_integral_v<T>
        FormatArg(T value) : kind(Kind::Integer), integer(static_cast<int64_t>(value)) {}
        FormatArg(const char* value) : kind(Kind::Text), text(value ? value : "") {}
        FormatArg(const std::string& value) : kind(Kind::Text), text(value.c_str()) {}
        FormatArg(double value) : kind(Kind::Real), real(value) {}

        Kind kind;
        int64_t integer = 0;
        const char* text = "";
        double real = 0;
    };

    // printf-style formatting of the texts that come with the content (the string table, the quest
    // table): a translator's slip must never reach memory. Each conversion is checked against the
    // kind of the value it takes; a format whose conversions do not fit its values (a %s given a
    // number, a missing value, %n, a width or precision too large to show) gives the format's text
    // with each conversion replaced by its value written plainly. Integer conversions show the whole
    // 64-bit value whatever their length modifier says. A null format gives "".
    template <class... Args>
    static std::string format(const char* fmt, const Args&... args) {
        const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
        return formatArgs(fmt, list, sizeof...(Args));
    }
    static std::string formatArgs(const char* fmt, const FormatArg* args, size_t count);
    // The widest field or precision a format may ask for; more is taken as a slip.
    static constexpr int kMaxFieldWidth = 64;

    // Every occurrence, left to right, without overlaps ("aaa", "aa" -> "b" gives "ba"). An empty
    // pattern gives the text back unchanged.
    static std::string replaceAll(const std::string& text, const std::string& pattern, const std::string& replacement);

    // Now, in local time, as "%m/%d %H:%M" (03/07 14:05), from the director's clock.
    static std::string currentDateTime();
};
