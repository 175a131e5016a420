// Tests for the layout check: small screens that hold one fault each, and the cases it must let pass.
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/LayoutCheck.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"

#include "TestPng.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace eng;
namespace fs = std::filesystem;

const std::string kFont = "fonts/NanumGothic.ttf";

class LayoutCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        director_ = std::make_unique<Director>();
        char tmpl[] = "/tmp/layout-check-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        director_->getFileUtils().setSearchPaths({dir_});
        Renderer::installTextMeasurer(*director_);
        // A dark plate, the same plate with a light divider down its middle, a bright square,
        // and a panel that lets a little of what is below through.
        writeTestPng(dir_ + "/plate.png", 300, 60, [](int, int) { return 0x203050ffu; });
        writeTestPng(dir_ + "/divided.png", 300, 60, [](int x, int) { return x >= 148 && x < 152 ? 0xe0e0e0ffu : 0x203050ffu; });
        writeTestPng(dir_ + "/square.png", 40, 40, [](int, int) { return 0xc04020ffu; });
        writeTestPng(dir_ + "/opaque.png", 400, 300, [](int, int) { return 0x102030ffu; });
        writeTestPng(dir_ + "/seethrough.png", 400, 300, [](int, int) { return 0x102030ebu; });
        scene_ = Scene::create();
        director_->runWithScene(scene_);
    }

    void TearDown() override {
        scene_.reset();
        director_.reset();
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    // A fresh screen: a layer of its own on the scene.
    Layer* screen() {
        scene_->removeAllChildren();
        auto layer = Layer::create();
        scene_->addChild(layer);
        return layer.get();
    }

    static Text* label(Node* parent, const std::string& text, float x, float y) {
        auto t = Text::create(text, kFont, 20);
        t->setPosition(x, y);
        parent->addChild(t);
        return t.get();
    }

    static ImageView* picture(Node* parent, const std::string& name, float x, float y) {
        auto p = ImageView::create(name, false);
        p->setPosition(x, y);
        parent->addChild(p);
        return p.get();
    }

    std::vector<std::string> findings() { return check_.check(scene_.get()); }

    static std::string joined(const std::vector<std::string>& lines) {
        std::string all;
        for (const std::string& l : lines) all += "\n  " + l;
        return all;
    }

    std::unique_ptr<Director> director_;
    std::string dir_;
    RefPtr<Scene> scene_;
    LayoutCheck check_;
};

