// The player's records saved together: one store commit and one write of the outside copy for all of them, each text stamped with its save's sequence.
#include "core/SaveSet.h"

#include "core/SaveSlot.h"
#include "core/Singleton.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "engine/SlotFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

bool sameEntries(const SaveCopy::Entries& a, const SaveCopy::Entries& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.first == y.first && x.second.text == y.second.text && x.second.stamped == y.second.stamped &&
               x.second.stamp.sequence == y.second.stamp.sequence && x.second.stamp.sum == y.second.stamp.sum;
    });
}

}  // namespace

SaveSlotSet& SaveSlotSet::shared() { return *Singleton<SaveSet>::instance(); }

SaveSlotSet* SaveSlotSet::sharedIfMade() {
    return Singleton<SaveSet>::hasInstance() ? Singleton<SaveSet>::instance() : nullptr;
}

SaveSet::SaveSet() = default;
SaveSet::~SaveSet() = default;

void SaveSet::join(SaveSlot& slot) {
    if (std::find(members_.begin(), members_.end(), &slot) != members_.end()) return;
    // One slot per record: a second one for the same key (a table read into a copy of its own)
    // takes the first one's place, so a commit never holds a record twice.
    members_.erase(std::remove_if(members_.begin(), members_.end(),
                                  [&slot](const SaveSlot* member) { return member->spec_.key == slot.spec_.key; }),
                   members_.end());
    members_.push_back(&slot);
}

void SaveSet::leave(SaveSlot& slot) { members_.erase(std::remove(members_.begin(), members_.end(), &slot), members_.end()); }

void SaveSet::sawSequence(uint64_t sequence) { highest_ = std::max(highest_, sequence); }

eng::SlotFile* SaveSet::copyFile() {
    // Where the writable folder is now: tests and tools may point the director at another.
    const std::string path = eng::Director::get().getFileUtils().writableFile(kCopyFile);
    if (path.empty()) return nullptr;
    if (!copy_ || copy_->path() != path) {
        copy_ = std::make_unique<eng::SlotFile>(path);
        copyKnown_ = false;
        copyHolds_.clear();
    }
    return copy_.get();
}

std::vector<SaveCopy::Entries> SaveSet::readCopy(std::string* why) {
    std::vector<SaveCopy::Entries> found;
    eng::SlotFile* file = copyFile();
    if (!file) {
        if (why) *why = "there is no writable folder";
        return found;
    }
    // What a rewrite cut short by a kill left beside the copy.
    eng::FileUtils::removeStaleTemporaries(file->path());
    std::vector<eng::SlotFile::Slot> slots;
    std::string readWhy;
    copyHolds_.clear();
    if (!file->readSlots(slots, &readWhy)) {
        // A copy that is not there is known to hold nothing.
        copyKnown_ = readWhy == "it does not exist";
        if (why) *why = readWhy;
        return found;
    }
    for (const eng::SlotFile::Slot& slot : slots) found.push_back(SaveCopy::parse(slot.text, kCopyAlone));
    copyHolds_ = found.front();
    copyKnown_ = true;
    return found;
}

bool SaveSet::save(SaveSlot& asking, const std::string& text) {
    join(asking);
    const SaveSlotSpec& plan = asking.spec_;
    if (!asking.read_) {
        eng::logLine("%s refused: the save was never read, so the stored one is kept", plan.saveLog.c_str());
        return false;
    }
    std::string why;
    // Storing a text the reader would refuse would bring the backup back at the next launch.
    if (!asking.check_(text, why)) {
        eng::logLine("%s refused: the record would not read back (%s); the stored save is kept", plan.saveLog.c_str(),
                     why.c_str());
        return false;
    }

    const uint64_t sequence = highest_ + 1;
    struct Change {
        SaveSlot* slot;
        std::string text;
    };
    std::vector<Change> changes;
    std::vector<std::pair<std::string, std::string>> values;
    for (SaveSlot* member : members_) {
        if (!member->read_) continue;
        std::string current = member == &asking ? text : member->spec_.currentText ? member->spec_.currentText() : "";
        if (current.empty() || (current == member->lastGood_ && member->stored_)) continue;
        // Another record that would not read back is left to its own save, which says why.
        if (member != &asking && !member->check_(current, why)) continue;
        const SaveSlotSpec& s = member->spec_;
        // The record and its backup go together or not at all: a save either lands whole, with
        // the text it replaced as the backup, or changes nothing.
        if (!member->lastGood_.empty() && current != member->lastGood_) {
            values.emplace_back(s.backupKey, member->lastGood_);
            values.emplace_back(s.backupKey + SaveSlot::kStampSuffix, member->lastStamp_.toString());
        }
        values.emplace_back(s.key, current);
        values.emplace_back(s.key + SaveSlot::kStampSuffix, SaveStamp::of(s.key, sequence, current).toString());
        changes.push_back({member, std::move(current)});
    }

    if (!values.empty() && !eng::Director::get().getSettings().setStrings(values)) {
        eng::logLine("%s failed: the settings store did not keep %s; the game goes on from memory and the next save "
                     "tries again",
                     plan.saveLog.c_str(), plan.key.c_str());
        return false;
    }
    if (!values.empty()) highest_ = sequence;
    for (Change& change : changes) {
        SaveSlot& member = *change.slot;
        member.lastStamp_ = SaveStamp::of(member.spec_.key, sequence, change.text);
        member.lastGood_ = std::move(change.text);
        member.stored_ = true;
        member.storeFlag();
        if (&member != &asking) eng::traceLine("%s", member.spec_.saveLog.c_str());
    }
    refreshCopy();
    eng::traceLine("%s", plan.saveLog.c_str());
    return true;
}

void SaveSet::refreshCopy() {
    SaveCopy::Entries wanted = copyHolds_;
    for (const SaveSlot* member : members_) {
        if (member->read_ && !member->lastGood_.empty())
            wanted[member->spec_.key] = SaveCopy::Entry{member->lastGood_, member->lastStamp_, true};
    }
    if (copyKnown_ && sameEntries(wanted, copyHolds_)) return;
    writeCopy(wanted);
}

void SaveSet::writeCopy(const SaveCopy::Entries& entries) {
    eng::SlotFile* file = copyFile();
    if (file && watch_) watch_(false, entries);
    if (file && file->write(SaveCopy::format(entries))) {
        copyHolds_ = entries;
        copyKnown_ = true;
        copyFailureLogged_ = false;
        if (watch_) watch_(true, entries);
        removeOldCopies(entries);
        return;
    }
    // The copy still holds what it held (a slot write never touches the newest slot): the next
    // save tries again.
    if (!copyFailureLogged_) {
        eng::logLine("saves: the copy %s could not be written; the settings store still holds the save", kCopyFile);
        copyFailureLogged_ = true;
    }
}

void SaveSet::removeOldCopies(const SaveCopy::Entries& entries) {
    for (SaveSlot* member : members_) {
        if (member->oldCopyGone_ || !member->read_ || member->spec_.oldCopyFile.empty() ||
            entries.count(member->spec_.key) == 0)
            continue;
        const std::string path = eng::Director::get().getFileUtils().writableFile(member->spec_.oldCopyFile);
        struct stat info {};
        // The name itself goes, whatever it is: a link is removed, never what it points at.
        if (::lstat(path.c_str(), &info) != 0 || ::unlink(path.c_str()) == 0) {
            member->oldCopyGone_ = true;
            continue;
        }
        eng::logLine("saves: cannot remove the old copy %s: %s; it is only read when nothing newer is whole",
                     path.c_str(), std::strerror(errno));
        member->oldCopyGone_ = true;
    }
}
