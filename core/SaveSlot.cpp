// One stored record of the player's (its key, backup, first-run flag, starting file and outside copy) read and saved one way.
#include "core/SaveSlot.h"

#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "engine/SlotFile.h"

#include <utility>
#include <vector>

namespace {

eng::SettingsStore& store() { return eng::Director::get().getSettings(); }

}  // namespace

SaveSlot::SaveSlot(SaveSlotSpec spec, Check check) : spec_(std::move(spec)), check_(std::move(check)) {}

SaveSlot::~SaveSlot() = default;

eng::SlotFile* SaveSlot::copy() {
    // Where the writable folder is now: tests and tools may point the director at another.
    const std::string path = eng::Director::get().getFileUtils().writableFile(spec_.copyFile);
    if (path.empty()) return nullptr;
    if (!copy_ || copy_->path() != path) copy_ = std::make_unique<eng::SlotFile>(path);
    return copy_.get();
}

std::string SaveSlot::keepAside(const std::string& key, const std::string& text) const {
    if (text.empty()) return "";
    eng::SettingsStore& settings = store();
    const std::string stamp =
        key + "_BAD_" + std::to_string(static_cast<long long>(eng::Director::get().getClock().wallSeconds()));
    // Two bad texts in the same second must not replace each other.
    std::string kept = stamp;
    for (int n = 1; !settings.getStringForKey(kept, "").empty(); ++n) kept = stamp + "_" + std::to_string(n);
    return settings.setStringForKey(kept, text) ? kept : "";
}

void SaveSlot::refreshCopy(const std::string& text) {
    if (copyKnown_ && copyText_ == text) return;
    eng::SlotFile* file = copy();
    if (file && file->write(text)) {
        copyText_ = text;
        copyKnown_ = true;
        copyFailureLogged_ = false;
        return;
    }
    if (!copyFailureLogged_) {
        eng::logLine("%s: the copy %s could not be written; the settings store still holds the save",
                     spec_.saveLog.c_str(), spec_.copyFile.c_str());
        copyFailureLogged_ = true;
    }
}

