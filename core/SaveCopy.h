// What a slot of the outside copy holds: the newest text of each of the player's records with its stamp, in one text.
#pragma once

#include "core/SaveStamp.h"

#include <map>
#include <string>

// The layout of one slot's text (the slot's own header is eng::SlotFile's):
//
//   records <count>
//   <record> <sequence> <checksum> <length>
//   <exactly length bytes of the record's text><the next record's line> ...
//
// so that one write of the copy keeps every record, and a save of several records costs one
// flush. A copy written before the records shared it holds one record's text alone, unstamped.
namespace SaveCopy {

struct Entry {
    std::string text;
    SaveStamp stamp;
    // False for a text from a copy that held one record alone: no stamp was ever written for it.
    bool stamped = false;
};
// By record name ("MYINFO", "MYHOLD").
using Entries = std::map<std::string, Entry>;

std::string format(const Entries& entries);
// The entries of a slot's text. A text that does not start as this layout does is the record
// `alone` as a copy of that record only kept it; one that starts so but breaks it holds nothing.
// The stamps are given as written: whether each fits its text is the reader's to judge.
Entries parse(const std::string& text, const std::string& alone);

}  // namespace SaveCopy
