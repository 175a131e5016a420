// Checks every file of a content folder that the game reads, each with the reader the game uses on it.
#pragma once

#include "data/ContentValidator.h"

#include <string>
#include <vector>

// The tables (validateContent), then what a new player starts from (my.dat, lv_hold.dat,
// history.dat), then every animation file, sprite sheet and picture under `dir`, looked up the
// way the game looks them up (the folder, then its anim/ folder), then every sound (ShippedSounds.h). Appends each problem to
// `problems` and the name of each file checked, relative to `dir`, to `checked` (either may be
// null); true when there is no problem. It works on a director of its own and puts the game's
// level tables back as they were, so a running game or test is left as it is.
bool validateShippedFiles(const std::string& dir, std::vector<Problem>* problems, std::vector<std::string>* checked);
