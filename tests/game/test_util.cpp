// Text, number and random helpers, the splitter, the ordered dictionary, singletons and language choice.
#include "core/DeviceLanguage.h"
#include "core/IntMap.h"
#include "core/Singleton.h"
#include "core/UserMath.h"
#include "core/Util.h"
#include "data/UserData.h"

#include "engine/Clock.h"
#include "engine/Director.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

TEST(UtilAtoll, EveryCharacterCountsAsADigit) {
    struct Case {
        const char* text;
        long long expected;
    };
    const Case cases[] = {
        {"", 0},
        {"0012", 12},
        {"123", 123},
        {"-5", -25},     // ('-' - '0') * 10 + 5
        {" 7", -153},    // (' ' - '0') * 10 + 7
        {"12\r", 85},    // a last line that kept its carriage return
        {"9223372036854775807", 9223372036854775807LL},
    };
    for (const Case& c : cases) EXPECT_EQ(Util::atoll(c.text), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(Util::atoll(nullptr), 0);
}

TEST(UtilAtoll, TooManyDigitsWrapInsteadOfBeingUndefined) {
    // One digit past the 64-bit range: the same value a plain two's-complement loop would give.
    EXPECT_EQ(Util::atoll("92233720368547758070"), static_cast<int64_t>(9223372036854775807ULL * 10ULL));
}

TEST(UtilReplaceAll, MatchesLeftToRightWithoutOverlap) {
    struct Case {
        const char* text;
        const char* pattern;
        const char* replacement;
        const char* expected;
    };
    const Case cases[] = {
        {"aaa", "aa", "b", "ba"},
        {"aaaa", "aa", "b", "bb"},
        {"one|ntwo|nthree", "|n", "\n", "one\ntwo\nthree"},
        {"abc", "", "x", "abc"},
        {"", "a", "b", ""},
        {"x", "x", "xx", "xx"},  // the replacement is not scanned again
        {"a\rb\r", "\r", "", "ab"},
        {"abab", "ab", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Util::replaceAll(c.text, c.pattern, c.replacement), c.expected) << c.text;
}

TEST(UtilFormat, NumbersAndTheLocalTimeStamp) {
    EXPECT_EQ(Util::itos(-42), "-42");
    EXPECT_EQ(Util::lltos(12345678901LL), "12345678901");
    eng::Director director;
    eng::ManualClock clock(9 * 3600);  // a fixed zone, so every machine gives the same answer
    clock.set(1678195500);             // 2023-03-07 13:25 UTC
    director.setClock(&clock);
    EXPECT_EQ(Util::currentDateTime(), "03/07 22:25");
}

TEST(UtilFormat, ContentFormatsThatFitTheirValuesAreFilledAsPrintfWould) {
    const long long reward = 5000000000LL;
    EXPECT_EQ(Util::format("Reward: %lld coins", reward), "Reward: 5000000000 coins");
    // The length modifier is not trusted: a plain %d still shows the whole 64-bit value.
    EXPECT_EQ(Util::format("Reward: %d coins", reward), "Reward: 5000000000 coins");
    EXPECT_EQ(Util::format("%s found %d!", "Ruby", 3), "Ruby found 3!");
    EXPECT_EQ(Util::format("[%5d|%-4s|%05.1f|%x|%c]", 42, "ab", 2.25, 255, 'Z'), "[   42|ab  |002.2|ff|Z]");
    EXPECT_EQ(Util::format("100%% done, %lld left", 7LL), "100% done, 7 left");
    EXPECT_EQ(Util::format("%.1fKm / %.1fKm", 1.5, 2.0), "1.5Km / 2.0Km");
    EXPECT_EQ(Util::format("no value taken", 12LL), "no value taken");
    EXPECT_EQ(Util::format(nullptr, 12LL), "");
    EXPECT_EQ(Util::format("%s", static_cast<const char*>(nullptr)), "");
}

TEST(UtilFormat, AFormatThatDoesNotFitItsValuesShowsTheValuesPlainly) {
    struct Case {
        const char* format;
        const char* expected;
    };
    // Every one of these, handed to printf with one 64-bit number, is undefined behaviour.
    const Case withNumber[] = {
        {"You got %s coins", "You got 1234 coins"},       // a text conversion for a number
        {"You got %f coins", "You got 1234 coins"},
        {"%n coins", "1234 coins"},                        // a write through the value
        {"%p", "1234"},
        {"%lld and %lld", "1234 and "},                    // one value for two conversions
        {"%*d coins", "1234 coins"},                       // a width taken from the values
        {"%1$lld coins", "1234 coins"},
        {"%999999999d coins", "1234 coins"},               // a field too wide to show
        {"%.100d", "1234"},
        {"coins: %", "coins: %"},                          // cut short
        {"coins: %ll", "coins: %ll"},
        {"%y coins", "1234 coins"},                        // no such conversion
    };
    for (const Case& c : withNumber) EXPECT_EQ(Util::format(c.format, 1234LL), c.expected) << c.format;
    EXPECT_EQ(Util::format("%d of %s", "Gold", 5), "Gold of 5");
    // Widths up to the limit are still honoured.
    EXPECT_EQ(Util::format("%64d", 1).size(), 64u);
}

TEST(UserMathSelectRandom, RangesAndTheUncheckedLastWeight) {
    struct Case {
        std::vector<int> weights;
        int roll;
        int expected;
    };
    const Case cases[] = {
        {{20, 30, 50}, 0, 0},   {{20, 30, 50}, 19, 0}, {{20, 30, 50}, 20, 1}, {{20, 30, 50}, 49, 1},
        {{20, 30, 50}, 50, 2},  {{20, 30, 50}, 99, 2}, {{20, 30, 50}, -1, 2}, {{20, 30, 50}, 5000, 2},
        {{0, 0, 100}, 0, 2},    // an empty range holds no roll
        {{100}, 0, 0},          {{100}, -7, 0},        {{}, 3, 0},
        {{INT_MAX, INT_MAX, 1}, INT_MAX, 1},           // sums beyond 32 bits do not wrap
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UserMath::selectRandom(c.weights, c.roll), c.expected) << "roll " << c.roll << " of " << c.weights.size();
    }
}

TEST(UserMathRandomLimit, FloatArithmeticAndItsRareRoundingUp) {
    struct Case {
        long r;
        int low;
        int high;
        int expected;
    };
    const Case cases[] = {
        {0, 0, 100, 0},
        {1L << 30, 0, 100, 50},
        {2147483583L, 0, 100, 99},   // the largest draw that still rounds below 2^31
        {2147483584L, 0, 100, 100},  // from here float rounding reaches 2^31: the result is `high`
        {2147483647L, 0, 1, 1},
        {123456, 5, 5, 5},
        {0, 3, 7, 3},
        {2147483647L, INT_MIN, INT_MAX, INT_MAX},  // saturates rather than overflowing the conversion
    };
    for (const Case& c : cases) EXPECT_EQ(UserMath::randomLimitFor(c.r, c.low, c.high), c.expected) << c.r;
}

TEST(UserMathRandomIndex, StaysInsideTheList) {
    EXPECT_EQ(UserMath::randomIndexFor(2147483647L, 3), 2);  // randomLimit would give 3 here
    EXPECT_EQ(UserMath::randomIndexFor(0, 3), 0);
    EXPECT_EQ(UserMath::randomIndexFor(2147483647L, 0), 0);
    srand48(7);
    for (int i = 0; i < 1000; ++i) {
        const int index = UserMath::randomIndex(4);
        ASSERT_GE(index, 0);
        ASSERT_LT(index, 4);
    }
}

TEST(UserDataSplit, PiecesCarriageReturnsAndTheLastPiece) {
    struct Case {
        std::string text;
        std::string delimiter;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"", ";", {}},
        {"a", ";", {"a"}},
        {"a;", ";", {"a"}},
        {"a;;b", ";", {"a", "", "b"}},
        {";a", ";", {"", "a"}},
        {"1;x\r\n2;y\r\n3;z\r", "\n", {"1;x", "2;y", "3;z\r"}},  // only the last line keeps its \r
        {"1;x\r\n2;y\r\n", "\n", {"1;x", "2;y"}},
        {"a\n\n", "\n", {"a", ""}},
        {"a::b", "::", {"a", "b"}},
        {"abc", "", {"abc"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> out{"stale"};
        UserData::split(c.text, c.delimiter, out);
        EXPECT_EQ(out, c.expected) << c.text;
    }
}

TEST(UserDataSplit, NumberVariantsUseAtoiAndStrtod) {
    std::vector<int> ints;
    UserData::split(" 7;-3;12abc;x;99999999999", ";", ints);
    EXPECT_EQ(ints, (std::vector<int>{7, -3, 12, 0, INT_MAX}));
    std::vector<float> floats;
    UserData::split("1.5;2;-0.25;1e39", ";", floats);
    ASSERT_EQ(floats.size(), 4u);
    EXPECT_FLOAT_EQ(floats[0], 1.5f);
    EXPECT_FLOAT_EQ(floats[1], 2.0f);
    EXPECT_FLOAT_EQ(floats[2], -0.25f);
    EXPECT_TRUE(std::isinf(floats[3]));
}

namespace {

class Item : public eng::Ref {
public:
    explicit Item(int v) : value(v) {}
    int value;
};

std::vector<int> keysOf(const IntMap<Item>& map) {
    std::vector<int> keys;
    for (const auto& [key, item] : map) keys.push_back(key);
    return keys;
}

}  // namespace

TEST(IntMap, KeepsInsertionOrderAndReplacesInPlace) {
    IntMap<Item> map;
    map.set(500, eng::RefPtr<Item>(new Item(1)));
    map.set(100, eng::RefPtr<Item>(new Item(2)));
    map.set(300, eng::RefPtr<Item>(new Item(3)));
    map.set(500, eng::RefPtr<Item>(new Item(4)));
    EXPECT_EQ(keysOf(map), (std::vector<int>{500, 100, 300}));
    EXPECT_EQ(map.get(500)->value, 4);
    EXPECT_EQ(map.get(7), nullptr);
    EXPECT_TRUE(map.remove(100));
    EXPECT_FALSE(map.remove(100));
    EXPECT_EQ(keysOf(map), (std::vector<int>{500, 300}));
    EXPECT_EQ(map.get(300)->value, 3);  // the index still finds what moved up
}

TEST(IntMap, SmallKeysOutOfTheirPlaceAreStillFoundByKey) {
    // Keys 0, 1, 2 ... are usually at their own place; here they are not, or stop being so.
    IntMap<Item> map;
    map.set(1, eng::RefPtr<Item>(new Item(10)));
    map.set(0, eng::RefPtr<Item>(new Item(20)));
    map.set(2, eng::RefPtr<Item>(new Item(30)));
    map.set(-1, eng::RefPtr<Item>(new Item(40)));
    EXPECT_EQ(map.get(0)->value, 20);
    EXPECT_EQ(map.get(1)->value, 10);
    EXPECT_EQ(map.get(2)->value, 30);
    EXPECT_EQ(map.get(-1)->value, 40);
    EXPECT_EQ(map.get(4), nullptr);
    EXPECT_TRUE(map.remove(1));  // everything after it moves up a place
    EXPECT_EQ(map.get(1), nullptr);
    EXPECT_EQ(map.get(0)->value, 20);
    EXPECT_EQ(map.get(2)->value, 30);
    EXPECT_EQ(map.get(-1)->value, 40);
}

namespace {

struct Counter {
    Counter() { ++made; }
    ~Counter() { ++destroyed; }
    int value = 0;
    static inline int made = 0;
    static inline int destroyed = 0;
};

}  // namespace

TEST(Singleton, OneLazyInstanceThatTestsCanDrop) {
    EXPECT_FALSE(Singleton<Counter>::hasInstance());
    Counter* first = Singleton<Counter>::instance();
    first->value = 5;
    EXPECT_EQ(Singleton<Counter>::instance(), first);
    EXPECT_EQ(Counter::made, 1);
    Singleton<Counter>::destroyInstance();
    EXPECT_EQ(Counter::destroyed, 1);
    EXPECT_EQ(Singleton<Counter>::instance()->value, 0);
    Singleton<Counter>::destroyInstance();
    Singleton<Counter>::destroyInstance();  // dropping nothing is harmless
}

TEST(DeviceLanguage, OptionFirstThenTheFirstNonEmptyLocaleVariable) {
    struct Case {
        const char* option;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* expected;
    };
    const Case cases[] = {
        {"ko", nullptr, nullptr, "en_US.UTF-8", "ko"},
        {"en", "ko_KR.UTF-8", nullptr, nullptr, "en"},
        {"", "ko_KR.UTF-8", "en_US", "en_US", "ko"},
        {nullptr, "", "ko", "en_US", "ko"},        // an empty LC_ALL does not count
        {nullptr, nullptr, nullptr, "ko_KR", "ko"},
        {nullptr, nullptr, nullptr, "ko", "ko"},
        {nullptr, nullptr, nullptr, "KO_kr.utf8", "ko"},
        {nullptr, nullptr, nullptr, "ko@latin", "ko"},
        {nullptr, "C", nullptr, "ko_KR.UTF-8", "en"},  // LC_ALL wins even when it is C
        {nullptr, nullptr, nullptr, "kok_IN", "en"},   // Konkani, not Korean
        {nullptr, nullptr, nullptr, "ja_JP.UTF-8", "en"},
        {nullptr, nullptr, nullptr, "k", "en"},
        {nullptr, nullptr, nullptr, nullptr, "en"},
        {"fr", nullptr, nullptr, "ko_KR", "en"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(contentLanguageFor(c.option, c.lcAll, c.lcMessages, c.lang), c.expected)
            << (c.option ? c.option : "-") << " " << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-")
            << " " << (c.lang ? c.lang : "-");
    }
}
