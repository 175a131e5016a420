// validate_content: checks a content folder with the game's own readers before it ships.
#include "app/ShippedFiles.h"

#include "engine/Log.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const kUsage = "usage: validate_content --assets DIR\n";

}  // namespace

int main(int argc, char** argv) {
    std::string assets;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--assets") == 0 && i + 1 < argc) {
            assets = argv[++i];
        } else if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            std::fprintf(stderr, "validate_content: unknown argument \"%s\"\n%s", argv[i], kUsage);
            return 2;
        }
    }
    if (assets.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    // The readers log each fault they meet; every one of them is also a problem printed below.
    eng::setLogSink([](const std::string&) {});
    std::vector<Problem> problems;
    std::vector<std::string> checked;
    const bool clean = validateShippedFiles(assets, &problems, &checked);
    eng::setLogSink({});

    for (const Problem& p : problems) std::printf("%s:%d: %s\n", p.file.c_str(), p.line, p.what.c_str());
    if (!clean) {
        std::fprintf(stderr, "validate_content: %zu problem%s in %s\n", problems.size(), problems.size() == 1 ? "" : "s", assets.c_str());
        return 1;
    }
    std::printf("validate_content: %zu files in %s, no problems\n", checked.size(), assets.c_str());
    return 0;
}
