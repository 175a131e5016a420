// The player record as one JSON object, for the runner's state dump and for tools and tests.
#pragma once

#include <string>

// Keys as in the record: star, coin, drillLevel, engineLevel, powerLevel, planet, factoryLevels and
// cargoLevels (by planet), planets [{meter, resources [{qt, locked}]}], labs by id [{state, level,
// count, timer1, timer2, ampState}], currentQuest, quests [{status, progress}], and activeQuests
// (quest indices in board order). Floats carry enough digits to read back as the same float.
std::string dumpStateJson();
