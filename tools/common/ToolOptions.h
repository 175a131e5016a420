// ToolOptions: the command line every picture generator takes (folders by option, --check, --help).
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace tools {

// What the generators share: `--NAME VALUE` options that replace a default, a `--check` switch,
// and `--help`. The result says whether to go on, and with which exit code to stop otherwise.
struct ToolOptions {
    std::vector<std::pair<const char*, std::string*>> values; // "--out", &out
    bool check = false;

    // True to go on; false with *exitCode 0 after --help, 2 after a bad argument (usage on stderr).
    bool parse(int argc, char** argv, const char* tool, const char* usage, int* exitCode) {
        for (int i = 1; i < argc; ++i) {
            if (std::strcmp(argv[i], "--check") == 0) {
                check = true;
                continue;
            }
            if (std::strcmp(argv[i], "--help") == 0) {
                std::fputs(usage, stdout);
                *exitCode = 0;
                return false;
            }
            bool known = false;
            for (auto& [name, into] : values)
                if (std::strcmp(argv[i], name) == 0 && i + 1 < argc) {
                    *into = argv[++i];
                    known = true;
                    break;
                }
            if (!known) {
                std::fprintf(stderr, "%s: bad argument \"%s\"\n%s", tool, argv[i], usage);
                *exitCode = 2;
                return false;
            }
        }
        return true;
    }
};

} // namespace tools
