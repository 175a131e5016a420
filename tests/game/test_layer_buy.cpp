// The mineral purchase inside the mining screen, driven by touches: choosing a resource, buying its pack with stars, and the refusal when they fall short.
#include "SceneGameFixture.h"

#include "core/GameIds.h"
#include "core/Singleton.h"
#include "data/GlobalString.h"
#include "data/ResourceData.h"
#include "game/LayerFactory.h"
#include "player/MyInfoData.h"
#include "upgrade/LayerBuy.h"
#include "widgets/LayerMessage.h"
#include "widgets/LayerUI.h"

#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Exercises the star purchase inside the mining screen by simulated touches and checks the outcome
// in the player record, the labels on screen, the sounds, the messages and the settings store.
// Each test puts its stars and stock into the record first, then calls open(), which unlocks the
// purchase, enters the screen, lands and taps the area that brings up the layer. From there item()
// and buy() supply the touches, while stocks(), shownStock() and shownStars() let the stored
// figures be compared with the displayed ones. The layer and its children are looked up by tag on
// each call, so no helper keeps a pointer across a rebuild.
class LayerBuyTest : public SceneGameTest {
protected:
    // The screen of `planet`, landed, with the purchase open.
    void open(int planet) {
        // The research and the planet go into the record before enter(), so the screen starts with
        // both already in place.
        research(Research::MineralPurchase);
        record().info.planet = planet;
        // The ASSERT_ macros leave by a plain return, so open() has to stay a void function.
        ASSERT_NE(enter(), nullptr);
        ASSERT_TRUE(land());
        tap(findTagged<eng::Widget>(game, 156));  // the star-refine area
        ASSERT_NE(layer(), nullptr);
        ASSERT_TRUE(layer()->isEnable());
    }

    // Gives null when no child has the tag or when it is of another type, which is what the check
    // in open() relies on.
    LayerBuy* layer() const { return dynamic_cast<LayerBuy*>(game->getChildByTag(SceneGame::kLayerBuy)); }
    eng::Widget* item(int r) const { return dynamic_cast<eng::Widget*>(layer()->getBoard()->getChildByTag(LayerBuy::kItemTag + r)); }
    eng::Node* desc(int tag) const { return layer()->getDetail()->getChildByTag(tag); }
    void buy() { tap(desc(LayerBuy::kDescBuyTag)); }

    // One entry per planet, with the index as the planet number, so a single comparison also shows
    // a pack credited to the wrong planet.
    std::vector<long long> stocks(int r) const {
        std::vector<long long> out;
        for (int p = 0; p < 5; ++p) out.push_back(record().getResourceQt(p, r));
        return out;
    }
    // The mineral panel's figure for resource r: the stock of the planet being mined.
    std::string shownStock(int r) const {
        // The figure of resource r carries tag 80 + r, so resource 6 is looked for at tag 86. A
        // missing label gives "none", which fails a comparison readably instead of dereferencing
        // null.
        const auto* label = findTagged<eng::TextAtlas>(game->getLayerFactory(), 80 + r);
        return label ? label->getString() : "none";
    }
    std::string shownStars() const {
        const auto* label = dynamic_cast<const eng::TextAtlas*>(game->getLayerUI()->getBarLayout()->getChildByTag(102));
        return label ? label->getString() : "?";
    }
    int messagesSaying(int stringNo) const {
        const std::string text = Singleton<GlobalString>::instance()->getString(stringNo);
        int n = 0;
        for (const auto& group : game->getChildByTag(SceneGame::kLayerMessage)->getChildren()) {
            const eng::Node* box = group->getChildByTag(LayerMessage::kBox);
            const auto* t = box ? dynamic_cast<const eng::Text*>(box->getChildByTag(LayerMessage::kText)) : nullptr;
            // The && chain stops at a null label before reading its text, and the resulting bool
            // adds 0 or 1 to the count.
            n += t && t->getString() == text;
        }
        return n;
    }

    const ResourceData& resources() const { return *Singleton<ResourceData>::instance(); }
};

}  // namespace

