// What a write would change on the exchange: the tables to be sent against what the
// exchange holds, field by field in the words of `stanset-cli diff`.
#pragma once

#include <array>
#include <ctime>
#include <string>
#include <vector>

#include "cli/config_json.h"
#include "engine/exchange_snapshot.h"

namespace stanset::cli {

struct TTableChanges {
    TTableIndex table;
    // False when nothing is known of what the exchange holds: the table goes whole.
    bool known = false;
    std::time_t time = 0;  // when the exchange was known to hold it
    // "lines 205 DirectCall: 1234 -> 1235", the table's name first; empty when it is the same.
    std::vector<std::string> lines;
};

// One entry per selected table, in panel order: the engine's blocks (what a write sends)
// against before, which holds what the exchange has of each table (null where that is not
// known).
std::vector<TTableChanges> WriteChanges(const TMainClass& e, const TDataStream& d,
                                        const std::array<const TTableImage*, kTableCount>& before,
                                        const TSelection& selection);

// The tables of a snapshot (a write's own read) or of a baseline, as WriteChanges takes them.
std::array<const TTableImage*, kTableCount> TablesOf(const TExchangeSnapshot& read);
// A baseline of an exchange of another model than the one the engine's tables are made for
// compares with nothing: its blocks would be decoded with a header they do not belong to.
std::array<const TTableImage*, kTableCount> TablesOf(const TBaseline& baseline, const TMainClass& e);

}  // namespace stanset::cli
