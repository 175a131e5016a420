// Sprite sheets read from their description files: which frames are kept, and what is said about the rest.
#include "FolderTest.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class SpriteSheetTest : public FolderTest {};

TEST_F(SpriteSheetTest, KeepsWellFormedFramesAndNamesTheFirstOneSkipped) {
    // Each frame is [x, y, w, h] in the picture's pixels; the bad ones stand for what a broken
    // exporter or a hand edit leaves behind.
    write("sheet.plist", R"({"texture": "sheet.png", "frames": {
        "good.png": [0, 0, 96, 48],
        "empty.png": [96, 0, 0, 0],
        "negative height.png": [96, 0, 96, -96],
        "negative x.png": [-1, 0, 8, 8],
        "beyond a float.png": [0, 0, 1e39, 8],
        "three numbers.png": [0, 0, 8],
        "text.png": [0, 0, "8", 8],
        "object.png": {"x": 0}
    }})");
    eng::SpriteFrameCache& cache = director.getSpriteFrameCache();
    eng::LogCapture log;
    ASSERT_TRUE(cache.addSpriteFramesWithFile("sheet.plist"));

    const eng::SpriteFrame* good = cache.getSpriteFrame("good.png");
    ASSERT_NE(good, nullptr);
    EXPECT_TRUE(good->exists);
    EXPECT_EQ(good->texture, "sheet.png");
    EXPECT_EQ(good->rect.origin, eng::Vec2(0, 0));
    EXPECT_EQ(good->rect.size, eng::Size(96, 48));
    EXPECT_NE(cache.getSpriteFrame("empty.png"), nullptr) << "an empty frame draws nothing, which is no harm";
    for (const char* skipped : {"negative height.png", "negative x.png", "beyond a float.png", "three numbers.png",
                                "text.png", "object.png"})
        EXPECT_EQ(cache.getSpriteFrame(skipped), nullptr) << skipped;
    EXPECT_EQ(cache.size(), 2u);

    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("sheet.plist"), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find("6 frame(s) skipped, the first \"negative height.png\""), std::string::npos)
        << log.lines()[0];
}

TEST_F(SpriteSheetTest, FrameNamesKeepEveryByte) {
    // A zero byte inside a name must not make two names one.
    write("sheet.plist", R"({"texture": "t.png", "frames": {"a\u0000b": [0, 0, 1, 1], "a": [0, 0, 2, 2]}})");
    eng::SpriteFrameCache& cache = director.getSpriteFrameCache();
    ASSERT_TRUE(cache.addSpriteFramesWithFile("sheet.plist"));
    ASSERT_NE(cache.getSpriteFrame(std::string("a\0b", 3)), nullptr);
    EXPECT_EQ(cache.getSpriteFrame(std::string("a\0b", 3))->rect.size.width, 1);
    ASSERT_NE(cache.getSpriteFrame("a"), nullptr);
    EXPECT_EQ(cache.getSpriteFrame("a")->rect.size.width, 2);
}

}  // namespace
