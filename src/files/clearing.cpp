/*
 * Clears tables in the engine and decodes the emptied result into the data model, one kSteps entry
 * per table. ClearableTables works out from the engine's model and version which tables exist.
 * ClearTables runs, in kSteps order, each step that is both ticked and available, then counts the
 * table as changed and read.
 */
#include "files/clearing.h"

#include "engine/tables.h"

namespace stanset {

namespace {

// One table's clearing: available points at the table's flag in the version flags, and decode is
// null where the emptied table needs no decoding, as for flash.
struct TClearStep {
    TTableIndex table;
    bool TTableVerRWFlags::*available;
    void (*clear)(TMainClass&);
    void (*decode)(TMainClass&, TDataStream&);
};

// Program numbers go first: their decoder writes into the line records.
// clang-format off
const TClearStep kSteps[] = {
    {kTabProgNumbers,  &TTableVerRWFlags::HasProgNumbers,  ClearProgramNumbers,  DecodeProgramNumbers},
    {kTabLines,        &TTableVerRWFlags::HasLines,        ClearSubscriberLines, DecodeSubscriberLines},
    {kTabTrunks,       &TTableVerRWFlags::HasTrunks,       ResetTrunkLines,      DecodeTrunkLines},
    {kTabDirections,   &TTableVerRWFlags::HasDirections,   ClearDirectionTables, DecodeDirectionTables},
    {kTabGroups,       &TTableVerRWFlags::HasGroups,       ClearGroups,          DecodeGroups},
    {kTabGroupBooks,   &TTableVerRWFlags::HasGroupBooks,   ClearGroupBooks,      DecodeGroupBooks},
    {kTabGGS,          &TTableVerRWFlags::HasGGS,          ClearLoudspeakers,    DecodeLoudspeakers},
    {kTabIntercoms,    &TTableVerRWFlags::HasIntercoms,    ClearIntercoms,       DecodeIntercoms},
    {kTabSTAKeys,      &TTableVerRWFlags::HasSTAKeys,      ClearKeyTables,       DecodeKeyTables},
    {kTabFlash,        &TTableVerRWFlags::HasFlash,        ClearFlash,           nullptr},
    {kTabCommonBook,   &TTableVerRWFlags::HasCommonBook,   ClearCommonBook,      DecodeCommonBook},
    {kTabTimeSettings, &TTableVerRWFlags::HasTimeSettings, ResetTimeSettings,    DecodeTimeSettings},
    {kTabQuickConf,    &TTableVerRWFlags::HasQuickConf,    ClearConferences,     DecodeConferences},
    {kTabAllSys,       &TTableVerRWFlags::HasAllSys,       ClearSystemSettings,  DecodeSystemSettings},
    {kTabRedirects,    &TTableVerRWFlags::HasRedirects,    ClearRedirects,       DecodeRedirects},
    {kTabBWBooks,      &TTableVerRWFlags::HasBWBooks,      ClearBWBook,          DecodeBWBook},
};
// clang-format on

}  // namespace

// Every table index named in kSteps is set from the flags for this model and version; any index
// without a step stays false.
std::array<bool, kTableCount> ClearableTables(const TMainClass& e) {
    const TTableVerRWFlags flags = MakeTableVerRWFlags(e.Identity.Model, e.Identity.Version);
    std::array<bool, kTableCount> out{};
    for (const TClearStep& s : kSteps) out[s.table] = flags.*s.available;
    return out;
}

void ClearTables(TMainClass& e, TDataStream& d, const std::array<bool, kTableCount>& ticked) {
    // Checked again here, so a caller's tick on a table this model lacks clears nothing.
    const auto available = ClearableTables(e);
    for (const TClearStep& s : kSteps) {
        if (!ticked[s.table] || !available[s.table]) continue;
        s.clear(e);
        if (s.decode) s.decode(e, d);
        // A cleared table counts as changed and as read, so it may then be written like one read
        // from the exchange.
        e.MarkChanged(s.table);
        e.NotRead[s.table] = false;
    }
}

}  // namespace stanset
