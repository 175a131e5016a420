// A small but complete and consistent set of content tables, written into a folder for a test.
#pragma once

#include <string>

// Every file the validator reads, in both languages, with the level counts, string numbers and
// formats the game needs and nothing more. Tests break one line of it at a time.
void writeContentFixture(const std::string& dir);

// Level counts of the fixture: drill, power, engine, factory 1-5, cargo 1-5.
extern const int kFixtureLevels[13];
// Quests in the fixture's quest tables.
extern const int kFixtureQuestCount;
