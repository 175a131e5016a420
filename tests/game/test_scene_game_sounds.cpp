// The mining screen finds every sound it asks for among the shipped files, on every planet.
#include "SceneGameFixture.h"

#include "core/Singleton.h"
#include "data/ResourceData.h"
#include "player/MyInfoData.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// A name built at run time (the music is picked by planet number) escapes a search of the code
// for names, so this asks the screen itself, planet by planet.
TEST_F(SceneGameTest, EveryPlanetPlaysMusicAndEffectsThatAreShipped) {
    const int planets = Singleton<ResourceData>::instance()->planetCount;
    ASSERT_GT(planets, 0);
    std::set<std::string> music;
    for (int planet = 0; planet < planets; ++planet) {
        SCOPED_TRACE(planet);
        record().info.planet = planet;
        ASSERT_NE(enter(), nullptr);
        ASSERT_TRUE(land());
        const std::string file = audio.backgroundMusicFile();
        ASSERT_NE(file, "");
        EXPECT_NE(files.fullPathForFilename(file), "") << file;
        music.insert(file);
    }
    EXPECT_EQ(music.size(), static_cast<size_t>(planets)) << "each planet has its own music";
    for (const std::string& line : audio.calls()) {
        const std::string prefix = "playEffect ";
        if (line.rfind(prefix, 0) != 0) continue;
        const std::string file = line.substr(prefix.size(), line.find(' ', prefix.size()) - prefix.size());
        EXPECT_NE(files.fullPathForFilename(file), "") << file;
    }
}

}  // namespace
