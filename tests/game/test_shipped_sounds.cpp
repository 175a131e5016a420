// The content checker's sound checks: each way a shipped sound can go wrong is caught and named.
#include "GameTestSupport.h"

#include "app/ShippedSounds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Two shipped sounds, one of them a loop, with their lines of the lock file.
class SoundCopy {
public:
    SoundCopy() {
        const std::string assets = BEDROCKLY_ASSETS_DIR;
        // `copy_file` does not create missing parent folders, so fx has to exist first.
        fs::create_directories(dir_.file("fx"));
        std::string lock;
        for (const std::string& line : lines(readFile(assets + "/sounds.lock"))) {
            for (const char* name : {"fx/fx_touch.mp3", "fx/fx_ufo1.mp3"}) {
                // The space after the name makes the whole name match, not just the beginning of a
                // longer one.
                if (line.rfind(std::string(name) + " ", 0) != 0) continue;
                fs::copy_file(assets + "/" + name, dir_.file(name));
                lock += line + "\n";
            }
        }
        writeFile(dir_.file("sounds.lock"), lock);
    }
    const std::string& path() const { return dir_.path(); }
    std::string file(const std::string& name) const { return dir_.file(name); }

    // Lists paths relative to the copy, the lock file included. The directory iterator promises no
    // order.
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(dir_.path()))
            if (e.is_regular_file()) out.push_back(e.path().lexically_relative(dir_.path()).generic_string());
        return out;
    }

    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> out;
        size_t start = 0;
        // Only text ended by a line break counts as a line: "a\nb\nc" gives "a" and "b".
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) out.push_back(text.substr(start, end - start));
        return out;
    }

private:
    TempDir dir_;
};

void replaceInFile(const std::string& path, const std::string& from, const std::string& to) {
    std::string text = readFile(path);
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    writeFile(path, text.replace(at, from.size(), to));
}

TEST(ShippedSounds, EachFaultIsCaughtWithTheFileItIsIn) {
    struct Case {
        const char* name;
        std::function<void(SoundCopy&)> spoil;
        std::string file;       // where the problem is said to be; "" for no problem
        int line;
        std::string mentions;
    };
    // The first row is the control: an untouched copy must pass, or the failures of the other rows
    // would prove nothing.
    const Case cases[] = {
        {"as shipped", [](SoundCopy&) {}, "", 0, ""},
        {"not a sound", [](SoundCopy& c) { writeFile(c.file("fx/fx_touch.mp3"), "ID3 but nothing after"); },
         "fx/fx_touch.mp3", 0, "does not decode"},
        // What a decoder that kept the encoder's padding would give: a gap at each turn of the loop.
        {"longer than made", [](SoundCopy& c) { replaceInFile(c.file("sounds.lock"), "samples=52920", "samples=50000"); },
         "fx/fx_ufo1.mp3", 0, "gap at every turn"},
        {"not in the lock", [](SoundCopy& c) { fs::copy_file(c.file("fx/fx_touch.mp3"), c.file("fx/stray.mp3")); },
         "fx/stray.mp3", 0, "not in sounds.lock"},
        {"gone from the folder", [](SoundCopy& c) { fs::remove(c.file("fx/fx_touch.mp3")); },
         "sounds.lock", 1, "fx/fx_touch.mp3 is not in the folder"},
        {"lock line without its facts", [](SoundCopy& c) { replaceInFile(c.file("sounds.lock"), " loop=1", ""); },
         "sounds.lock", 2, "loop=0|1"},
        {"lock line without its channels", [](SoundCopy& c) { replaceInFile(c.file("sounds.lock"), " channels=1", ""); },
         "sounds.lock", 1, "channels=1|2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundCopy copy;
        c.spoil(copy);
        std::vector<Problem> problems;
        std::vector<std::string> checked;
        // The files are listed after the spoiling, so a stray file is in the list and a removed
        // one is not.
        const bool clean = checkShippedSounds(copy.path(), copy.files(), &problems, &checked);
        if (c.file.empty()) {
            EXPECT_TRUE(clean);
            // The message is built only when the expectation fails, so `front` is not called on an
            // empty list.
            EXPECT_TRUE(problems.empty()) << problems.front().message();
            // The comparison includes order: the lock file comes first, then the sounds in the
            // order of its lines, whatever order `files` gave.
            EXPECT_EQ(checked, (std::vector<std::string>{"sounds.lock", "fx/fx_touch.mp3", "fx/fx_ufo1.mp3"}));
            continue;
        }
        EXPECT_FALSE(clean);
        // The first problem is the cause; a line the lock cannot give also leaves its file unlisted.
        ASSERT_FALSE(problems.empty());
        // The assertion above stops the test on an empty list, which makes reading the first
        // element valid here.
        EXPECT_EQ(problems[0].file, c.file);
        EXPECT_EQ(problems[0].line, c.line);
        EXPECT_NE(problems[0].what.find(c.mentions), std::string::npos) << problems[0].what;
    }
}

}  // namespace
