// Any bytes as a content format, filled with the kinds of values the screens pass: never undefined behaviour, and never more text than the format and its values can account for.
#include "core/Util.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// What one conversion may add at most: the widest field or precision the formatter allows, or the
// longest value written plainly, plus the digits of a double.
constexpr size_t kPerConversion = 2 * Util::kMaxFieldWidth + 400;

void check(const std::string& format, const std::string& out, size_t textArgs) {
    const size_t bound = format.size() + (format.size() / 2 + 1) * kPerConversion + textArgs;
    if (out.size() > bound) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string format(reinterpret_cast<const char*>(data), size);
    const char* f = format.c_str();
    const std::string name = "Mythril";
    check(format, Util::format(f), 0);
    check(format, Util::format(f, -9223372036854775807LL - 1), 0);
    check(format, Util::format(f, 2147483647), 0);
    check(format, Util::format(f, name.c_str()), name.size());
    check(format, Util::format(f, -1.5e308), 0);
    check(format, Util::format(f, name.c_str(), 12345), name.size());
    check(format, Util::format(f, 'x', 0.1, name, 7LL), name.size());
    return 0;
}
