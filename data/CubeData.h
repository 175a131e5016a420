// The payout rows of the treasure cube: one per planet (rows 0-4) and the hero's cube (row 5).
#pragma once

#include "core/IntMap.h"
#include "data/TableFile.h"

#include "engine/Ref.h"

#include <string>
#include <vector>

namespace eng {
class FileUtils;
}

class CubeBase : public eng::Ref {
public:
    int id = 0;
    int header = 0;                // read, not used by the payouts
    std::vector<int> weights;      // exactly three: rare find, coins, stars (percent)
    std::vector<int> findAmounts;  // at least one
    std::vector<int> starAmounts;  // at least one
    int coinFactor = 0;            // coins = coinFactor x (depth / k)
    int divisorLow = 1;            // k is drawn from divisorLow to divisorHigh - 1; both above 0
    int divisorHigh = 1;
};

class CubeData {
public:
    static constexpr int kRowCount = 6;

    // "cube_info.dat" through the director's file service.
    bool readCubeData(TableError* error = nullptr);
    // Six rows of five lines: header, three weights, rare-find amounts, star amounts, and
    // coinFactor;divisorLow;divisorHigh. A row whose amounts are empty or whose divisors are not
    // above 0 is refused: a payout would index an empty list or divide by zero.
    bool readCubeFile(const eng::FileUtils& files, const std::string& name, TableError* error = nullptr);

    // nullptr (logged) for a row outside 0-5.
    CubeBase* getData(int row) const;
    const IntMap<CubeBase>& rows() const { return rows_; }

private:
    IntMap<CubeBase> rows_;
    LookupLog missing_;
};
