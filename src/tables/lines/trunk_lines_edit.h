// The rules of the trunk panel and the trunk grid: the auto-dial string, blocking two
// trunks with each other, and the values the controls accept.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "engine/editing.h"
#include "tables/lines/trunk_lines.h"

namespace stanset {

namespace trunks {
constexpr int kAutoDialLength = 8;
}

// The auto-dial field: digits, and from 24,3 also # * A P T in either case; at most eight.
bool AcceptAutoDialKey(const TEditContext& c, std::string_view text, char key);

// Blocks trunk t with the trunk numbered partner, both ways, as the trunk panel, the trunk
// grid and a script alike do it: a trunk it was blocked with before is released in the same
// store; the trunk itself and a partner already blocked with a third trunk are refused.
// -1 releases t and every trunk blocked with it.
TCheck SetTrunkBlocking(const TEditContext& c, TDataStream& d, int t, int partner);

// Checks an edited record of trunk t against the model's; only what changed is checked.
TCheck CheckTrunk(const TEditContext& c, const TDataStream& d, int t, const TSL& edited);
// CheckTrunk, then the record into the model (blocking through SetTrunkBlocking when the
// partner changed) and the trunks encoded.
TCheck StoreTrunk(TMainClass& e, TDataStream& d, int t, const TSL& edited);

struct TTrunkRefusal {
    int Trunk = -1;  // the trunk index
    TRefusal Refusal;
};
// Several trunks stored in one go, all or none: each record checked as StoreTrunk checks it,
// after the records before it are in; with any refusal the model stays as it was and every
// refusal is returned.
std::vector<TTrunkRefusal> StoreTrunks(TMainClass& e, TDataStream& d, const std::vector<std::pair<int, TSL>>& edited);

}  // namespace stanset
