// Number/text conversions, text replacement and the local date-time stamp shared by all screens.
#pragma once

#include <cstdint>
#include <string>

class Util {
public:
    static std::string itos(int value);
    static std::string lltos(int64_t value);

    // The game's 64-bit reader: every character counts as a digit (value * 10 + c - '0'), with no
    // sign, no blank skipping and no stop, so only texts of 0-9 give their usual value ("-5" is
    // -25, "12\r" is 85). Saves and tables were written for exactly this rule. Null reads as 0.
    static int64_t atoll(const char* text);

    // Every occurrence, left to right, without overlaps ("aaa", "aa" -> "b" gives "ba"). An empty
    // pattern gives the text back unchanged.
    // printf into a string of the exact length. The table texts carry their own conversions, which
    // the content validator checks against what each caller passes; a null format gives "".
    static std::string format(const char* fmt, ...);
    static std::string replaceAll(const std::string& text, const std::string& pattern, const std::string& replacement);

    // Now, in local time, as "%m/%d %H:%M" (03/07 14:05), from the director's clock.
    static std::string currentDateTime();
};
