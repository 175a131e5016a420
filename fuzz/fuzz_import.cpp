// Any file given to --import is judged whole by the game's readers, and what they accept the game can play on: every planet, every claim, the reward wait, and saves and exports that read back.
#include "LaunchedGame.h"
#include "app/SaveTransfer.h"
#include "core/GameIds.h"
#include "core/Singleton.h"
#include "core/UtilImage.h"
#include "data/QuestData.h"
#include "data/ResourceData.h"
#include "player/MyInfoData.h"
#include "player/QuestRules.h"
#include "scenes/SceneMap.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Each input is imported over what the one before it left.
struct World : LaunchedGame {
    World() : LaunchedGame("import") {}
};

bool savable(const MyInfoData& record) { return MyInfoData::checkSaveText(record.saveText()); }

// The first quest on the board that is met as the board judges it, claimed; false when none is.
bool claimOne(MyInfoData& record) {
    const QuestData& table = *Singleton<QuestData>::instance();
    for (const auto& [index, mine] : record.activeQuests().entries()) {
        const Quest* quest = table.getQuest(index);
        if (!quest || QuestRules::evaluate(record, *quest, *mine) != QuestStatus::Achieved) continue;
        QuestRules::claim(record, table, index);
        return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = new World();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string why;
    const bool sound = SaveTransfer::check(text, &why);
    if (!sound) {
        // A refusal always says where and why.
        if (why.empty()) std::abort();
        return 0;
    }
    // The store is in memory and the folder too: nothing but a reader can refuse it now.
    if (!SaveTransfer::import(text, world->folder.file("before.save"), &why)) std::abort();
    MyInfoData& record = *Singleton<MyInfoData>::instance();
    if (!savable(record)) std::abort();
    if (!SaveTransfer::check(SaveTransfer::exportText(), &why)) std::abort();

    // The map flies to any planet the table has, and the save must take each.
    const int planet = record.info.planet;
    for (int p = 0; p < Singleton<ResourceData>::instance()->planetCount; ++p) {
        record.info.planet = p;
        if (!savable(record)) std::abort();
    }
    record.info.planet = planet;
    // Any moment of the clock: the wait for the free stars is answered without an overflow.
    for (const int64_t now : {INT64_C(0), INT64_C(1700000000), UtilImage::kRewardClockLimit, -UtilImage::kRewardClockLimit}) {
        (void)SceneMap::isRewardWaitOver(now);
    }
    // Every quest the board would let the player claim, claimed, and then those they
    // bring on: each pays and moves the chain on, and the record stays one the save takes.
    for (int claims = 0; claims < 64 && claimOne(record); ++claims) {
        if (!savable(record)) std::abort();
    }
    if (!record.saveMyInfo()) std::abort();
    return 0;
}
