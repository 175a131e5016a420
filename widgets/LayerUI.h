// LayerUI: the top bar with the player's coins and stars, and the mining screen's map, weather and quest buttons.
#pragma once

#include "engine/Scene.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TouchGroup.h"
#include "engine/ui/Widget.h"

class MyInfoData;

// Shared by several screens; each owner attaches its own handlers to the star area, the close
// button and the mining-screen buttons.
class LayerUI : public eng::Layer {
public:
    // Bar buttons of the mining-screen form.
    static constexpr int kMapButton = 122;
    static constexpr int kWeatherButton = 123;
    static constexpr int kQuestButton = 124;

    static eng::RefPtr<LayerUI> create();

    // Set before showLayer to get the mining-screen buttons.
    bool isGameForm = false;

    // Builds the bar (coins, stars, star area) and/or the close button; callable once.
    void showLayer(bool bar, bool close);
    void setCoin();
    void setStar();
    // Shown and touchable when on, hidden and deaf otherwise.
    void showButton(int tag, bool on);

    eng::TouchGroup* getTouchGroup() const { return group_.get(); }
    eng::Layout* getBarLayout() const { return bar_.get(); }
    eng::Layout* getStarArea() const { return starArea_.get(); }
    eng::Layout* getCloseButton() const { return close_.get(); }
    // One of the bar's widgets (122, 123, 124, ...); nullptr when this form has none.
    eng::Widget* getButton(int tag) const;

private:
    LayerUI();
    // A bar number, made to fit its field.
    void writeNumber(int tag, int64_t value, float room);

    MyInfoData* myInfo_;
    eng::RefPtr<eng::TouchGroup> group_;
    eng::RefPtr<eng::Layout> bar_;
    eng::RefPtr<eng::Layout> starArea_;
    eng::RefPtr<eng::Layout> close_;
};
