/*
 * Checks edits to trunk records, stores them in the data stream and re-encodes the raw trunk
 * table. CheckTrunk compares an edited record with the stored one and validates only the fields
 * that changed. PutTrunk copies the record in but routes its BlockedWith partner through
 * SetTrunkBlocking, which keeps blocking symmetric and releases earlier partners. StoreTrunk and
 * StoreTrunks run the check and then the copy, and call EncodeTrunkLines only when nothing was
 * refused; StoreTrunks restores the earlier records when any record is refused.
 */
#include "tables/lines/trunk_lines_edit.h"

#include <algorithm>

#include "engine/data_stream.h"
#include "engine/main_class.h"
#include "link/codecs.h"

namespace stanset {

namespace {

// Clamps the count to 0 to kTrunkSlots, so a wrong context never makes the loops index past the
// record array.
int TrunkCount(const TEditContext& c) { return std::clamp(c.TrunkCount, 0, lines::kTrunkSlots); }

bool InPortList(const TDataStream& d, int number) {
    const std::vector<int> trunks = TrunkPortNumbers(d);
    return std::find(trunks.begin(), trunks.end(), number) != trunks.end();
}

// t is a trunk index while partner is a trunk number. The partner must map to a trunk and appear
// among the data stream's port numbers.
TCheck CheckBlocking(const TEditContext& c, const TDataStream& d, int t, int partner) {
    if (partner == -1) return {};
    const int p = TrunkOfNumber(c, partner);
    if (p < 0 || !InPortList(d, partner)) return Refuse("BlockedWith is -1 or a trunk of the exchange");
    const int own = TrunkIndexToNumber(c.Model, t);
    if (partner == own) return Refuse("СЛ " + std::to_string(own) + " нельзя сблокировать саму с собой", "Ошибка");
    // Blocked with a third trunk: the partner points at it, or it points at the partner.
    int third = d.Trunks[static_cast<std::size_t>(p)].BlockedWith;
    // The loop stops once a third trunk is found. Example: trunk 5 asking for 7 is refused when 7
    // points at 9, and also when 7 points at 5 or at nothing but trunk 9 points at 7.
    for (int m = 0; m < TrunkCount(c) && (third == -1 || third == own); ++m)
        if (m != t && m != p && d.Trunks[static_cast<std::size_t>(m)].BlockedWith == partner)
            third = TrunkIndexToNumber(c.Model, m);
    if (third != -1 && third != own)
        return Refuse("СЛ " + std::to_string(partner) + " уже сблокирована с СЛ " + std::to_string(third), "Ошибка");
    return {};
}

TCheck CheckTable(int value, int directions, const char* field) {
    // A value of -1 means none. Otherwise the value must lie from 1 to the number of direction
    // tables, so 0 is refused.
    if (value == -1 || (value >= 1 && value <= directions)) return {};
    return Refuse(std::string(field) + " is -1 (none) or a direction table of the exchange");
}

}  // namespace

bool AcceptAutoDialKey(const TEditContext& c, std::string_view text, char key) {
    // Backspace is always accepted, even when the field is full.
    if (key == kBackspace) return true;
    const bool allowed = (key >= '0' && key <= '9') || (c.GateA() && std::string_view("#*APTapt").find(key) !=
                                                                          std::string_view::npos);
    // The size test is made before the key is added, so the field can reach at most
    // kAutoDialLength characters.
    return allowed && text.size() < trunks::kAutoDialLength;
}

TCheck SetTrunkBlocking(const TEditContext& c, TDataStream& d, int t, int partner) {
    if (t < 0 || t >= TrunkCount(c)) return Refuse("no such trunk");
    if (TCheck refused = CheckBlocking(c, d, t, partner)) return refused;
    const int own = TrunkIndexToNumber(c.Model, t);
    // Whoever pointed at t is released, the new partner apart.
    for (int m = 0; m < TrunkCount(c); ++m) {
        TSL& other = d.Trunks[static_cast<std::size_t>(m)];
        if (other.BlockedWith == own && TrunkIndexToNumber(c.Model, m) != partner)
            other.BlockedWith = -1;
    }
    d.Trunks[static_cast<std::size_t>(t)].BlockedWith = partner;
    // TrunkOfNumber succeeds here because CheckBlocking has already refused any partner that maps
    // to no trunk.
    if (partner != -1) d.Trunks[static_cast<std::size_t>(TrunkOfNumber(c, partner))].BlockedWith = own;
    return {};
}

TCheck CheckTrunk(const TEditContext& c, const TDataStream& d, int t, const TSL& edited) {
    if (t < 0 || t >= TrunkCount(c)) return Refuse("no such trunk");
    const TSL& before = d.Trunks[static_cast<std::size_t>(t)];
    // Every flag is a byte 0/1; ActivePauseAfter8 exists from 24,4.
    constexpr std::uint8_t TSL::*kFlags[] = {
        &TSL::Dir01, &TSL::Dir02, &TSL::Dir03, &TSL::Dir04, &TSL::Dir05, &TSL::OutgoingCall, &TSL::Dir9,
        &TSL::AutoOFFSL, &TSL::FAX, &TSL::TarINCall, &TSL::ToneDial, &TSL::ReplacementSignal, &TSL::RetreatInCall,
        &TSL::DISA, &TSL::NotInterCityTar, &TSL::OFFDISAForRetreatSignal, &TSL::SignalToSLForDISA,
        &TSL::ActivePauseAfter8};
    for (auto flag : kFlags) {
        // Unchanged values are not checked, so a stored value that is out of range can stay in
        // place.
        if (edited.*flag == before.*flag) continue;
        if (edited.*flag > 1) return Refuse("a trunk flag is 0 or 1");
        if (flag == &TSL::ActivePauseAfter8 && !c.GateB()) return Refuse("ActivePauseAfter8 needs firmware 24,4 or newer");
    }
    if (edited.DayTable != before.DayTable)
        if (TCheck r = CheckTable(edited.DayTable, c.DirectionCount, "DayTable")) return r;
    if (edited.NightTable != before.NightTable)
        if (TCheck r = CheckTable(edited.NightTable, c.DirectionCount, "NightTable")) return r;
    if (edited.SLType != before.SLType && (edited.SLType < 1 || edited.SLType > 4)) return Refuse("SLType is 1-4");
    if (edited.MGDigit != before.MGDigit && (edited.MGDigit < 0 || edited.MGDigit > 9)) return Refuse("MGDigit is 0-9");
    if (edited.AutoDial != before.AutoDial) {
        // Each character is checked against the prefix before it, so both the allowed characters
        // and the length limit apply. On firmware from 24,3, lower-case a, p and t are also
        // accepted.
        for (std::size_t k = 0; k < edited.AutoDial.size(); ++k)
            if (!AcceptAutoDialKey(c, edited.AutoDial.substr(0, k), edited.AutoDial[k]))
                return Refuse(c.GateA() ? "AutoDial takes at most 8 of 0-9 # * A P T"
                                        : "AutoDial takes at most 8 digits on firmware older than 24,3");
    }
    if (edited.BlockedWith != before.BlockedWith)
        if (TCheck r = CheckBlocking(c, d, t, edited.BlockedWith)) return r;
    return {};
}

namespace {

// A checked record into the model, its partner through SetTrunkBlocking.
void PutTrunk(const TEditContext& c, TDataStream& d, int t, const TSL& edited) {
    // The record is copied with its old BlockedWith, so that SetTrunkBlocking sees the partner
    // change and updates both trunks.
    TSL& sl = d.Trunks[static_cast<std::size_t>(t)];
    const int partner = edited.BlockedWith;
    const bool reblocked = partner != sl.BlockedWith;
    TSL stored = edited;
    stored.BlockedWith = sl.BlockedWith;
    sl = stored;
    if (reblocked) SetTrunkBlocking(c, d, t, partner);
}

}  // namespace

TCheck StoreTrunk(TMainClass& e, TDataStream& d, int t, const TSL& edited) {
    // The context is taken once from the engine and serves both the check and the blocking.
    const TEditContext c = EditContextOf(e);
    if (TCheck refused = CheckTrunk(c, d, t, edited)) return refused;
    PutTrunk(c, d, t, edited);
    // The whole table is encoded, since blocking may have changed other trunks as well.
    EncodeTrunkLines(e, d);
    return {};
}

std::vector<TTrunkRefusal> StoreTrunks(TMainClass& e, TDataStream& d, const std::vector<std::pair<int, TSL>>& edited) {
    const TEditContext c = EditContextOf(e);
    // A full copy of the records, used to undo every record already put when any record is
    // refused.
    const auto before = d.Trunks;
    std::vector<TTrunkRefusal> refused;
    for (const auto& [t, record] : edited) {
        // Each record is checked against the model with the earlier accepted records already in,
        // and the loop continues after a refusal so that every refusal is collected.
        if (TCheck r = CheckTrunk(c, d, t, record)) refused.push_back({t, *r});
        else PutTrunk(c, d, t, record);
    }
    if (!refused.empty()) {
        d.Trunks = before;
        return refused;
    }
    EncodeTrunkLines(e, d);
    return {};
}

}  // namespace stanset