bool SaveSlot::read(std::string& text, std::string* error) {
    eng::SettingsStore& settings = store();
    eng::FileUtils& files = eng::Director::get().getFileUtils();
    const bool started = spec_.flag != nullptr && *spec_.flag == 1;
    if (started) eng::traceLine("%s", spec_.readLog.c_str());

    // What went wrong, in the order it was found; empty for a launch with nothing to say.
    std::string report;
    auto note = [&report](const std::string& part) { report += report.empty() ? part : "; " + part; };
    std::string why;
    std::string winner;
    Source from = Source::None;
    auto take = [&](Source source, const std::string& candidate) {
        if (from != Source::None || !check_(candidate, why)) return false;
        winner = candidate;
        from = source;
        return true;
    };

    // The stored text first. Then the outside copy: every save that landed wrote it too, so it is
    // the newest text there is unless its own write failed; the backup is one save older.
    const std::string stored = settings.getStringForKey(spec_.key, "");
    if (take(Source::Stored, stored)) {
        if (!started) note("\"" + spec_.flagKey + "\" was missing, but " + spec_.key + " reads back whole: kept it");
    } else {
        if (!stored.empty() || started) note(spec_.key + ": " + why);
        if (!stored.empty()) {
            const std::string kept = keepAside(spec_.key, stored);
            note(kept.empty() ? "the text could not be kept" : "the text is kept as " + kept);
        }
    }

    std::string copyText;
    std::string copyWhy;
    eng::SlotFile* copyFile = copy();
    // What a rewrite cut short by a kill left beside the copy.
    if (copyFile) eng::FileUtils::removeStaleTemporaries(copyFile->path());
    const bool copyRead = copyFile && copyFile->read(copyText, &copyWhy);
    // A copy that is not there is known to hold nothing.
    copyKnown_ = copyRead || copyWhy == "it does not exist";
    copyText_ = copyText;
    if (copyFile && !copyRead && !copyKnown_ && from == Source::None) {
        note("the copy " + spec_.copyFile + " is unusable (" + copyWhy + ")");
    } else if (copyRead && !take(Source::Copy, copyText) && from == Source::None) {
        note("the copy " + spec_.copyFile + " is unusable (" + why + ")");
    }

    const std::string backup = from == Source::None ? settings.getStringForKey(spec_.backupKey, "") : "";
    if (!take(Source::Backup, backup) && from == Source::None && (!report.empty() || started || !backup.empty())) {
        if (backup.empty()) {
            note("there is no backup");
        } else {
            const std::string kept = keepAside(spec_.backupKey, backup);
            note("the backup is unusable (" + why + ")" + (kept.empty() ? "" : ", kept as " + kept));
        }
    }

    if (from == Source::None) {
        const std::string path = files.fullPathPreferringWritable(spec_.startingFile);
        std::string start;
        std::string readWhy;
        if (path.empty()) {
            why = spec_.startingFile + " is missing";
        } else if (!eng::FileUtils::readFile(path, start, &readWhy)) {
            why = path + " cannot be read: " + readWhy;
        } else if (!take(Source::StartingFile, start)) {
            why = path + " is not a whole save: " + why;
        }
        if (from == Source::None) {
            note(why + "; nothing to go on from: the record is left as it was");
            const std::string message = spec_.readLog + " failed: " + report;
            eng::logLine("%s", message.c_str());
            if (error) *error = message;
            return false;
        }
    }

    switch (from) {
    case Source::Backup: note("going on from the backup " + spec_.backupKey); break;
    case Source::Copy:
        if (report.empty()) note(spec_.key + " is not in the store");
        note("going on from the copy " + spec_.copyFile);
        break;
    case Source::StartingFile:
        // A first run says nothing; a run that had a record and lost it says where it went.
        if (!report.empty()) note("going on from the starting file " + spec_.startingFile);
        break;
    default: break;
    }

    // Written back at once, so the next launch does not depend on a save happening first; the
    // flag follows only a text that is in the store.
    const bool textStored = from == Source::Stored || settings.setStringForKey(spec_.key, winner);
    if (!textStored) note("it could not be written back to " + spec_.key + "; the next save tries again");
    if (spec_.flag) *spec_.flag = 1;
    flagStored_ = started || (textStored && settings.setIntegerForKey(spec_.flagKey, 1));

    if (!report.empty()) {
        const std::string line = spec_.readLog + (from == Source::Stored ? ": " : " failed: ") + report;
        eng::logLine("%s", line.c_str());
    }
    text = winner;
    lastGood_ = winner;
    source_ = from;
    read_ = true;
    // A player from before the copy existed gets one now, not at the first save.
    refreshCopy(winner);
    return true;
}

bool SaveSlot::save(const std::string& text) {
    if (!read_) {
        eng::logLine("%s refused: the save was never read, so the stored one is kept", spec_.saveLog.c_str());
        return false;
    }
    std::string why;
    // Storing a text the reader would refuse would bring the backup back at the next launch.
    if (!check_(text, why)) {
        eng::logLine("%s refused: the record would not read back (%s); the stored save is kept", spec_.saveLog.c_str(),
                     why.c_str());
        return false;
    }
    eng::SettingsStore& settings = store();
    std::vector<std::pair<std::string, std::string>> values;
    if (!lastGood_.empty()) values.emplace_back(spec_.backupKey, lastGood_);
    values.emplace_back(spec_.key, text);
    // The record and its backup go together or not at all, in one durable commit: a save either
    // lands whole, with the text it replaced as the backup, or changes nothing.
    if (!settings.setStrings(values)) {
        eng::logLine("%s failed: the settings store did not keep %s; the game goes on from memory and the next save "
                     "tries again",
                     spec_.saveLog.c_str(), spec_.key.c_str());
        return false;
    }
    lastGood_ = text;
    if (!flagStored_) {
        if (spec_.flag) *spec_.flag = 1;
        flagStored_ = settings.setIntegerForKey(spec_.flagKey, 1);
    }
    refreshCopy(text);
    eng::traceLine("%s", spec_.saveLog.c_str());
    return true;
}
