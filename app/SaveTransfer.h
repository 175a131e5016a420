// SaveTransfer: the whole save (player record, owned levels, settings, history) as one versioned text file, out and back in.
#pragma once

#include <cstdint>
#include <string>

namespace eng {
class FileUtils;
}

// The file a desktop player carries to another machine:
//
//   bedrockly save 1
//   record N          then the N lines of the player record's save text
//   owned-levels N    then the N lines of the owned-level save
//   settings N        then N lines KEY=VALUE: the 15 switches and CTIME
//   history N         then the N lines of history.dat
//   end
//
// Every section holds exactly the text the game's own store and files hold, so the game's own
// readers judge it.
class SaveTransfer {
public:
    // The file for the game as it stands (launched, records read).
    static std::string exportText();

    // Checks the whole text with the game's readers; nothing changes. False with `why` naming the
    // line and what is wrong.
    static bool check(const std::string& text, std::string* why);

    // Checks the whole text first; when it is sound, keeps the save as it stands now in `backupPath`
    // (a file of this same format, durably written), then puts the text's records, settings and
    // history in place and saves them. False with `why`: nothing changed when the check or the
    // backup failed; when saving failed half-way, the backup is there to import.
    static bool import(const std::string& text, const std::string& backupPath, std::string* why);

    // Where the save before an import is kept: "before-import-<now>.save" in the writable folder,
    // or "before-import-<now>-2.save", "-3", ... when that name is taken (two imports within one
    // second, a clock set back), so that no earlier save kept there is ever written over. Only
    // one game at a time holds a folder, so the name stays free until the import writes it.
    static std::string unusedBackupPath(const eng::FileUtils& files, int64_t now);
};
