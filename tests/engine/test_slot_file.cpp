// The two-slot file: the newest whole text comes back after torn writes, growth, garbage and kills at any moment.
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SlotFile.h"

#include "KillAtRandom.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace {

class SlotFileTest : public ::testing::Test {
protected:
    SlotFileTest() {
        char pattern[] = "/tmp/bedrockly-slots-XXXXXX";
        dir = mkdtemp(pattern);
        path = dir + "/record.copy";
    }
    ~SlotFileTest() override { fs::remove_all(dir); }

    std::string bytes() const {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void setBytes(const std::string& content) const { std::ofstream(path, std::ios::binary) << content; }
    std::string readBack() const {
        std::string text;
        eng::SlotFile fresh(path);
        return fresh.read(text) ? text : "<none>";
    }

    std::string dir;
    std::string path;
};

TEST_F(SlotFileTest, EachWriteComesBackAndNeverTouchesTheSlotOfTheNewest) {
    eng::SlotFile file(path);
    std::string text, why;
    EXPECT_FALSE(file.read(text, &why));
    EXPECT_EQ(why, "it does not exist");

    ASSERT_TRUE(file.write("first"));
    EXPECT_EQ(readBack(), "first");
    const size_t size = bytes().size();
    ASSERT_TRUE(file.write("second"));
    EXPECT_EQ(readBack(), "second");
    ASSERT_TRUE(file.write("third"));
    EXPECT_EQ(readBack(), "third");
    EXPECT_EQ(bytes().size(), size) << "written in place, not laid out again";

    // A write cut off anywhere damages only the slot it was writing: the slot not holding the
    // newest. Tearing that slot in every way still reads the newest.
    const std::string whole = bytes();
    const size_t slotSize = whole.size() / 2;
    const size_t newest = whole.find("third") < slotSize ? 0 : 1;
    const size_t other = (1 - newest) * slotSize;
    for (size_t at : {other, other + 10, other + eng::SlotFile::kHeaderSize - 1, other + eng::SlotFile::kHeaderSize + 2}) {
        SCOPED_TRACE(at);
        std::string torn = whole;
        torn[at] = torn[at] == 'x' ? 'y' : 'x';
        setBytes(torn);
        EXPECT_EQ(readBack(), "third");
    }
    // A write leaves the bytes of the newest slot exactly as they were, so power lost half-way
    // through it (a tear no kill of the process can make) still leaves that text whole.
    setBytes(whole);
    eng::SlotFile again(path);
    ASSERT_EQ(readBack(), "third");
    ASSERT_TRUE(again.write("fourth"));
    EXPECT_EQ(bytes().substr(newest * slotSize, slotSize), whole.substr(newest * slotSize, slotSize));
    EXPECT_EQ(readBack(), "fourth");

    // Both slots torn: there is nothing whole to give.
    std::string both = whole;
    both[eng::SlotFile::kHeaderSize + 1] ^= 1;
    both[slotSize + eng::SlotFile::kHeaderSize + 1] ^= 1;
    setBytes(both);
    eng::SlotFile damaged(path);
    EXPECT_FALSE(damaged.read(text, &why));
    EXPECT_EQ(why, "both of its slots are torn");
    // And the next write lays the file out again rather than trusting either slot.
    ASSERT_TRUE(damaged.write("after"));
    EXPECT_EQ(readBack(), "after");
}

TEST_F(SlotFileTest, ATextLargerThanTheSlotsAndAFileOfAnotherKindAreLaidOutAgain) {
    eng::SlotFile file(path);
    ASSERT_TRUE(file.write("small"));
    const std::string big(50000, 'b');
    ASSERT_TRUE(file.write(big));
    EXPECT_EQ(readBack(), big);
    ASSERT_TRUE(file.write("small again"));
    EXPECT_EQ(readBack(), "small again");

    struct Case {
        const char* name;
        std::string content;
    };
    const Case cases[] = {{"empty", ""}, {"plain text", "30;50\n0;0;0\n"}, {"odd size", std::string(1001, 's')},
                          {"slots of garbage", std::string(4096, '\0')}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setBytes(c.content);
        eng::SlotFile other(path);
        std::string text;
        EXPECT_FALSE(other.read(text));
        EXPECT_TRUE(text.empty());
        ASSERT_TRUE(other.write("mine"));
        EXPECT_EQ(readBack(), "mine");
    }
}

TEST_F(SlotFileTest, AWriterKilledAtAnyMomentLeavesTheLastTextThatReturnedOrTheOneInFlight) {
    struct Shared {
        std::atomic<long long> returned;  // the last counter whose write returned true
    };
    // Long enough that a kill lands inside a write now and then; the counter inside tells texts apart.
    auto textFor = [](long long i) { return std::to_string(i) + ":" + std::string(3000 + static_cast<size_t>(i % 700), 'a' + static_cast<char>(i % 26)); };

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    KillAtRandom<Shared> kills(seed, 4000);
    Shared* shared = &kills.shared();
    long long last = -1;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        shared->returned = last;
        const long long from = last + 1;
        ASSERT_TRUE(kills.round([&] {
            eng::setLogSink([](const std::string&) {});
            eng::SlotFile file(path);
            for (long long i = from;; ++i) {
                kills.started();
                if (!file.write(textFor(i))) _exit(3);
                shared->returned = i;
            }
        }));

        const long long returned = shared->returned;
        const std::string text = readBack();
        if (text == "<none>") {
            // Only before the first write ever returned may there be nothing.
            ASSERT_EQ(returned, -1) << "a kill left no whole text";
            continue;
        }
        const long long found = std::atoll(text.c_str());
        EXPECT_EQ(text, textFor(found)) << "a text that is not one of the writes";
        EXPECT_TRUE(found == returned || found == returned + 1)
            << "found " << found << " after the write of " << returned << " returned";
        last = found;
        eng::FileUtils::removeStaleTemporaries(path);
    }
    EXPECT_GT(last, 40) << "the writer hardly wrote, so little was tested";
}

}  // namespace
