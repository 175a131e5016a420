// The sprite sheets the game's pictures come in, loaded together before any screen that shows them.
#pragma once

#include <string>
#include <vector>

class ArtSheets {
public:
    // Base names, each NAME.plist with its picture NAME.png (tools/art writes them).
    static const std::vector<std::string>& names();
    // Loads every sheet through the widget factory; false (each failure logged by the engine)
    // when one could not be read, though the others are loaded.
    static bool loadAll();
    // Registers every animation file (*.ExportJson) of `folder`: the title's load list does it
    // for its own files, and a run that opens another screen first has to do it instead.
    static void registerAnimations(const std::string& folder);
};
