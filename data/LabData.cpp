// The research catalogue of the lab, with the level thresholds that call for a gate research.
#include "data/LabData.h"

#include "core/Util.h"
#include "data/UserData.h"

#include "engine/Director.h"

#include <vector>

// Loads the lab's researches and four level thresholds from a localised text table and looks them
// up by id and step. readLabFile walks the file with a running line number, because the length of
// a block depends on its type. Each block becomes a LabBase, and its steps become LabUpgradeBase
// rows inside it. getUpgradeData goes through getData, so a missing research is logged there. A
// failed read keeps the blocks stored before the fault.
bool LabData::readLabData(TableError* error) {
    return readLabFile(eng::Director::get().getFileUtils(), localisedTableName("lab_info"), error);
}

bool LabData::readLabFile(const eng::FileUtils& files, const std::string& name, TableError* error) {
    labs_.clear();
    // Reset along with the table, so a file that cannot be read does not leave the thresholds of
    // an earlier one.
    for (int& p : labParams) p = 0;
    TableFile file;
    int count = 0;
    std::vector<std::string> fields;
    bool ok = file.open(files, name) && file.needCount(0, "the number of researches", 1, count) &&
              file.needFields(1, 4, "the four level thresholds engine;drill;factory;cargo", fields);
    if (ok) {
        for (int i = 0; i < 4; ++i) labParams[i] = static_cast<int>(Util::atoll(fields[static_cast<size_t>(i)].c_str()));
    }
    size_t at = 2;
    for (int block = 0; ok && block < count; ++block) {
        const std::string which = "research block " + std::to_string(block);
        if (!file.need(at, "the id of " + which) || !file.need(at + 1, "the type of " + which) ||
            !file.need(at + 2, "the name of " + which) || !file.need(at + 3, "the description of " + which)) {
            ok = false;
            break;
        }
        const int id = UserData::toInt(file.line(at));
        eng::RefPtr<LabBase> lab(new LabBase);
        lab->type = UserData::toInt(file.line(at + 1));
        lab->name = file.line(at + 2);
        lab->desc = Util::replaceAll(file.line(at + 3), "|n", "\n");
        if (lab->type == 0 || lab->type == 2) {
            if (!file.need(at + 4, "the currency of research " + std::to_string(id)) ||
                !file.need(at + 5, "the price of research " + std::to_string(id))) {
                ok = false;
                break;
            }
            lab->currency = UserData::toInt(file.line(at + 4));
            lab->price = Util::atoll(file.line(at + 5).c_str());
            at += 6;
        } else if (lab->type == 1) {
            int steps = 0;
            if (!file.need(at + 4, "the parameter of research " + std::to_string(id)) ||
                !file.needCount(at + 5, "the number of steps of research " + std::to_string(id), 0, steps)) {
                ok = false;
                break;
            }
            lab->param = UserData::toInt(file.line(at + 4));
            for (int s = 0; s < steps; ++s) {
                const std::string what = "step " + std::to_string(s) + " of research " + std::to_string(id) + ": value;currency;price";
                if (!file.needFields(at + 6 + static_cast<size_t>(s), 3, what, fields)) {
                    ok = false;
                    break;
                }
                eng::RefPtr<LabUpgradeBase> step(new LabUpgradeBase);
                step->value = UserData::toInt(fields[0]);
                step->currency = UserData::toInt(fields[1]);
                step->price = Util::atoll(fields[2].c_str());
                // Each step overwrites this, so the last one wins; with no steps it stays 0.
                lab->currency = step->currency;
                lab->upgrades.set(s, step);
            }
            // The break in the step loop ends only that loop; this one leaves the block loop
            // before the incomplete research is stored.
            if (!ok) break;
            at += 6 + static_cast<size_t>(steps);
        } else {
            at += 4;
        }
        // The key is the id from the file, not the block number, so ids may have gaps.
        labs_.set(id, lab);
    }
    if (!ok && error) *error = file.error();
    return ok;
}

LabBase* LabData::getData(int id) const {
    if (LabBase* lab = labs_.get(id)) return lab;
    missing_.miss("research " + std::to_string(id) + " is not in the lab table");
    return nullptr;
}

LabUpgradeBase* LabData::getUpgradeData(int id, int step) const {
    const LabBase* lab = getData(id);
    if (!lab) return nullptr;
    if (LabUpgradeBase* row = lab->upgrades.get(step)) return row;
    if (lab->upgrades.empty()) {
        missing_.miss("research " + std::to_string(id) + " has no steps");
        return nullptr;
    }
    missing_.miss("research " + std::to_string(id) + " has no step " + std::to_string(step));
    // Steps are numbered from 0 without gaps and there is at least one here, so the entry exists:
    // with 5 steps, step 5 gives step 4.
    return lab->upgrades.get(step < 0 ? 0 : static_cast<int>(lab->upgrades.size()) - 1);
}
