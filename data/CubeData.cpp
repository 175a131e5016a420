// The payout rows of the treasure cube: one per planet (rows 0-4) and the hero's cube (row 5).
#include "data/CubeData.h"

#include "core/Util.h"
#include "data/UserData.h"

#include "engine/Director.h"

// Loads the payout rows of the treasure cube from a text table and hands them out by row number.
// readCubeData finds the file and passes it to readCubeFile, which empties the table, then checks,
// converts and stores one row after another. The first fault ends the read and goes to the
// caller's error, if one was given. getData has nothing to give until a read has run.
bool CubeData::readCubeData(TableError* error) {
    return readCubeFile(eng::Director::get().getFileUtils(), "cube_info.dat", error);
}

bool CubeData::readCubeFile(const eng::FileUtils& files, const std::string& name, TableError* error) {
    rows_.clear();
    TableFile file;
    bool ok = file.open(files, name);
    std::vector<std::string> fields;
    for (int k = 0; ok && k < kRowCount; ++k) {
        const size_t at = 5 * static_cast<size_t>(k);
        const std::string row = "cube row " + std::to_string(k);
        eng::RefPtr<CubeBase> cube(new CubeBase);
        cube->id = k;
        if (!file.need(at, "the header of " + row)) break;
        cube->header = static_cast<int>(Util::atoll(file.line(at).c_str()));
        if (!file.needFields(at + 1, 3, "the three weights of " + row + ": find;coins;stars", fields)) break;
        cube->weights = {UserData::toInt(fields[0]), UserData::toInt(fields[1]), UserData::toInt(fields[2])};
        if (!file.need(at + 2, "the rare-find amounts of " + row)) break;
        UserData::split(file.line(at + 2), ";", cube->findAmounts);
        if (cube->findAmounts.empty()) {
            file.fail(at + 2, "expected at least one rare-find amount for " + row);
            break;
        }
        if (!file.need(at + 3, "the star amounts of " + row)) break;
        UserData::split(file.line(at + 3), ";", cube->starAmounts);
        if (cube->starAmounts.empty()) {
            file.fail(at + 3, "expected at least one star amount for " + row);
            break;
        }
        if (!file.needFields(at + 4, 3, "coinFactor;divisorLow;divisorHigh of " + row, fields)) break;
        cube->coinFactor = UserData::toInt(fields[0]);
        cube->divisorLow = UserData::toInt(fields[1]);
        cube->divisorHigh = UserData::toInt(fields[2]);
        if (cube->divisorLow < 1 || cube->divisorHigh < 1) {
            file.fail(at + 4, "the divisors of " + row + " must be above 0, found " + fields[1] + " and " + fields[2]);
            break;
        }
        // Stored only after the checks above, so a row in the table has non-empty amounts and
        // divisors of at least 1; after a fault the earlier rows stay.
        rows_.set(k, cube);
    }
    // The breaks above leave ok true, so the fault noted in the file decides the result.
    ok = ok && !file.failed();
    if (!ok && error) *error = file.error();
    return ok;
}

CubeBase* CubeData::getData(int row) const {
    if (CubeBase* cube = rows_.get(row)) return cube;
    missing_.miss("cube row " + std::to_string(row) + " is not in the cube table");
    return nullptr;
}
