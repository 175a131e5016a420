// The line and field splitter every table reader uses, and the column conversions.
#pragma once

#include <string>
#include <vector>

class UserData {
public:
    // Pieces between delimiters, each with every "\r" deleted, then whatever follows the last
    // delimiter unchanged (so a last line without "\n" keeps its "\r"). A text ending with the
    // delimiter gives no empty last piece; two delimiters in a row give an empty piece. An empty
    // text gives no pieces; an empty delimiter gives the whole text as one piece.
    static void split(const std::string& text, const std::string& delimiter, std::vector<std::string>& out);
    // The same pieces converted with toFloat / toInt.
    static void split(const std::string& text, const std::string& delimiter, std::vector<float>& out);
    static void split(const std::string& text, const std::string& delimiter, std::vector<int>& out);

    // atoi: leading blanks, an optional sign, digits up to the first non-digit, 0 without digits.
    // Values beyond 32 bits saturate instead of being undefined.
    static int toInt(const std::string& field);
    // strtod narrowed to float; beyond the float range it becomes an infinity.
    static float toFloat(const std::string& field);
};
