// The rules of the line panel: which settings a line may hold as its own, the direct-call
// number, and the values the panel accepts.
#pragma once

#include <string_view>

#include "engine/editing.h"
#include "tables/lines/subscriber_lines.h"

namespace stanset {

inline constexpr const char* kBadDirectCall = "Неправильный номер прямого вызова";

// Whether the line panel shows (and stores) trigger k on this exchange: 18 needs 24,3,
// 19-24 need 24,4, intercoms 03-04 need a KVT.
bool LineTriggerEditable(const TEditContext& c, int k);

// A line's value can be ticked only while the line uses its own value (own flag 1);
// following its group ("->") the value is 0.
constexpr std::uint8_t ValueUnderSwitch(std::uint8_t own, std::uint8_t value) { return own ? value : 0; }

// The direct-call field: digits, at most four, or five after "00".
bool AcceptLineDirectCallKey(std::string_view text, char key);
// On confirmation: five digits only on a KVT and only as "002.." or "003..".
TCheck ValidateLineDirectCall(const TEditContext& c, std::string_view text);

// Checks an edited record of line i against the one the model holds; only what changed is
// checked. A changed group moves the line as the popup menu does.
TCheck CheckLine(const TEditContext& c, const TDataStream& d, int i, const TAL& edited);
// CheckLine, then the record into the model (through IncludeLineInGroup when the group
// changed) and the lines encoded.
TCheck StoreLine(TMainClass& e, TDataStream& d, int i, const TAL& edited);

}  // namespace stanset
