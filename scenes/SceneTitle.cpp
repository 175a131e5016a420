// SceneTitle: the first screen; fetches the notice while its logo plays, then loads the game behind a progress ring.
#include "scenes/SceneTitle.h"

#include "core/Singleton.h"
#include "core/Sound.h"
#include "core/Static.h"
#include "core/UtilImage.h"
#include "player/MyInfoData.h"
#include "core/ChangeScene.h"
#include "core/Navigator.h"
#include "widgets/LayerExit.h"
#include "scenes/NoticeDocument.h"
#include "scenes/htpDATA.h"
#include "scenes/httpData.h"

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"

#include <algorithm>

// Runs the first screen as a small state machine driven by flags. Setup plays the logo and
// requests the notice, and two independent events then open the gate: the logo finishing a loop of
// its second animation, and the notice being dealt with in some way. The next touch that ends
// either goes straight to the map, when the game is already loaded, or starts loading. The frame
// update then works through the load list, one entry per interval, and finally leaves for the
// story or the map.
std::string SceneTitle::noticeAddress;

// The list is built on the first call and shared afterwards. Its length sets both the ring's scale
// and the loading time: 18 entries at one per six updates take 108 updates.
const std::vector<SceneTitle::LoadEntry>& SceneTitle::loadList() {
    static const std::vector<LoadEntry> list{
        {"game_ui", LoadKind::Sheet},
        {"layer0", LoadKind::Sheet},
        {"event", LoadKind::Sheet},
        {"lab", LoadKind::Sheet},
        {"cargo2.ExportJson", LoadKind::Animation},
        {"factory2.ExportJson", LoadKind::Animation},
        {"drill_build2.ExportJson", LoadKind::Animation},
        {"worker2.ExportJson", LoadKind::Animation},
        {"coin.ExportJson", LoadKind::Animation},
        {"drill_drill2.ExportJson", LoadKind::Animation},
        {"drill_engine.ExportJson", LoadKind::Animation},
        {"drill_power.ExportJson", LoadKind::Animation},
        {"cannon.ExportJson", LoadKind::Animation},
        {"cube.ExportJson", LoadKind::Animation},
        {"hero.ExportJson", LoadKind::Animation},
        {"mainmap.ExportJson", LoadKind::Animation},
        {"ui2.ExportJson", LoadKind::Animation},
        {"op2.ExportJson", LoadKind::Animation},
    };
    return list;
}

eng::RefPtr<SceneTitle> SceneTitle::create() {
    eng::RefPtr<SceneTitle> layer(new SceneTitle());
    if (!layer->init()) return nullptr;
    return layer;
}

eng::RefPtr<eng::Scene> SceneTitle::scene() { return sceneHolding<SceneTitle>(); }

// The observer holds a bare pointer to this layer, so it has to go before the layer does. The
// director is asked for through current() and checked, because it may no longer exist at shutdown.
SceneTitle::~SceneTitle() {
    if (eng::Director* director = eng::Director::current())
        director->getNotificationCenter().removeObserver(this, kNoticeNotification);
}

bool SceneTitle::init() {
    eng::Director& director = eng::Director::get();
    // Registered before the request goes out at the end of setup, so that no reply can arrive
    // unheard.
    director.getNotificationCenter().addObserver(this, kNoticeNotification, [this](eng::Ref* o) { receiveHttpData(o); });
    http_ = httpData::create(kNoticeNotification);

    UtilImage::loadConf();
    UtilImage::loadFirst();

    director.getArmatureDataManager().addArmatureFileInfo("title2.ExportJson");
    auto title = eng::Armature::create("title2");
    title->getAnimation()->play("ani_00");
    title->setPosition(480, 320);
    title->getAnimation()->setMovementEventCallFunc(
        [this](eng::Armature* a, eng::MovementEventType t, const std::string& m) { animationEvent(a, t, m); });
    addChild(title, 0, kTitleTag);
    Sound::playBGM("bgm/bgm_title.mp3", true);

    auto ring = eng::ProgressTimer::create(eng::Sprite::create("wait_shadow.png"));
    ring->setType(eng::ProgressTimer::Type::Radial);
    ring->setPercentage(0);
    ring->setPosition(480, 320);
    ring->setVisible(false);
    // A plain pointer is enough here: the layer keeps the ring as its child.
    ring_ = ring.get();
    addChild(ring, 1000, kRingTag);
    wait_ = UtilImage::createImage(this, "wait.png", kWaitTag, 999, 480, 320, 1, false);

    scheduleUpdate();
    eng::EventDispatcher& events = director.getEventDispatcher();
    auto touches = eng::EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [this](eng::Touch* t) { return onTouchBegan(t); };
    touches->onTouchEnded = [this](eng::Touch* t) { onTouchEnded(t); };
    events.addEventListenerWithSceneGraphPriority(touches.get(), this);
    // Nothing of the player's changes on this screen, so quitting saves nothing.
    LayerExit::attach(this, LayerExit::Saves::Nothing);

    // A build without a notice page must not keep the player waiting for one.
    if (noticeAddress.empty()) noticeDone_ = true;
    else http_->sendData(noticeAddress, 1);
    return true;
}

