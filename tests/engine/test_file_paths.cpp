// File lookups that resolve a path once: relative folders, the writable folder's own copies, reads of resolved paths.
#include "engine/FileUtils.h"
#include "engine/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Exercises FileUtils lookups and reads against real files in a fresh temporary folder for each
// test. The fixture's constructor makes the folder and remembers the working folder; its
// destructor undoes both, even when an assertion ends a test early. Tests place files with write()
// under root and compare results with absolute paths built from root. A test may therefore change
// the working folder freely, and one test relies on that.
class FilePathsTest : public ::testing::Test {
protected:
    // mkdtemp fills in the six X characters in place, so the pattern has to be a writable array
    // and not a string literal.
    FilePathsTest() {
        char pattern[] = "/tmp/bedrockly-paths-XXXXXX";
        root = mkdtemp(pattern);
        previous = fs::current_path();
    }
    // The working folder is restored first, so the process is not left standing in a folder that
    // remove_all has just deleted.
    ~FilePathsTest() override {
        fs::current_path(previous);
        fs::remove_all(root);
    }
    // Missing parent folders are created on the way. The temporary stream closes at the end of its
    // statement, so the bytes are in the file on return; empty bytes still create an empty file.
    void write(const std::string& path, const std::string& bytes) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    std::string root;
    fs::path previous;
};

TEST_F(FilePathsTest, RelativeFoldersMeanTheSameFilesAfterTheWorkingFolderChanges) {
    write(root + "/game/assets/table.dat", "shipped");
    write(root + "/game/data/table.dat", "the player's own");
    fs::current_path(root + "/game");
    eng::FileUtils files;
    // Both entries name the same folder in different spellings. They are set while the working
    // folder is root/game, which is what ties them to root/game/assets.
    files.setSearchPaths({"assets", "./assets/"});
    files.setWritablePath("./data");
    // Another working folder later on, as a tool or the desktop may choose.
    fs::current_path(root);

    const std::string shipped = files.fullPathForFilename("table.dat");
    EXPECT_EQ(shipped, root + "/game/assets/table.dat");
    EXPECT_EQ(files.getWritablePath(), root + "/game/data/");
    EXPECT_EQ(files.writableFile("history.dat"), root + "/game/data/history.dat");
    EXPECT_EQ(files.fullPathPreferringWritable("table.dat"), root + "/game/data/table.dat");
    // With the player's copy gone, the same call has to fall back to the shipped file.
    fs::remove(root + "/game/data/table.dat");
    EXPECT_EQ(files.fullPathPreferringWritable("table.dat"), shipped);

    // A resolved path is read as it is: no second lookup through the search paths.
    std::string text;
    ASSERT_TRUE(eng::FileUtils::readFile(shipped, text));
    EXPECT_EQ(text, "shipped");
    EXPECT_EQ(files.getStringFromFile("table.dat"), "shipped");
}

TEST_F(FilePathsTest, AReadSaysWhetherTheFileIsMissingEmptyOrNoFileAtAll) {
    write(root + "/empty.dat", "");
    fs::create_directories(root + "/folder");
    struct Case {
        std::string path;
        bool ok;
        const char* why;
    };
    const Case cases[] = {
        {root + "/empty.dat", true, ""},
        {root + "/missing.dat", false, "it does not exist"},
        {root + "/folder", false, "it is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Starts non-empty, so the check for "" below proves that a failed read clears the text as
        // well.
        std::string text = "left over";
        std::string why;
        EXPECT_EQ(eng::FileUtils::readFile(c.path, text, &why), c.ok);
        EXPECT_EQ(text, "");
        EXPECT_EQ(why, c.why);
    }
}

TEST_F(FilePathsTest, APrefixReadStopsAtItsLimitAndSaysWhetherMoreFollowed) {
    write(root + "/big.dat", std::string(100000, 'a') + "tail");
    struct Case {
        size_t limit;
        size_t size;
        bool truncated;
    };
    // The file holds 100000 + 4 = 100004 bytes. A limit of exactly 100004 takes everything and is
    // not truncated, while 100000 leaves "tail" unread and is.
    const Case cases[] = {{10, 10, true}, {100000, 100000, true}, {100004, 100004, false}, {200000, 100004, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        std::string text;
        // Starts as the opposite of the expected answer, so a call that never sets the flag fails
        // the test.
        bool truncated = !c.truncated;
        ASSERT_TRUE(eng::FileUtils::readFilePrefix(root + "/big.dat", c.limit, text, &truncated));
        EXPECT_EQ(text.size(), c.size);
        EXPECT_EQ(truncated, c.truncated);
    }
}

TEST_F(FilePathsTest, WithoutAWritableFolderNothingHasAPlaceToBeWritten) {
    eng::FileUtils files;
    // Has to exist before the lookups, so that it is there when the message is logged.
    eng::LogCapture log;
    EXPECT_EQ(files.getWritablePath(), "");
    EXPECT_EQ(files.writableFile("history.dat"), "");
    EXPECT_TRUE(log.contains("no writable folder is set"));
}

}  // namespace
