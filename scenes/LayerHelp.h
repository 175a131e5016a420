// LayerHelp: the twelve help pages opened from the settings, leafed through in a cycle.
#pragma once

#include "engine/Event.h"
#include "engine/Scene.h"

class GlobalString;
class ResourceData;

namespace eng {
class Layout;
class Text;
class Widget;
}

// Built once with the settings and kept disabled until opened. Every page is built anew from the
// string and resource tables when it is shown, so a page never keeps a picture of the one before.
// Its close button is wired by the owner, which alone knows what closing gives back.
class LayerHelp final : public eng::Layer {
public:
    static eng::RefPtr<LayerHelp> create();
    const char* kind() const override { return "LayerHelp"; }

    // Builds the screen afresh, close button included, on page 0.
    void showLayer();
    void setEnable(bool enable);
    bool isEnable() const { return enabled_; }
    // Shows the current page.
    void changeView();

    void clickNext(eng::Ref* sender, eng::TouchEventType type);
    void clickPrev(eng::Ref* sender, eng::TouchEventType type);

    int getPage() const { return page_; }
    // Replaced by each showLayer(), so the owner wires it after that call.
    eng::Widget* getCloseButton() const { return close_; }
    eng::Layout* getPanel() const { return panel_; }
    eng::Layout* getPictures() const { return pictures_; }

    static constexpr int kPages = 12;
    static constexpr int kPriceListPage = 11;

    static constexpr int kRootTag = 0;
    static constexpr int kPanelTag = 2;
    static constexpr int kPicturesTag = 12;
    static constexpr int kCloseLayerTag = 300;
    static constexpr int kCloseButtonTag = 300;
    // On the panel.
    static constexpr int kFrameTag = 3;
    static constexpr int kSubjectTag = 4;
    static constexpr int kTitleTag = 5;
    static constexpr int kBodyTag = 6;
    static constexpr int kPrevTag = 10;
    static constexpr int kNextTag = 11;
    static constexpr int kPanelPictureTag = 13;
    // On the price list: resource r's picture is kPriceIconTag + r, its price kPriceTag + r.
    static constexpr int kPriceIconTag = 100;
    static constexpr int kPriceTag = 200;

private:
    LayerHelp();
    void addPriceList();
    // The page's text in its box, ending above the page's pictures.
    void writeBody(const std::string& text);

    GlobalString* strings_;
    ResourceData* resources_;
    int page_ = 0;
    bool enabled_ = true;
    eng::Layout* panel_ = nullptr;
    eng::Layout* pictures_ = nullptr;
    eng::Text* title_ = nullptr;
    eng::Text* body_ = nullptr;
    eng::Widget* close_ = nullptr;
};
