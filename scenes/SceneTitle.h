// SceneTitle: the first screen; fetches the notice while its logo plays, then loads the game behind a progress ring.
#pragma once

#include "engine/Armature.h"
#include "engine/Event.h"
#include "engine/Scene.h"

#include <string>
#include <vector>

namespace eng {
class ProgressTimer;
class Sprite;
}  // namespace eng

class httpData;

class SceneTitle final : public eng::Layer {
public:
    // Null when the screen could not be set up.
    static eng::RefPtr<SceneTitle> create();
    // An engine scene holding one SceneTitle (empty when it could not be made).
    static eng::RefPtr<eng::Scene> scene();

    const char* kind() const override { return "SceneTitle"; }
    ~SceneTitle() override;

    // Where the notice page is; empty sends no request and takes the notice as done at once.
    // Configuration: the runner's --notice sets it.
    static std::string noticeAddress;
    static constexpr const char* kNoticeNotification = "HTTPOK_NOTIFY";

    enum class LoadKind { Sheet = 0, Animation = 1 };
    struct LoadEntry {
        const char* name;
        LoadKind kind;
    };
    // Everything the other screens take as loaded, in loading order.
    static const std::vector<LoadEntry>& loadList();

    static constexpr int kTitleTag = 0;
    static constexpr int kWaitTag = 899;
    static constexpr int kRingTag = 900;
    // Only one frame in this many does any loading, so the ring is seen to move.
    static constexpr int kFramesPerEntry = 6;

    bool isTitleReady() const { return titleReady_; }
    bool isNoticeDone() const { return noticeDone_; }
    bool isLoading() const { return loading_; }
    int loadIndex() const { return loadIndex_; }
    eng::ProgressTimer* getRing() const { return ring_; }

    // Observer of kNoticeNotification; `object` is the htpDATA of the request.
    void receiveHttpData(eng::Ref* object);

private:
    SceneTitle() = default;
    bool init();

    void update(float dt) override;
    void animationEvent(eng::Armature* armature, eng::MovementEventType type, const std::string& movement);
    void animationEvent2(eng::Armature* armature, eng::MovementEventType type, const std::string& movement);
    bool onTouchBegan(eng::Touch* touch);
    void onTouchEnded(eng::Touch* touch);
    void loadEntry(const LoadEntry& entry);

    bool titleReady_ = false;
    bool noticeDone_ = false;
    bool loading_ = false;
    bool left_ = false;
    int loadIndex_ = 0;
    int frameCount_ = 0;
    eng::ProgressTimer* ring_ = nullptr;
    eng::Sprite* wait_ = nullptr;
    eng::RefPtr<httpData> http_;
};
