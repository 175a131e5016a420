// LayerUpgrade: what the drill-part, factory and cargo upgrade pop-ups share: lists, purchase, switching, the effect and the slides.
#pragma once

#include "player/UpgradeRules.h"

#include "engine/Event.h"
#include "engine/Geometry.h"
#include "engine/Scene.h"

#include <string>
#include <vector>

class CallerGame;
class GlobalString;
class HistoryData;
class LabData;
class LevelData;
class LevelInfo;
class MyInfoData;
class Static;

namespace eng {
class Layout;
class ScrollView;
class Widget;
}  // namespace eng

// Built once with the mining scene and parked below the screen (y = -960) until opened, so
// opening costs nothing and the lists keep their state between visits. Each screen describes
// itself (its lines, row tags, strings, tabs) and draws its own preview; buying, switching, the
// effect and the slides are the same for all three and live only here. The screen reaches the
// scene through CallerGame alone.
class LayerUpgrade : public eng::Layer {
public:
    void setParentNode(CallerGame* parent) { parent_ = parent; }

    // Opens (show) or closes the screen on `kind`; `animate` slides the panels in, without it
    // only the visible list changes (a tab).
    void showLayer(bool show, int kind, bool animate);
    void selectType(int kind);
    void startUpgradeAnimation();
    void upgradeTextStep(float dt);
    void endUpgradeAnimation();
    void endShowLayer();
    void endShowLayer2();

    // ---- touch handlers; each acts when the touch ends
    void clickSelectType(eng::Ref* sender, eng::TouchEventType type);
    void clickBuy(eng::Ref* sender, eng::TouchEventType type);
    void clickEnable(eng::Ref* sender, eng::TouchEventType type);
    void clickClose(eng::Ref* sender, eng::TouchEventType type);

    // ---- where the screen stands, for the scene and for tests
    bool isOpen() const { return open_; }
    bool isBusy() const { return busy_; }
    bool isClosing() const { return closing_; }
    int getSelectedKind() const { return selected_; }
    int getInUseLevel(int kind) const;
    eng::Layout* getClosePanel() const { return closePanel_; }
    eng::Layout* getPreviewPanel() const { return preview_; }
    eng::Layout* getListPanel(int kind) const;
    eng::ScrollView* getList(int kind) const;
    // The list row of `row` (rows from 1; row 0 is never listed), or nullptr.
    eng::Widget* getRow(int kind, int row) const;
    eng::Layout* getEffect() const { return effect_; }
    eng::Layout* getTabBar() const { return tabBar_; }

    // Tags (and z-orders) of the pieces the scene and the tests find again.
    enum Tag {
        kBackdrop = 0,
        kPreview = 11,
        kFirstListPanel = 12,  // + kind
        kTabBar = 20,
        kClosePanel = 22,
        kEffect = 100,
        // In a row.
        kRowName = 7,
        kRowBox = 8,
        kRowBoxZ = 0,
        kCoinIcon = 16,
        kPriceNumber = 17,
        kStamp = 18,
        kRowButton = 19,
        // In a list panel.
        kListBackground = 10,
        kListView = 11,
        // In the preview.
        kInUseValue = 17,
        kLookedAtValue = 18,
        // In the effect overlay.
        kGlow = 0,
        kRing = 1,
        kCount = 2,
    };
    static constexpr int kFirstTab = 10;  // + kind, in the tab bar

protected:
    // One list of the screen: the drill screen has three, the factory and cargo screens one.
    struct Kind {
        UpgradeRules::Line line;
        int caption;  // the tab's string
        float tabX;
    };
    struct Description {
        int rootTag;      // of the touch root holding every widget of the screen
        std::vector<Kind> kinds;
        int rowTagBase;   // a row's tag is this + its row number
        const char* tabNormal;
        const char* tabSelected;
    };

    explicit LayerUpgrade(Description description);
    // The derived screen calls it at the end of its constructor, once its preview can be drawn.
    void build();

    // ---- what each screen adds
    virtual void buildPreview(eng::Layout* panel) = 0;
    // The preview for `level` of the selected kind (setDrill, setFactory, setCargo).
    virtual void preview(int level) = 0;
    virtual void setPowerText(int level) = 0;
    // Has the scene rebuild what changed on it (after the coins and minerals, when paid).
    virtual void rebuildInScene() = 0;

    // A list row touched: the preview of that row.
    void clickRow(eng::Ref* sender, eng::TouchEventType type);
    // The lists, by kind.
    void drawList(int kind);
    void refreshList(int kind);
    // Draws `level`, put in use by a purchase or a switch, as the selected kind's in-use row and
    // the one it replaced as owned.
    void refreshLevel(int level);

    // A kind's table and a row of it (nullptr beyond the table).
    LevelTable& tableOf(int kind) const;
    LevelInfo* rowInfo(int kind, int row) const;
    UpgradeRules::Line lineOf(int kind) const { return description_.kinds[static_cast<size_t>(kind)].line; }

    CallerGame* parent_ = nullptr;
    Static* static_;
    GlobalString* strings_;
    MyInfoData* myInfo_;
    LevelData* levels_;
    LabData* labs_;
    HistoryData* history_;
    eng::Layout* preview_ = nullptr;

private:
    void drawRow(eng::Widget* rowWidget, int kind, int row);
    void addRowButton(eng::Widget* rowWidget, int caption, const char* picture, void (LayerUpgrade::*handler)(eng::Ref*, eng::TouchEventType));
    int rowOfButton(eng::Ref* sender) const;
    // Unlocks what the level reached unlocks, and saves.
    void report(const UpgradeRules::Purchase& done);
    void slide(eng::Node* node, eng::Vec2 to, eng::Vec2 bounce, bool thenEnd);

    Description description_;
    std::vector<int> inUse_;
    std::vector<eng::Layout*> listPanels_;
    int selected_ = 0;
    bool open_ = false;
    bool busy_ = false;
    bool closing_ = false;
    eng::Layout* closePanel_ = nullptr;
    eng::Layout* tabBar_ = nullptr;
    eng::Layout* effect_ = nullptr;
};
