// One stored record of the player's (its key, backup, stamps, first-run flag, starting file and copies) read one way, and saved with the others of its set.
#include "core/SaveSlot.h"

#include "core/SaveSet.h"
#include "core/Singleton.h"

#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "engine/SlotFile.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

eng::SettingsStore& store() { return eng::Director::get().getSettings(); }

// One text of the record, wherever it was found, with what its stamp says of it.
struct Candidate {
    SaveSlot::Source source;
    // How the log names it ("MYINFO", "the copy myinfo.copy", ...).
    std::string where;
    std::string text;
    // The store key it was read from, so a damaged one can be kept aside; empty for files.
    std::string key;
    // No stamp: a text from before there were stamps, as old as a save can be (sequence 0).
    bool stamped = false;
    SaveStamp stamp;
    // The stamp was there but does not fit the text: a changed byte.
    bool changed = false;
    // Among texts of one save: the store's own first, then the copy's slots, then the backup.
    int rank = 0;
};

std::string sequenceText(uint64_t sequence) { return std::to_string(static_cast<unsigned long long>(sequence)); }

}  // namespace

SaveSlot::SaveSlot(SaveSlotSpec spec, Check check) : spec_(std::move(spec)), check_(std::move(check)) {}

SaveSlot::~SaveSlot() {
    if (Singleton<SaveSet>::hasInstance()) Singleton<SaveSet>::instance()->leave(*this);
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

void SaveSlot::storeFlag() {
    if (flagStored_) return;
    if (spec_.flag) *spec_.flag = 1;
    flagStored_ = store().setIntegerForKey(spec_.flagKey, 1);
}

bool SaveSlot::read(std::string& text, std::string* error) {
    SaveSet& set = *Singleton<SaveSet>::instance();
    set.join(*this);
    eng::SettingsStore& settings = store();
    eng::FileUtils& files = eng::Director::get().getFileUtils();
    const bool started = spec_.flag != nullptr && *spec_.flag == 1;
    if (started) eng::traceLine("%s", spec_.readLog.c_str());

    // What went wrong, in the order it was found; empty for a launch with nothing to say.
    std::string report;
    auto note = [&report](const std::string& part) { report += report.empty() ? part : "; " + part; };

    std::vector<Candidate> candidates;
    auto fromStore = [&](Source source, const std::string& key, const std::string& where, int rank) {
        Candidate c{source, where, settings.getStringForKey(key, ""), key, false, {}, false, rank};
        // A started slot's own text must be there: its absence is judged (and said) like damage.
        if (c.text.empty() && !(source == Source::Stored && started)) return;
        const std::string stamp = settings.getStringForKey(key + kStampSuffix, "");
        c.stamped = !stamp.empty();
        c.changed = c.stamped && !(SaveStamp::parse(stamp, c.stamp) && c.stamp.fits(spec_.key, c.text));
        candidates.push_back(std::move(c));
    };
    fromStore(Source::Stored, spec_.key, spec_.key, 0);
    fromStore(Source::Backup, spec_.backupKey, "the backup " + spec_.backupKey, 4);

    std::string copyWhy;
    const std::vector<SaveCopy::Entries> slots = set.readCopy(&copyWhy);
    for (size_t slot = 0; slot < slots.size(); ++slot) {
        const auto found = slots[slot].find(spec_.key);
        if (found == slots[slot].end()) continue;
        const SaveCopy::Entry& entry = found->second;
        const std::string where = std::string(slot == 0 ? "the copy " : "the older slot of the copy ") + SaveSet::kCopyFile;
        candidates.push_back({Source::Copy, where, entry.text, "", entry.stamped, entry.stamp,
                              entry.stamped && !entry.stamp.fits(spec_.key, entry.text), 1 + static_cast<int>(slot)});
    }
    const std::string oldCopy = spec_.oldCopyFile.empty() ? "" : files.writableFile(spec_.oldCopyFile);
    if (!oldCopy.empty()) {
        std::vector<eng::SlotFile::Slot> own;
        eng::FileUtils::removeStaleTemporaries(oldCopy);
        eng::SlotFile(oldCopy).readSlots(own);
        for (eng::SlotFile::Slot& slot : own)
            candidates.push_back({Source::Copy, "the copy " + spec_.oldCopyFile, std::move(slot.text), "", false, {}, false, 3});
    }

    for (const Candidate& c : candidates)
        if (c.stamped && !c.changed) set.sawSequence(c.stamp.sequence);
    // Newest first; at one sequence the store's own text, then the copy's, then the backup.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.stamp.sequence != b.stamp.sequence ? a.stamp.sequence > b.stamp.sequence : a.rank < b.rank;
    });

    // Judges one candidate, noting what is wrong with it and keeping a damaged stored text aside.
    auto passes = [&](const Candidate& c) {
        std::string why;
        if (c.changed) why = "it does not match its checksum";
        else if (check_(c.text, why)) return true;
        if (c.source == Source::Copy) {
            note(c.where + " is unusable (" + why + ")");
        } else {
            const std::string kept = keepAside(c.key, c.text);
            if (c.source == Source::Backup) {
                note("the backup is unusable (" + why + ")" + (kept.empty() ? "" : ", kept as " + kept));
            } else {
                note(c.where + ": " + why);
                if (!c.text.empty()) note(kept.empty() ? "the text could not be kept" : "the text is kept as " + kept);
            }
        }
        return false;
    };

    const Candidate* winner = nullptr;
    bool storedJudged = false;
    for (const Candidate& c : candidates) {
        storedJudged |= c.source == Source::Stored;
        if (passes(c)) {
            winner = &c;
            break;
        }
    }
    const auto storedText = std::find_if(candidates.begin(), candidates.end(), [](const Candidate& c) { return c.source == Source::Stored; });
    if (winner && winner->source != Source::Stored) {
        if (storedText == candidates.end()) {
            if (report.empty() || started) note(spec_.key + " is not in the store");
        } else if (!storedJudged) {
            // Whole or not, the store's own text is one the launch passed over: say which and why.
            if (passes(*storedText))
                note("the store's " + spec_.key + " is an older save (" + sequenceText(storedText->stamp.sequence) + ") than " +
                     winner->where + " (" + sequenceText(winner->stamp.sequence) + ")");
        }
    }
    if (copyWhy != "it does not exist" && slots.empty() && (!winner || winner->source != Source::Stored))
        note("the copy " + std::string(SaveSet::kCopyFile) + " is unusable (" + copyWhy + ")");

    std::string chosen;
    SaveStamp chosenStamp;
    Source from = Source::None;
    if (winner) {
        chosen = winner->text;
        chosenStamp = winner->stamp;
        from = winner->source;
        // A text from before stamps: stamped now, as the oldest save.
        if (!winner->stamped) chosenStamp = SaveStamp::of(spec_.key, 0, chosen);
    } else {
        const bool hadBackup = std::any_of(candidates.begin(), candidates.end(), [](const Candidate& c) { return c.source == Source::Backup; });
        if (!hadBackup && (!report.empty() || started)) note("there is no backup");
        const std::string path = files.fullPathPreferringWritable(spec_.startingFile);
        std::string start;
        std::string readWhy;
        std::string why;
        if (path.empty()) {
            why = spec_.startingFile + " is missing";
        } else if (!eng::FileUtils::readFile(path, start, &readWhy)) {
            why = path + " cannot be read: " + readWhy;
        } else if (!check_(start, why)) {
            why = path + " is not a whole save: " + why;
        } else {
            chosen = start;
            chosenStamp = SaveStamp::of(spec_.key, 0, chosen);
            from = Source::StartingFile;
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
    case Source::Stored:
        if (!started) note("\"" + spec_.flagKey + "\" was missing, but " + spec_.key + " reads back whole: kept it");
        break;
    case Source::Backup: note("going on from the backup " + spec_.backupKey); break;
    case Source::Copy: note("going on from " + winner->where); break;
    case Source::StartingFile:
        // A first run says nothing; a run that had a record and lost it says where it went.
        if (!report.empty()) note("going on from the starting file " + spec_.startingFile);
        break;
    default: break;
    }

    // Written back at once, with its stamp, so the next launch does not depend on a save
    // happening first; the flag follows only a text that is in the store. The store's own text
    // is left as it is, stamped or not: the next save stamps it.
    bool textStored = from == Source::Stored;
    if (!textStored) {
        textStored = settings.setStrings({{spec_.key, chosen}, {spec_.key + kStampSuffix, chosenStamp.toString()}});
        if (!textStored) note("it could not be written back to " + spec_.key + "; the next save tries again");
    }
    if (spec_.flag) *spec_.flag = 1;
    flagStored_ = started || (textStored && settings.setIntegerForKey(spec_.flagKey, 1));

    if (!report.empty()) {
        const std::string line = spec_.readLog + (from == Source::Stored ? ": " : " failed: ") + report;
        eng::logLine("%s", line.c_str());
    }
    text = chosen;
    lastGood_ = chosen;
    lastStamp_ = chosenStamp;
    // A stored text without its stamp is stored again, stamped, by the next save of any record.
    stored_ = textStored && (from != Source::Stored || winner->stamped);
    source_ = from;
    read_ = true;
    // A player from before the copy existed gets one now, not at the first save.
    set.refreshCopy();
    return true;
}

bool SaveSlot::save(const std::string& text) { return Singleton<SaveSet>::instance()->save(*this, text); }
