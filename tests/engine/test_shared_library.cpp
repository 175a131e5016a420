// Libraries opened on first use: binding, refusing what is missing, and a launch that binds neither sound nor HTTP.
#include "engine/SharedLibrary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

TEST(SharedLibrary, BindsWhatIsThereAndSaysWhatIsNot) {
    struct Case {
        const char* soname;
        const char* function;
        bool opens;
        bool binds;
        const char* errorMentions;
    };
    const Case cases[] = {
        {"libc.so.6", "strlen", true, true, ""},
        // A library older than the code expects: present, but without a function the code needs.
        {"libc.so.6", "no_such_function_anywhere", true, false, "has no no_such_function_anywhere"},
        {"libno-such-library.so.7", "strlen", false, false, "libno-such-library.so.7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.soname) + " " + c.function);
        eng::SharedLibrary library(c.soname);
        EXPECT_FALSE(library.isOpen()); // nothing is opened before it is asked for
        size_t (*function)(const char*) = nullptr;
        EXPECT_EQ(library.bind(c.function, function), c.binds);
        EXPECT_EQ(library.isOpen(), c.opens);
        EXPECT_EQ(library.open(), c.opens); // asking again gives the same answer
        if (c.binds) {
            ASSERT_NE(function, nullptr);
            EXPECT_EQ(function("four"), 4u);
            EXPECT_EQ(library.error(), "");
        } else {
            EXPECT_EQ(function, nullptr);
            EXPECT_NE(library.error().find(c.errorMentions), std::string::npos) << library.error();
        }
    }
}

// What the dynamic loader maps before main(), as it reports it itself.
std::string librariesAtLaunch(const std::string& dataDir) {
    const std::string cmd = std::string("LD_DEBUG=files SDL_AUDIODRIVER=dummy ") + BEDROCKLY_RUNNER +
        " --headless --frames 1 --data '" + dataDir + "' 2>&1 >/dev/null";
    std::string out;
    if (FILE* pipe = popen(cmd.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// Binding the mixer's codecs and curl's TLS stack before the first frame roughly doubled the launch;
// the picture decoder's codecs cost a few percent more.
TEST(SharedLibrary, TheRunnerLaunchesWithoutTheSoundHttpAndPictureLibraries) {
    std::string pattern = (std::filesystem::temp_directory_path() / "launch_libs_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string loaded = librariesAtLaunch(pattern);
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);

    // The window library is linked as ever: seeing it shows the loader's report was read.
    ASSERT_NE(loaded.find("file=libSDL2-2.0.so.0"), std::string::npos) << loaded.substr(0, 2000);
    EXPECT_EQ(loaded.find("file=libSDL2_mixer"), std::string::npos);
    EXPECT_EQ(loaded.find("file=libcurl"), std::string::npos);
    EXPECT_EQ(loaded.find("file=libSDL2_image"), std::string::npos);
}

} // namespace