TEST_F(LayoutCheckTest, EachFaultIsFoundAndATextOnItsPlateIsNot) {
    struct Case {
        const char* name;
        std::function<void(LayoutCheckTest&, Layer*)> build;
        const char* finding;  // what the one finding starts with; empty for none
    };
    const Case cases[] = {
        {"a text on its plate",
         [](LayoutCheckTest&, Layer* l) {
             picture(l, "plate.png", 480, 320);
             label(l, "Settings", 480, 320);
         },
         ""},
        {"a picture of its layer drawn over the text",
         [](LayoutCheckTest&, Layer* l) {
             label(l, "Level quests count the level", 480, 320);
             picture(l, "square.png", 480, 320);
         },
         "layout covered "},
        {"a text running off the end of its plate",
         [](LayoutCheckTest&, Layer* l) {
             picture(l, "plate.png", 480, 320);
             label(l, "Treasure cubes and stars and more", 620, 320);
         },
         "layout over-edge "},
        {"a text across a divider of its plate",
         [](LayoutCheckTest&, Layer* l) {
             picture(l, "divided.png", 480, 320);
             label(l, "Treasure cubes", 480, 320);
         },
         "layout over-edge "},
        {"a number right up against the next picture",
         [](LayoutCheckTest&, Layer* l) {
             picture(l, "square.png", 520, 320);
             // Its line ends where the square starts; its last digit's ink a pixel or two short of it.
             Text* t = label(l, "510000", 0, 320);
             t->setAnchorPoint({0, 0.5f});
             t->setPositionX(500 - t->getContentSize().width);
         },
         "layout over-edge "},
        {"a text longer than its area",
         [](LayoutCheckTest&, Layer* l) {
             Text* t = label(l, "one two three four five six seven eight nine ten", 480, 320);
             t->setTextAreaSize({120, 30});
         },
         "layout outside-area "},
        {"a text past the screen's edge",
         [](LayoutCheckTest&, Layer* l) { label(l, "A notice far too long for the screen", 950, 320); },
         "layout off-screen "},
        {"two texts into each other",
         [](LayoutCheckTest&, Layer* l) {
             label(l, "9999999999", 480, 320);
             label(l, "12/31 23:59", 520, 322);
         },
         "layout overlap "},
        {"a button over another button",
         [](LayoutCheckTest&, Layer* l) {
             auto quest = Button::create("square.png", "", "", false);
             quest->setPosition(830, 610);
             l->addChild(quest);
             auto close = Button::create("square.png", "", "", false);
             close->setPosition(862, 610);
             l->addChild(close);
         },
         "layout buttons "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.build(*this, screen());
        const std::vector<std::string> found = findings();
        if (std::string(c.finding).empty()) {
            EXPECT_TRUE(found.empty()) << joined(found);
            continue;
        }
        ASSERT_EQ(found.size(), 1u) << joined(found);
        EXPECT_EQ(found[0].rfind(c.finding, 0), 0u) << found[0];
    }
}

TEST_F(LayoutCheckTest, AnOpaquePanelHidesTheScreenBelowItAndASeeThroughOneDoesNot) {
    for (const char* panel : {"opaque.png", "seethrough.png"}) {
        SCOPED_TRACE(panel);
        Layer* below = screen();
        label(below, "HELP", 480, 320);
        // A pop-up of its own over the screen, its text where the screen's is.
        auto popup = Layer::create();
        below->addChild(popup);
        picture(popup.get(), panel, 480, 320);
        label(popup.get(), "Quests that collect coins", 480, 322);
        const std::vector<std::string> found = findings();
        if (std::string(panel) == "opaque.png") {
            EXPECT_TRUE(found.empty()) << joined(found);
        } else {
            ASSERT_EQ(found.size(), 1u) << joined(found);
            EXPECT_EQ(found[0].rfind("layout overlap ", 0), 0u) << found[0];
        }
    }
}

TEST_F(LayoutCheckTest, ParkedPopUpsAreLeftAloneAndAListsRowsAreComparedWhereverTheyScroll) {
    Layer* l = screen();
    // A closed pop-up below the screen, its texts into each other.
    auto parked = Layer::create();
    parked->setPosition(0, -960);
    l->addChild(parked);
    label(parked.get(), "9999999999", 480, 320);
    label(parked.get(), "12/31 23:59", 520, 322);
    // A list whose rows below its view run into each other: a pair just under the view, where a
    // text outside the list stands that the clip keeps them from, and a pair far down the list.
    auto list = ScrollView::create();
    list->setDirection(ScrollDirection::Vertical);
    list->setAnchorPoint({0, 0});
    list->setPosition(100, 300);
    list->setSize({600, 200});
    list->setInnerContainerSize({600, 4000});
    l->addChild(list);
    list->jumpToTop();
    Node* rows = list->getInnerContainer();
    // Scrolled to the top, content height 3580 lies at 80 on the screen, and 60 at -3440.
    label(rows, "Minerals sold for 2750400 coins", 200, 3580);
    label(rows, "2750400", 260, 3582);
    label(rows, "Treasure cube: 5 stars", 200, 60);
    label(rows, "12/31 23:59", 250, 62);
    label(l, "Outside the list", 230, 80);
    const std::vector<std::string> found = findings();
    ASSERT_EQ(found.size(), 2u) << joined(found);
    EXPECT_NE(found[0].find("layout overlap "), std::string::npos) << found[0];
    EXPECT_NE(found[0].find("Minerals sold"), std::string::npos) << found[0];
    EXPECT_NE(found[1].find("Treasure cube"), std::string::npos) << found[1];
}

}  // namespace
