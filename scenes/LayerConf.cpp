// LayerConf: the settings pop-up of the planet map: six switches kept at once, the help pages and the story replay.
#include "scenes/LayerConf.h"

#include "config/HostConfig.h"
#include "bridge/NativeUtils.h"
#include "core/Singleton.h"
#include "core/Sound.h"
#include "core/UtilImage.h"
#include "data/GlobalString.h"
#include "core/Navigator.h"
#include "scenes/LayerHelp.h"

#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TouchGroup.h"

namespace {

constexpr const char* kBoldFont = "fonts/NanumGothicExtraBold.ttf";

// Two columns of three switches; a caption is a fixed text or, when `caption` is null, a string
// of the table.
struct Switch {
    // Base of a small block of board tags: the button takes the tag itself, its mark tag + 1 and
    // its caption tag + 5. FX at 110 thus uses 110, 111 and 115, so a new switch needs a base
    // whose three tags are free on the board.
    int tag;
    // Points at the global setting itself, so a rebuild reads its current value and a click writes
    // straight through; no copy is kept here.
    int* flag;
    const char* caption;
    // Read only when `caption` is null; the fixed captions leave it 0.
    int captionString;
    int column;
    int row;
};

const Switch kSwitches[] = {
    {LayerConf::kBgmSwitch, &gBGM, "BGM", 0, 0, 0},
    {LayerConf::kFxSwitch, &gSound, "FX", 0, 0, 1},
    {LayerConf::kVibSwitch, &gVib, "VIB", 0, 0, 2},
    {LayerConf::kShakeCubeSwitch, &gSAKQUB, nullptr, 602, 1, 0},
    {LayerConf::kShakeCoinSwitch, &gSAKCOIN, nullptr, 603, 1, 1},
    {LayerConf::kShakeEventSwitch, &gSAKPOP, nullptr, 604, 1, 2},
};

// Indexed by a switch's `row`; the two arrays below are indexed by its `column`.
constexpr float kRowY[] = {343.5f, 251.5f, 162.5f};
constexpr float kButtonX[] = {276, 552};
constexpr float kCaptionX[] = {115, 390};

// Returns null for a tag that is no switch's button, which the caller has to check.
const Switch* switchOf(int tag) {
    for (const Switch& s : kSwitches)
        if (s.tag == tag) return &s;
    return nullptr;
}

}  // namespace

eng::RefPtr<LayerConf> LayerConf::create() { return eng::RefPtr<LayerConf>(new LayerConf()); }

LayerConf::LayerConf() : strings_(Singleton<GlobalString>::instance()) {
    // The help lives as long as the settings and survives their rebuilding.
    auto help = LayerHelp::create();
    // A plain pointer is enough: the layer's child list holds the help from the next line on, and
    // showLayer() never removes that tag.
    help_ = help.get();
    addChild(help, kHelpLayer, kHelpLayer);
    // The help starts out enabled, so it has to be turned off here or it would be open from the
    // start.
    help_->setEnable(false);
    showLayer();
}