// The intro animation hands over to the second one, and the callback is replaced so that later
// events reach animationEvent2 instead.
void SceneTitle::animationEvent(eng::Armature* armature, eng::MovementEventType type, const std::string&) {
    if (type != eng::MovementEventType::Complete) return;
    armature->getAnimation()->play("ani_02");
    armature->setPosition(480, 320);
    armature->getAnimation()->setMovementEventCallFunc(
        [this](eng::Armature* a, eng::MovementEventType t, const std::string& m) { animationEvent2(a, t, m); });
}

void SceneTitle::animationEvent2(eng::Armature*, eng::MovementEventType type, const std::string&) {
    if (type == eng::MovementEventType::LoopComplete) titleReady_ = true;
}

// Each path through here ends with noticeDone_ set, failure and unreadable text included;
// otherwise onTouchEnded would refuse touches for good.
void SceneTitle::receiveHttpData(eng::Ref* object) {
    const auto* result = dynamic_cast<const htpDATA*>(object);
    if (!result || result->kind == htpDATA::kFailed) {
        noticeDone_ = true;
        eng::logLine("ERROR HTTPD");
        return;
    }
    // The reported size is clamped to what the buffer holds: a negative size gives 0, and a size
    // of 500 over 200 bytes gives 200.
    const size_t size = std::min(result->data.size(), static_cast<size_t>(std::max(result->size, 0)));
    std::string text(result->data.data(), size);
    // Cuts away whatever surrounds the braces, so "<p>{a}</p>" becomes "{a}" once the tail is
    // trimmed below. Without an opening brace the text becomes empty.
    if (result->kind == 1) {
        const size_t open = text.find('{');
        text = open == std::string::npos ? std::string() : text.substr(open);
    }
    const size_t close = text.rfind('}');
    if (close != std::string::npos) text.erase(close + 1);
    // The page's text is data, never a format.
    eng::traceLine("TMPDATA00::%s", text.c_str());
    if (result->kind == 1) {
        NoticeDocument notice;
        if (notice.parse(text)) notice.apply(Singleton<Static>::instance()->isEnglish);
    }
    noticeDone_ = true;
}

// Returning true claims the touch; with false the listener would not be told of its end, and
// onTouchEnded does the work.
bool SceneTitle::onTouchBegan(eng::Touch*) {
    eng::traceLine("click began");
    return true;
}

void SceneTitle::onTouchEnded(eng::Touch*) {
    if (!noticeDone_ || !titleReady_ || left_) return;
    MyInfoData* myInfo = Singleton<MyInfoData>::instance();
    // Loading is done once per run of the loaded flag, so a later visit to the title skips both
    // the ring and the story check.
    if (myInfo->info.loaded) {
        left_ = true;
        Sound::stopBGM();
        Navigator::get().toMap();
        return;
    }
    // A second touch during loading must not reset loadIndex_ and start the list again.
    if (loading_) return;
    if (auto* title = dynamic_cast<eng::Armature*>(getChildByTag(kTitleTag))) title->getAnimation()->stop();
    loadIndex_ = 0;
    frameCount_ = 0;
    loading_ = true;
    wait_->setVisible(true);
    ring_->setVisible(true);
    ring_->setPercentage(0);
}

void SceneTitle::update(float) {
    const std::vector<LoadEntry>& list = loadList();
    // Drawn on each frame from the entries already loaded: 9 of 18 shows 50 percent.
    if (ring_->isVisible())
        ring_->setPercentage(static_cast<float>(loadIndex_) * 100.0f / static_cast<float>(list.size()));
    // The touch that starts loading also zeroes this counter, so the first entry loads on the
    // sixth update after it, giving the ring time to appear.
    if (++frameCount_ < kFramesPerEntry) return;
    frameCount_ = 0;
    if (!loading_) return;
    if (loadIndex_ < static_cast<int>(list.size())) {
        loadEntry(list[static_cast<size_t>(loadIndex_)]);
        ++loadIndex_;
        return;
    }
    // Reached one interval after the last entry, so the full ring is seen before the screen
    // changes. Clearing loading_ stops this branch from running again, and left_ makes
    // onTouchEnded ignore further touches.
    loading_ = false;
    left_ = true;
    Singleton<MyInfoData>::instance()->info.loaded = true;
    Sound::stopBGM();
    // The story screen sets gINI to 0 and saves it as it starts, so the story is not chosen again
    // afterwards.
    if (gINI == 1) Navigator::get().toStory();
    else Navigator::get().toMap();
}

// Sheets are listed by bare name and animations with their file extension, since each kind goes to
// a different loader.
void SceneTitle::loadEntry(const LoadEntry& entry) {
    // A missing file is logged by the engine; the screens that need it show placeholders.
    if (entry.kind == LoadKind::Sheet) UtilImage::loadImageByPlist(entry.name);
    else eng::Director::get().getArmatureDataManager().addArmatureFileInfo(entry.name);
}

