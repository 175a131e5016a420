// The player's side of one quest of the chain: where it stands and what has been counted for it.
#pragma once

#include "engine/Ref.h"

#include <cstdint>

class MyQuest : public eng::Ref {
public:
    MyQuest() = default;
    MyQuest(int id, int status, int64_t progress) : id(id), status(status), progress(progress) {}
    ~MyQuest() override;

    int id = 0;  // the quest index
    int status = 0;  // a QuestStatus (core/GameIds.h)
    int64_t progress = 0;  // a counter, or the depth recorded for a depth quest
};
