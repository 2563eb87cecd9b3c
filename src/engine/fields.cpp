/*
 * Gives each table index its field declarations and finds a field by name. The per-table functions
 * are declared here but defined beside their codecs. FieldsOf only dispatches among them, and
 * FieldIndex scans a table's Fields() in declaration order.
 */
#include "engine/fields.h"

namespace stanset {

// Declared beside their tables' codecs.
const TTableFields* LineTableFields();
const TTableFields* TrunkTableFields();
const TTableFields* GroupTableFields();
const TTableFields* AllSysTableFields();
const TTableFields* TimeSettingsTableFields();
const TTableFields* ProgNumberTableFields();
const TTableFields* DirectionTableFields();
const TTableFields* IntercomTableFields();
const TTableFields* LoudspeakerTableFields();
const TTableFields* CommonBookTableFields();
const TTableFields* GroupBookTableFields();
const TTableFields* BWBookTableFields();
const TTableFields* ConferenceTableFields();
const TTableFields* RedirectTableFields();
const TTableFields* KeyTableFields();

// A linear scan that returns the first field whose name matches. With two fields of the same name,
// the earlier one wins, and no match gives -1.
int TTableFields::FieldIndex(const std::string& name) const {
    const auto& fields = Fields();
    for (std::size_t k = 0; k < fields.size(); ++k)
        if (fields[k].Name == name) return static_cast<int>(k);
    return -1;
}

// Each case forwards to the declaration function of its table. Nothing is built or cached here.
const TTableFields* FieldsOf(TTableIndex table) {
    switch (table) {
        case kTabLines: return LineTableFields();
        case kTabTrunks: return TrunkTableFields();
        case kTabGroups: return GroupTableFields();
        case kTabAllSys: return AllSysTableFields();
        case kTabTimeSettings: return TimeSettingsTableFields();
        case kTabProgNumbers: return ProgNumberTableFields();
        case kTabDirections: return DirectionTableFields();
        case kTabIntercoms: return IntercomTableFields();
        case kTabGGS: return LoudspeakerTableFields();
        case kTabCommonBook: return CommonBookTableFields();
        case kTabGroupBooks: return GroupBookTableFields();
        case kTabBWBooks: return BWBookTableFields();
        case kTabQuickConf: return ConferenceTableFields();
        case kTabRedirects: return RedirectTableFields();
        case kTabSTAKeys: return KeyTableFields();
        // Any index without a case, including one out of range, yields null.
        default: return nullptr;
    }
}

}  // namespace stanset
