// Checks the shipped content tables for everything the game's readers and screens take on trust.
#pragma once

#include "data/TableFile.h"

#include <string>
#include <vector>

namespace eng {
class FileUtils;
}

// One fault: the file, the 1-based line (0 for the file as a whole) and what is wrong.
using Problem = TableError;

// Reads every shipped table, in both languages, with the game's own readers, then checks what the
// readers and screens trust: line and field counts, digits-only 64-bit columns, probabilities and
// weights adding up to 100, the lab blocks, the six cube rows, the same structure and numbers in
// both languages, the string numbers the game shows and the printf conversions of its formats,
// the level counts the screens and achievements reach, and the quest targets and final quest.
// Appends each problem found to `problems` (which may be null) and returns true when there is
// none. It reads into tables of its own, so the tables the game has loaded stay as they are.
bool validateContent(const eng::FileUtils& files, std::vector<Problem>* problems);

// The files validateContent reads, in the order it reads them.
std::vector<std::string> contentFileNames();