void LayerConf::showLayer() {
    // On the first call there is nothing to remove; later calls drop the old board and close
    // button before new ones take the same tags.
    removeChildByTag(kRootTag);
    removeChildByTag(kCloseLayerTag);
    // Both pointed into the nodes just removed, so they are cleared until the new ones exist.
    board_ = nullptr;
    close_ = nullptr;

    auto root = eng::TouchGroup::create();
    addChild(root, kRootTag, kRootTag);
    // Touch-enabled over the whole screen, so the map underneath takes no touches.
    board_ = UtilImage::createShadeBoard(root.get(), kBoardTag, 125);

    UtilImage::createUI9Image(board_, "game_ui_popup2.png", true, 1, 1, true, 480, 300, 865, 550, 0);
    UtilImage::createUIImage(board_, "labb_center_subject.png", true, 3, 3, true, 480, 531, 0, 1);
    UtilImage::setPlateTitle(UtilImage::createUILabelTTF(board_, "", kBoldFont, 25, 4, 4, 480, 531), strings_->getString(319));
    const char* const headings[] = {"game_setup01.png", "game_setup02.png", "game_setup03.png"};
    for (int c = 0; c < 3; ++c) {
        // Column centres at 210, 480 and 750.
        const float x = 210.0f + 270.0f * static_cast<float>(c);
        UtilImage::createUI9Image(board_, "labb_index_box.png", true, 10 + c, 10 + c, true, x, 275, 263, 415, 0);
        UtilImage::createUIImage(board_, headings[c], true, 20 + c, 20 + c, true, x, 433.5f, 0, 1);
    }

    for (const Switch& s : kSwitches) {
        const float y = kRowY[s.row];
        eng::Button* button =
            UtilImage::createUIButton(board_, "game_box.png", "", "", true, s.tag, s.tag, kButtonX[s.column], y, 0);
        button->setTouchEnabled(true);
        button->addTouchEventListener([this](eng::Ref* sender, eng::TouchEventType t) { clickConfig(sender, t); });
        // The mark is created even for a switch that is off, merely hidden, because clickConfig()
        // finds it by tag and reads the state from its visibility.
        UtilImage::createUIImage(board_, "game_cherk.png", true, s.tag + 1, s.tag + 1, *s.flag != 0, kButtonX[s.column] - 2,
                                 y + 14, 0, 1);
        const std::string caption = s.caption ? s.caption : strings_->getString(s.captionString);
        UtilImage::createUILabelTTF(board_, caption, kBoldFont, 20, s.tag + 5, s.tag + 5, kCaptionX[s.column], y, {0, 0.5f});
    }

    UtilImage::createUILabelTTF(board_, "HELP", kBoldFont, 25, 30, 30, 750, 343.5f);
    UtilImage::createUILabelTTF(board_, "STORY", kBoldFont, 25, 31, 31, 750, 251.5f);
    eng::Layout* helpArea = UtilImage::createLayout(board_, kHelpArea, kHelpArea, 640, 330, 240, 50, true, true);
    helpArea->addTouchEventListener([this](eng::Ref* sender, eng::TouchEventType t) { clickHelp(sender, t); });
    eng::Layout* storyArea = UtilImage::createLayout(board_, kStoryArea, kStoryArea, 640, 240, 240, 50, true, true);
    storyArea->addTouchEventListener([this](eng::Ref* sender, eng::TouchEventType t) { clickStory(sender, t); });

    // A child of this layer, not of the board, hence its own removal above and its own line in
    // setEnable().
    close_ = UtilImage::createCornerClose(this, kCloseLayerTag, kCloseButtonTag);
    // New widgets know nothing of the earlier state; without this, rebuilding closed settings
    // would leave them taking touches.
    setEnable(enabled_);
}

void LayerConf::setEnable(bool enable) {
    enabled_ = enable;
    if (board_) board_->setEnabled(enable);
    if (close_) close_->setEnabled(enable);
}

void LayerConf::clickConfig(eng::Ref* sender, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended) return;
    auto* button = dynamic_cast<eng::Widget*>(sender);
    if (!button || !board_) return;
    eng::traceLine("TAG:::%d", button->getTag());
    const Switch* s = switchOf(button->getTag());
    eng::Node* mark = s ? board_->getChildByTag(s->tag + 1) : nullptr;
    if (!mark) return;

    // The new state is the opposite of what is shown: a flag of 1 shows the mark, so the click
    // hides it and stores 0.
    const bool on = !mark->isVisible();
    mark->setVisible(on);
    *s->flag = on ? 1 : 0;
    // Music is the one switch that has to act on something already playing; the other five only
    // change their flag.
    if (s->tag == kBgmSwitch) {
        // Turned on here, the music is the map's: the settings open only over the map.
        if (on) Sound::playBGM("bgm/bgm_map.mp3", true);
        else Sound::stopBGM();
    }
    // After the change, so turning effects off is silent and turning them on clicks.
    Sound::playEffect("fx/fx_touch.mp3");
    // Saved on every click, so closing the settings has nothing left to write.
    UtilImage::saveConf();
}

void LayerConf::clickHelp(eng::Ref*, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended || !enabled_) return;
    if (NativeUtils::isSignedIn()) NativeUtils::unlockAchievement(HostConfig::GS_ID_16);
    Sound::playEffect("fx/fx_touch.mp3");
    help_->setEnable(true);
    // Rebuilding returns the help to page 0 and replaces its close button, so the listener has to
    // be attached after this call, on each opening.
    help_->showLayer();
    if (eng::Widget* close = help_->getCloseButton())
        close->addTouchEventListener([this](eng::Ref* sender, eng::TouchEventType t) { clickCloseHelp(sender, t); });
    // The help's own close button sits where this one does.
    if (close_) close_->setVisible(false);
}

// Undoes clickHelp(): the help is only disabled, not removed, and the settings' own close button
// shows again.
void LayerConf::clickCloseHelp(eng::Ref*, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended) return;
    Sound::playEffect("fx/fx_touch.mp3");
    help_->setEnable(false);
    if (close_) close_->setVisible(true);
}

void LayerConf::clickStory(eng::Ref*, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended || !enabled_) return;
    Sound::stopBGM();
    Navigator::get().toStory();
}
