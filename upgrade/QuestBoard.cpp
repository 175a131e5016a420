// QuestBoard: the quest chain as a board: up to five quests with their progress, and the claim of each achieved one, drawn and paid alike wherever it is shown.
#include "upgrade/QuestBoard.h"

#include "config/HostConfig.h"

#include "bridge/NativeUtils.h"
#include "core/GameIds.h"
#include "core/Navigator.h"
#include "core/Singleton.h"
#include "core/Sound.h"
#include "core/Util.h"
#include "core/UtilImage.h"
#include "data/GlobalString.h"
#include "data/QuestData.h"
#include "data/QuestType.h"
#include "player/MyInfoData.h"
#include "player/QuestRules.h"

#include "engine/Action.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/TouchGroup.h"

namespace {

// From the strip's centre: where its title and progress start, where the reward's panel on its
// right begins (less some air), and how wide the coins of a reward may be drawn in that panel.
constexpr float kTitleX = -280;
constexpr float kProgressX = -200;
constexpr float kRewardPanelX = 92;
constexpr float kRewardNumberWidth = 142;
constexpr float kSmallestText = 13;
// A point under the 20 asked for: Korean titles reach further down than Latin ones, and at 20 they
// come within a hair of the planet's icon below their start.
constexpr float kTitleSize = 19;

constexpr const char* kBoldFont = "fonts/NanumGothicExtraBold.ttf";
// Where the emblem of the board's title sits, and where a claim flies to.
const eng::Vec2 kEmblemAt{760, 521};
// The claim emblem and its backing share this x, with the strip to their right. Both are board
// coordinates, as is the emblem's place that a claim flies to.
constexpr float kClaimX = 170;
constexpr float kStripX = 533;

// The strip pictures lay their contents out from their centre.
eng::Vec2 fromCentre(const eng::Node* strip, float dx, float dy) {
    // Children count from the strip's lower left corner. In a strip 700 by 90, an offset of -280,
    // 13 becomes 70, 58.
    const eng::Size size = strip->getContentSize();
    return {size.width / 2 + dx, size.height / 2 + dy};
}

}  // namespace

// saveClaim settles whether a claim is saved before or after its message is shown; endBtnShow2
// reads it.
QuestBoard::QuestBoard(SaveClaim saveClaim)
    : strings_(Singleton<GlobalString>::instance()),
      questData_(Singleton<QuestData>::instance()),
      myInfo_(Singleton<MyInfoData>::instance()),
      saveClaim_(saveClaim) {}

void QuestBoard::showLayer() {
    // A claim still flying when the board is closed and opened again goes with the old board,
    // before anything was paid: its quest stays achieved and can be claimed anew.
    busy_ = false;
    removeChildByTag(kRootTag);
    removeChildByTag(kCloseLayerTag);
    // These point into the nodes just removed. Cleared, they let setEnable and showLayerDetail
    // tell that there is no board.
    board_ = nullptr;
    close_ = nullptr;

    auto root = eng::TouchGroup::create();
    addChild(root, kRootTag, kRootTag);

    close_ = UtilImage::createCornerClose(this, kCloseLayerTag, kCloseButtonTag);

    // Touch-enabled over the whole screen, so the mining screen underneath takes no touches.
    board_ = UtilImage::createShadeBoard(root.get(), kBoardTag, 125);
    // The new widgets know nothing of an earlier setEnable, so the remembered state is applied
    // once both exist.
    setEnable(enabled_);
    showLayerDetail();
}

// Redraws what is on the board but keeps the board itself and the close button. It runs on opening
// and again after each paid claim.
void QuestBoard::showLayerDetail() {
    if (!board_) return;
    board_->removeAllChildren();

    UtilImage::createBoardFrame(board_, strings_->getString(151),
                                {kFrameTag, kFrameTag, kSubjectTag, kSubjectTag, kSubjectTextTag, kSubjectTextTag});
    UtilImage::createUIImage(board_, "labb_emblem.png", true, kEmblemTag, kEmblemTag, true, kEmblemAt.x, kEmblemAt.y, 0, 1);
    // The number shown is four below getCurrentQuest(), so 9 appears as 5.
    UtilImage::createUILabelTTF(board_, Util::itos(myInfo_->getCurrentQuest() - 4), kBoldFont, 28, kQuestNumberTag,
                                kQuestNumberTag, 793, 518, {0, 0.5f});

    int achieved = 0;
    const auto& active = myInfo_->activeQuests().entries();
    for (int k = 0; k < kSlots && k < static_cast<int>(active.size()); ++k) {
        const int index = active[static_cast<size_t>(k)].first;
        MyQuest* mine = active[static_cast<size_t>(k)].second.get();
        const Quest* quest = questData_->getQuest(index);
        // A skipped entry leaves its place empty, because the height and the tags below come from
        // k and not from a count of drawn strips.
        if (!quest || !mine) continue;
        const int status = QuestRules::evaluate(*myInfo_, *quest, *mine);
        // Each strip stands 91 below the one before. The height is worked out from the tag, so
        // changing kStripTag would also move the strips.
        if (addStrip(k, index, status, 2266.0f - 91.0f * static_cast<float>(kStripTag + k))) ++achieved;
    }
    listDrawn(achieved);
}

