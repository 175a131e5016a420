// Drops the player's records in memory, so that the next use reads them from the store again.
#pragma once

void resetRecords();