TEST_F(LayerBuyTest, ChoosingAResourceShowsItsPackAndPrice) {
    open(0);
    // Opened on the first resource, which is shown selected.
    EXPECT_EQ(layer()->getSelected(), 0);
    EXPECT_FALSE(item(0)->isBright());
    for (int r = 0; r < 18; ++r) {
        const auto* pack = dynamic_cast<const eng::TextAtlas*>(item(r)->getChildByTag(LayerBuy::kItemNumberTag));
        ASSERT_NE(pack, nullptr) << r;
        EXPECT_EQ(pack->getString(), std::to_string(resources().getResCount(r))) << r;
    }

    // One value on each side of 12, where the pictures change from minerals to ooparts.
    for (int r : {5, 14}) {
        SCOPED_TRACE(r);
        tap(item(r));
        EXPECT_EQ(layer()->getSelected(), r);
        EXPECT_FALSE(item(r)->isBright());
        EXPECT_EQ(item(0)->isBright(), r != 0);
        const auto* name = dynamic_cast<const eng::Text*>(desc(LayerBuy::kDescNameTag));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->getString(), resources().getResourceName(r));
        const auto* price = dynamic_cast<const eng::TextAtlas*>(desc(LayerBuy::kDescPriceTag));
        ASSERT_NE(price, nullptr);
        EXPECT_EQ(price->getString(), std::to_string(resources().getStarCount(r)));
        const auto* icon = dynamic_cast<const eng::ImageView*>(desc(LayerBuy::kDescBoxTag)->getChildByTag(1));
        ASSERT_NE(icon, nullptr);
        // Picture numbers start at 1 within each kind: resource 5 shows mineral 06, and resource
        // 14 is the third oopart (14 - 12 + 1 = 3).
        EXPECT_EQ(icon->getPicture(), r < 12 ? "mineral_mineral06.png" : "mineral_ooparts03.png");
    }
    EXPECT_TRUE(item(5)->isBright()) << "the previous selection is bright again";
}

TEST_F(LayerBuyTest, StarsEqualToThePriceBuyThePackForThePlanetBeingMinedOnly) {
    const int r = 6;  // a mineral the drill does not bring up at this depth, so only the purchase adds to it
    const long long price = resources().getStarCount(r);
    const long long pack = resources().getResCount(r);
    ASSERT_GT(price, 0);
    // Planet 0 starts with 7 so that a purchase credited there, or one that overwrites other
    // planets' stock, would show.
    record().setResourceQt(0, r, 7);
    // Exactly two packs' worth: the first purchase leaves one price, the second leaves 0, and the
    // third has nothing to pay with.
    record().info.star = 2 * price;
    open(2);
    tap(item(r));

    buy();
    EXPECT_EQ(record().info.star, price);
    EXPECT_EQ(stocks(r), (std::vector<long long>{7, 0, pack, 0, 0}));
    EXPECT_EQ(soundCount("fx/fx_coin.mp3"), 1);
    EXPECT_EQ(messagesSaying(601), 1);
    EXPECT_EQ(shownStars(), std::to_string(price));
    EXPECT_EQ(shownStock(r), std::to_string(pack)) << "the mineral panel shows the pack";

    // Again, without choosing anew: the detail and its button stay (the message is let go first).
    seconds(LayerMessage::kShowSeconds + 0.1);
    ASSERT_NE(desc(LayerBuy::kDescBuyTag), nullptr);
    buy();
    EXPECT_EQ(record().info.star, 0);
    EXPECT_EQ(stocks(r), (std::vector<long long>{7, 0, 2 * pack, 0, 0}));
    // The total over all planets is the untouched 7 plus the two packs bought on planet 2.
    EXPECT_EQ(record().getAllPlanetResourceQt(r), 7 + 2 * pack);
    EXPECT_EQ(shownStars(), "0");
    EXPECT_EQ(shownStock(r), std::to_string(2 * pack));
    const std::string saved = settings.getStringForKey("MYINFO", "");
    // rfind with position 0 can match only at the very start, so the saved string must begin with
    // "0;". A figure such as 10 would not pass.
    EXPECT_EQ(saved.rfind("0;", 0), 0u) << "the save holds no stars left";

    // Nothing left: refused.
    seconds(LayerMessage::kShowSeconds + 0.1);
    buy();
    EXPECT_EQ(messagesSaying(600), 1);
    EXPECT_EQ(stocks(r), (std::vector<long long>{7, 0, 2 * pack, 0, 0}));
}

TEST_F(LayerBuyTest, OneStarShortIsRefusedAndChangesNothing) {
    const int r = 14;
    const long long price = resources().getStarCount(r);
    // One below the price; with the exact-price purchase in the test above, this pins the limit
    // from both sides.
    record().info.star = price - 1;
    open(1);
    tap(item(r));
    // Counted after opening and choosing, so only a write made by the purchase attempt itself
    // could change it.
    const size_t writes = settings.writes.size();
    buy();
    EXPECT_EQ(messagesSaying(600), 1);
    EXPECT_EQ(messagesSaying(601), 0);
    EXPECT_EQ(record().info.star, price - 1);
    EXPECT_EQ(record().getAllPlanetResourceQt(r), 0);
    EXPECT_EQ(soundCount("fx/fx_coin.mp3"), 0);
    EXPECT_EQ(settings.writes.size(), writes) << "nothing saved";
}
