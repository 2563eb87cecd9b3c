/*
 * Sets the editing rules for intercoms and loudspeaker channels and carries edits from the window
 * and from scripts into the tables. The choice lists come from the port list and the
 * direction-table count. The Check functions refuse only values that differ from the held record
 * and that the lists or the code rule would not allow. The Store functions write the record into
 * TDataStream and encode it into the engine's blocks, and RefreshAttachedPorts re-derives port
 * kinds after attachments change.
 */
#include "tables/features/intercoms_edit.h"

#include <algorithm>

#include "engine/data_stream.h"
#include "engine/main_class.h"
#include "tables/features/directions_edit.h"
#include "tables/features/program_numbers.h"

namespace stanset {

namespace {

const char kBadData[] = "Ошибка во введенных данных.";

// Null entries are skipped. Lines always appear with their program number, and trunks always
// appear. Any other kind appears only when it matches attached, with " ()" added for intercom
// ports. In the loudspeaker list an intercom port is left out and a loudspeaker port 301 shows as
// "301".
std::vector<TPortChoice> PortChoices(const TDataStream& d, std::uint16_t attached) {
    std::vector<TPortChoice> out;
    for (const TPortPtr& p : d.Ports) {
        if (!p) continue;
        std::string text = std::to_string(p->Number);
        if (p->Kind == kPortLine) text += " (" + p->Line.ProgramNumber + ")";
        else if (p->Kind == kPortIntercom && attached == kPortIntercom) text += " ()";
        else if (p->Kind != kPortTrunk && p->Kind != attached) continue;
        out.push_back({p->Number, std::move(text)});
    }
    return out;
}

// A code as the store takes it: a leading space empties it, trailing spaces go.
bool CodeAccepted(std::string code) {
    if (!code.empty() && code.front() == ' ') code.clear();
    while (!code.empty() && code.back() == ' ') code.pop_back();
    return code.size() <= 6 && AllDigits(code);
}

bool Offered(const std::vector<TPortChoice>& choices, const std::string& port) {
    if (port.empty()) return true;
    return std::any_of(choices.begin(), choices.end(), [&](const TPortChoice& c) { return std::to_string(c.Number) == port; });
}

}  // namespace

int IntercomsShown(const TMainClass& e, const TDataStream& d) {
    // The model's count bounded by the engine's blocks and the record array: 12 with 10 blocks and
    // 16 records gives 10.
    return std::clamp<int>(d.IntercomCount, 0, std::min<int>(e.Intercoms.BlockCount(), static_cast<int>(d.Intercoms.size())));
}

int LoudspeakersShown(const TMainClass& e, const TDataStream& d) {
    return std::clamp<int>(d.GGSCount, 0, std::min<int>(e.GGS.BlockCount(), static_cast<int>(d.GGS.size())));
}

std::vector<TPortChoice> IntercomPortChoices(const TDataStream& d) { return PortChoices(d, kPortIntercom); }
std::vector<TPortChoice> LoudspeakerPortChoices(const TDataStream& d) { return PortChoices(d, kPortGGS); }

std::vector<std::string> IntercomTableChoices(const TMainClass& e) {
    std::vector<std::string> out;
    // With no direction tables the list is empty, and any changed, non-empty table is refused.
    for (int i = 1; i <= DirectionTableCount(e); ++i) out.push_back(std::to_string(i));
    return out;
}

bool OpenCodeKeyAccepted(char c) { return (c >= '0' && c <= '9') || c == kBackspace; }

TCheck CheckIntercom(const TMainClass& e, const TDataStream& d, int index, const TDf& edited) {
    if (index < 0 || index >= IntercomsShown(e, d)) return Refuse("no intercom " + std::to_string(index + 1));
    const TDf& held = d.Intercoms[static_cast<std::size_t>(index)];
    const std::vector<std::string> tables = IntercomTableChoices(e);
    for (auto [name, field] : {std::pair{"DayTable", &TDf::DayTable}, std::pair{"NightTable", &TDf::NightTable}}) {
        const std::string& t = edited.*field;
        // An unchanged value passes even outside the list, so a record read from the exchange can
        // be stored back as it is.
        if (t != held.*field && !t.empty() && std::find(tables.begin(), tables.end(), t) == tables.end())
            return Refuse(std::string(name) + ": \"" + t + "\" is no direction table of the exchange");
    }
    if (edited.LinkPort != held.LinkPort && !Offered(IntercomPortChoices(d), edited.LinkPort))
        return Refuse("LinkPort: \"" + edited.LinkPort + "\" is no line or trunk an intercom can be attached to");
    if (edited.OpenCode != held.OpenCode && !CodeAccepted(edited.OpenCode)) return Refuse(kBadData, "Ошибка");
    return {};
}

TCheck CheckLoudspeaker(const TMainClass& e, const TDataStream& d, int index, const TGGS& edited) {
    if (index < 0 || index >= LoudspeakersShown(e, d)) return Refuse("no loudspeaker channel " + std::to_string(index + 1));
    const TGGS& held = d.GGS[static_cast<std::size_t>(index)];
    if (edited.LinkPort != held.LinkPort && !Offered(LoudspeakerPortChoices(d), edited.LinkPort))
        return Refuse("LinkPort: \"" + edited.LinkPort + "\" is no line or trunk a channel can be attached to");
    return {};
}

TCheck StoreIntercomEdit(TMainClass& e, TDataStream& d, int index, const TDf& edited) {
    if (index < 0 || index >= IntercomsShown(e, d)) return Refuse("no intercom " + std::to_string(index + 1));
    const std::string before = d.Intercoms[static_cast<std::size_t>(index)].OpenCode;
    // An untouched code goes back as it was, even one the exchange holds with other nibbles.
    const std::string& code = edited.OpenCode == before ? before : edited.OpenCode;
    const int r = StoreIntercom(d, index, edited.AllALOpening, edited.ResetInCall, edited.DTMFOpening, edited.DayTable,
                                edited.NightTable, edited.LinkPort, code);
    TDf& df = d.Intercoms[static_cast<std::size_t>(index)];
    TCheck refused;
    // StoreIntercom trims what it stores, so an untouched code is put back in full afterwards. A
    // changed code for which StoreIntercom did not return 1 is rolled back and refused.
    if (code == before) df.OpenCode = before;
    else if (r != 1) {
        df.OpenCode = before;
        refused = Refuse(kBadData, "Ошибка");
    }
    // StoreIntercom takes the switches as bool, which turns a held 2 into 1. Assigning them again
    // keeps the raw byte.
    df.AllALOpening = edited.AllALOpening;
    df.ResetInCall = edited.ResetInCall;
    df.DTMFOpening = edited.DTMFOpening;
    EncodeIntercoms(e, d);
    return refused;
}

TCheck StoreLoudspeakerEdit(TMainClass& e, TDataStream& d, int index, const TGGS& edited) {
    if (index < 0 || index >= LoudspeakersShown(e, d)) return Refuse("no loudspeaker channel " + std::to_string(index + 1));
    StoreLoudspeaker(d, index, edited.AutoOff != 0, edited.LinkPort);
    // Assigned again for the same reason: StoreLoudspeaker takes AutoOff as bool.
    d.GGS[static_cast<std::size_t>(index)].AutoOff = edited.AutoOff;
    EncodeLoudspeakers(e, d);
    return {};
}

void RefreshAttachedPorts(TMainClass& e, TDataStream& d) {
    // The decoders mark port kinds on the list they find, so they must run after the list is
    // rebuilt.
    BuildPortList(e.Identity.Model, d);
    DecodeIntercoms(e, d);
    DecodeLoudspeakers(e, d);
    DecodeProgramNumbers(e, d);
}

}  // namespace stanset
