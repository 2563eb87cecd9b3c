// The rules of the trunk panel and the trunk grid: the auto-dial string, blocking two
// trunks with each other, and the values the controls accept.
#pragma once

#include <string_view>

#include "engine/editing.h"
#include "tables/lines/trunk_lines.h"

namespace stanset {

namespace trunks {
constexpr int kAutoDialLength = 8;
}

// The auto-dial field: digits, and from 24,3 also # * A P T in either case; at most eight.
bool AcceptAutoDialKey(const TEditContext& c, std::string_view text, char key);

// Who may be chosen as a partner. The panel takes any trunk of the list; the grid (and a
// script) refuse the trunk itself and a partner already blocked with another trunk.
enum class TBlockingRule { Panel, Grid };

// Blocks trunk t with the trunk numbered partner, both ways; -1 releases t and every trunk
// blocked with it. A trunk that pointed at t before keeps pointing (only a release clears it).
TCheck SetTrunkBlocking(const TEditContext& c, TDataStream& d, int t, int partner, TBlockingRule rule);

// Checks an edited record of trunk t against the model's; only what changed is checked.
TCheck CheckTrunk(const TEditContext& c, const TDataStream& d, int t, const TSL& edited, TBlockingRule rule);
// CheckTrunk, then the record into the model (blocking through SetTrunkBlocking when the
// partner changed) and the trunks encoded.
TCheck StoreTrunk(TMainClass& e, TDataStream& d, int t, const TSL& edited, TBlockingRule rule);

}  // namespace stanset