bool QuestBoard::addStrip(int slot, int index, int status, float y) {
    const Quest* quest = questData_->getQuest(index);
    const MyQuest* mine = myInfo_->activeQuests().get(index);
    const int stripTag = kStripTag + slot;
    eng::ImageView* strip = nullptr;
    if (status == QuestStatus::Achieved) {
        UtilImage::createUIImage(board_, "labb_quest01.png", true, stripTag - 10, stripTag - 10, true, kClaimX, y, 0, 1);
        strip = UtilImage::createUIImage(board_, "labb_quest04.png", true, stripTag, stripTag, true, kStripX, y, 0, 1);
        const int claimTag = kClaimTag + slot;
        eng::Button* claim = UtilImage::createUIButton(board_, "labb_emblem.png", "", "", true, claimTag, claimTag, kClaimX, y, 0);
        claim->setTouchEnabled(true);
        claim->addTouchEventListener([this](eng::Ref* s, eng::TouchEventType t) { clickComplete(s, t); });
        claim->setScale(0);
        claim->runAction(eng::Sequence::create({eng::ScaleTo::create(0.33, 1.2f), eng::ScaleTo::create(0.04, 0.9f),
                                                eng::ScaleTo::create(0.04, 1.0f), eng::ScaleTo::create(0.04, 0.9f),
                                                eng::CallFunc::create([this](eng::Node* n) { endBtnShow(n); })}));
    } else if (status == QuestStatus::Active) {
        UtilImage::createUIImage(board_, "labb_quest02.png", true, stripTag - 10, stripTag - 10, true, kClaimX, y, 0, 1);
        strip = UtilImage::createUIImage(board_, "labb_quest08.png", true, stripTag, stripTag, true, kStripX, y, 0, 1);
    }
    if (!strip || !quest || !mine) return status == QuestStatus::Achieved;

    const eng::Vec2 corner = fromCentre(strip, 300, 41);
    UtilImage::createUIImage(strip, "labb_reward.png", true, kRewardBoxTag, kRewardBoxTag, true, corner.x, corner.y, {1, 1}, 0, 1);
    const eng::Vec2 title = fromCentre(strip, -280, 13);
    // The texts have the strip up to the panel on its right that shows the reward.
    UtilImage::fitTextOrCut(
        UtilImage::createUILabelTTF(strip, quest->title, kBoldFont, kTitleSize, kTitleTag, kTitleTag, title.x, title.y, {0, 0.5f}),
        kRewardPanelX - kTitleX, kSmallestText);
    const eng::Vec2 progress = fromCentre(strip, -200, -13);
    UtilImage::fitTextOrCut(UtilImage::createUILabelTTF(strip, QuestRules::progressText(*myInfo_, *quest, *mine), kBoldFont,
                                                        quest->type == QuestType::HaveCoin ? 18 : 20, kProgressTag, kProgressTag,
                                                        progress.x, progress.y, {0, 0.5f}, eng::Color3B{255, 255, 0}),
                            kRewardPanelX - kProgressX, kSmallestText);

    const int64_t id = quest->targetId;
    if (quest->type == QuestType::FactoryLevel || quest->type == QuestType::CargoLevel || quest->type == QuestType::Depth) {
        const eng::Vec2 at = fromCentre(strip, -270, -14);
        UtilImage::createUIImage(strip, Util::format("icon_planet%02d.png", id + 1), true, kPlanetIconTag, kPlanetIconTag, true,
                                 at.x, at.y, 0, 0.8f);
    }
    std::string kindIcon;
    if (quest->type == QuestType::FactoryLevel) kindIcon = "icon_factory.png";
    else if (quest->type == QuestType::CargoLevel) kindIcon = "icon_cargo.png";
    else if (quest->type == QuestType::HaveCoin) kindIcon = "game_ui_coin.png";
    else if (quest->type == QuestType::HaveResource)
        kindIcon = id < 12 ? Util::format("icon_mineral%02d.png", id + 1) : Util::format("icon_ooparts%02d.png", id - 11);
    if (!kindIcon.empty()) {
        const eng::Vec2 at = fromCentre(strip, -220, -14);
        UtilImage::createUIImage(strip, kindIcon, true, kKindIconTag, kKindIconTag, true, at.x, at.y, 0, 0.5f);
    }

    if (quest->isEnd) {
        const eng::Vec2 at = fromCentre(strip, 200, -5);
        UtilImage::createUIImage(strip, "images/last_mission.png", false, kRewardIconTag, kRewardIconTag, true, at.x, at.y, 0, 1);
    } else if (quest->rewardType == 1) {
        const eng::Vec2 at = fromCentre(strip, 250, -5);
        UtilImage::createUIImage(strip, Util::format("labb_lab_icon%02d.png", quest->reward + 1), true, kRewardIconTag,
                                 kRewardIconTag, true, at.x, at.y, 0, 0.6f);
    } else {
        const eng::Vec2 coin = fromCentre(strip, 120, -18);
        UtilImage::createUIImage(strip, "game_ui_coin.png", true, kRewardIconTag, kRewardIconTag, true, coin.x, coin.y, 0, 0.6f);
        const eng::Vec2 at = fromCentre(strip, 140, -18);
        UtilImage::writeCount(UtilImage::createAtlasInWidget(strip, "", "fonts/coin_number.png", 16, 22, kRewardNumberTag,
                                                             kRewardNumberTag, at.x, at.y, 0.8f, {0, 0.5f}),
                              quest->reward, kRewardNumberWidth, 0.8f);
    }
    return status == QuestStatus::Achieved;
}

