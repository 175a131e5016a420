// Any sequence of host answers (purchase and video, any type, status and message) through the entry a host uses, heard by the map and a purchase dialog: no crash, stars never fall and stay savable.
#include "LaunchedGame.h"
#include "bridge/HostAnswers.h"
#include "center/buyPop.h"
#include "core/Amount.h"
#include "core/Singleton.h"
#include "player/MyInfoData.h"
#include "scenes/SceneMap.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Launched once, as the game launches, with the map on show and the host's answers let in.
struct World : LaunchedGame {
    World() : LaunchedGame("host-answers") {
        director.runWithScene(SceneMap::scene());
        director.stepFrame();
        HostAnswers::open();
    }
};

// Reads the input as answers: a kind byte, type and status as 4 bytes each, a length byte, the
// message. Short fields read as zeros, so every input is some sequence.
class Answers {
public:
    Answers(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool done() const { return at_ >= size_; }
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    int32_t int32() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value = value << 8 | byte();
        int32_t out;
        std::memcpy(&out, &value, sizeof out);
        return out;
    }
    std::string text(size_t length) {
        const size_t take = length < size_ - at_ ? length : size_ - at_;
        std::string out(reinterpret_cast<const char*>(data_ + at_), take);
        at_ += take;
        return out;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = new World();
    eng::Director& director = world->director;
    MyInfoData& record = *Singleton<MyInfoData>::instance();
    // A dialog waiting for its store, over a fresh map, as a player leaves it to buy.
    director.replaceScene(SceneMap::scene());
    director.stepFrame();
    auto dialog = buyPop::create(static_cast<int>(size % buyPop::kPacks));
    if (!dialog) std::abort();
    director.getRunningScene()->addChild(dialog, 1000, 1000);
    dialog->clickBuy(nullptr);

    Answers answers(data, size);
    const int64_t before = record.info.star;
    for (int count = 0; !answers.done() && count < 64; ++count) {
        const auto kind = answers.byte() % 2 == 0 ? HostAnswers::Kind::Payment : HostAnswers::Kind::Video;
        const int32_t type = answers.int32();
        const int32_t status = answers.int32();
        // Lengths past a byte's reach: a host may send a whole page of text.
        const uint8_t code = answers.byte();
        const size_t length = code < 250 ? code : static_cast<size_t>(code - 249) * 4096;
        HostAnswers::receive(kind, type, status, answers.text(length));
        // A reward is paid a moment after its answer; each frame begins with the answers, as the
        // host's frame loop begins.
        for (int frame = 0; frame < 8; ++frame) {
            HostAnswers::deliverPending();
            director.stepFrame();
        }
        const int64_t stars = record.info.star;
        if (stars < before || stars > Amount::kMax) std::abort();
    }
    if (!MyInfoData::checkSaveText(record.saveText())) std::abort();
    director.replaceScene(eng::Scene::create());
    director.stepFrame();
    return 0;
}