void QuestBoard::setEnable(bool enable) {
    // Kept even when there is no board yet, so the next showLayer starts in this state.
    enabled_ = enable;
    if (board_) board_->setEnabled(enable);
    if (close_) close_->setEnabled(enable);
}

void QuestBoard::endBtnShow(eng::Node* button) {
    // The entrance ends at 0.9, so the size is set to 1 before the endless pulse between 1.0 and
    // 1.1 begins.
    button->setScale(1);
    button->runAction(eng::RepeatForever::create(
        eng::Sequence::create({eng::ScaleTo::create(0.166, 1.1f), eng::ScaleTo::create(0.166, 1.0f)})));
}

// Starts the flight only; the quest is marked as claimed in endBtnShow2, when the flight is over.
// busy_ lets one claim run at a time.
void QuestBoard::clickComplete(eng::Ref* sender, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended || busy_) return;
    auto* button = dynamic_cast<eng::Node*>(sender);
    // Checked before busy_ is set, so leaving here doesn't lock the board.
    if (!button || !board_) return;
    busy_ = true;
    if (NativeUtils::isSignedIn()) NativeUtils::incrementAchievement(HostConfig::GS_ID_17, 1);
    Sound::playEffect("fx/fx_cube0.mp3");

    // The copy flares up where the player touched, then flashes once at the emblem it flew to.
    const int copyTag = button->getTag() + kEmblemCopyOffset;
    eng::ImageView* copy =
        UtilImage::createUIImage(board_, "labb_emblem2.png", true, copyTag, copyTag, true, kClaimX, button->getPositionY(), 0, 1);
    // The copy is hidden while it moves and reappears after 0.917 s, the moment the button itself
    // reaches the emblem.
    copy->runAction(eng::Sequence::create({eng::DelayTime::create(0.084), eng::ScaleTo::create(0.333, 2.0f), eng::Hide::create(),
                                           eng::MoveTo::create(0.5, kEmblemAt), eng::Show::create(),
                                           eng::DelayTime::create(0.05), eng::Hide::create()}));

    // The pulse would fight the flip.
    button->stopAllActions();
    // Scaling x to -1 and back turns the button over like a coin. It arrives after 0.917 s, fades
    // and hides, and endBtnShow2 follows at about 1.38 s.
    button->runAction(eng::Sequence::create(
        {eng::DelayTime::create(0.416), eng::ScaleTo::create(0.084, -1.0f, 1.0f), eng::ScaleTo::create(0.084, 1.0f, 1.0f),
         eng::MoveTo::create(0.3334, kEmblemAt), eng::FadeTo::create(0.066668, 120), eng::Hide::create(),
         eng::DelayTime::create(0.4), eng::CallFunc::create([this](eng::Node* n) { endBtnShow2(n); })}));
    myInfo_->saveMyInfo();
}

void QuestBoard::endBtnShow2(eng::Node* button) {
    const int position = button->getTag() - kClaimTag;
    const auto& active = myInfo_->activeQuests().entries();
    const Quest* quest = position >= 0 && position < static_cast<int>(active.size())
                             ? questData_->getQuest(active[static_cast<size_t>(position)].first)
                             : nullptr;
    if (!quest) {
        busy_ = false;
        return;
    }
    if (quest->isEnd) {
        // Nothing is granted: the chain ends here, and the board stays busy until the scene goes.
        Sound::stopBGM();
        Navigator::get().toEnding();
        return;
    }
    const QuestRules::Claim claim = QuestRules::claim(*myInfo_, *questData_, active[static_cast<size_t>(position)].first);
    refreshCoin();
    if (saveClaim_ == SaveClaim::BeforeMessage) myInfo_->saveMyInfo();
    Sound::playEffect("fx/fx_cube1.mp3");
    showMessage(claim.message);
    if (saveClaim_ == SaveClaim::AfterMessage) myInfo_->saveMyInfo();
    showLayerDetail();
    busy_ = false;
}
