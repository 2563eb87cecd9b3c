/*
 * Checks an edited subscriber-line record against the panel's rules before it reaches the model.
 * The key filter and the direct-call validator are the panel's own per-keystroke and on-confirm
 * checks, and CheckLine reuses both. CheckLine compares the edited record with the model's copy
 * field by field and checks only what changed. StoreLine runs CheckLine, stores the record with
 * its old group, then either hands a group change to IncludeLineInGroup or re-encodes the lines
 * into raw slots.
 */
#include "tables/lines/subscriber_lines_edit.h"

#include <algorithm>

#include "engine/data_stream.h"
#include "engine/main_class.h"
#include "link/codecs.h"
#include "tables/lines/groups_edit.h"

namespace stanset {

// Order matters: trigger 18 and everything from 19 up are decided by the gates before the KVT test
// for intercoms 03-04.
bool LineTriggerEditable(const TEditContext& c, int k) {
    using namespace lines;
    if (k < 0 || k >= kTriggerCount) return false;
    if (k == RusSTA_ON) return c.GateA();
    if (k >= w_extnum_1th) return c.GateB();
    if (k == Df03 || k == Df04) return c.Kvt();
    return true;
}

bool AcceptLineDirectCallKey(std::string_view text, char key) {
    if (key == kBackspace) return true;
    if (key < '0' || key > '9') return false;
    // Backspace passes even on empty text. "12" takes a third digit, and "0023" takes a fifth
    // because it starts with "00". "1234" takes no fifth.
    return text.size() < 4 || (text.size() < 5 && text.starts_with("00"));
}

TCheck ValidateLineDirectCall(const TEditContext& c, std::string_view text) {
    // Only prefixes 002 and 003 pass, the two the encoder marks in the high byte. On other models
    // a five-digit number falls through to the size refusal below.
    if (text.size() == 5 && c.Kvt()) {
        if (text.starts_with("002") || text.starts_with("003")) return {};
        return Refuse(kBadDirectCall, "Ошибка");
    }
    if (text.size() > 4) return Refuse(kBadDirectCall, "Ошибка");
    return {};
}

namespace {

// What the key filter lets through, typed one character after another.
bool Typable(std::string_view text) {
    // Replays the text key by key, so "00123" passes while "12345" fails at its fifth digit and
    // any non-digit fails where it stands.
    for (std::size_t k = 0; k < text.size(); ++k)
        if (!AcceptLineDirectCallKey(text.substr(0, k), text[k])) return false;
    return true;
}

TCheck CheckSwitchRow(std::uint8_t value, std::uint8_t own, const char* what) {
    if (value > 1 || own > 1) return Refuse(std::string(what) + " is 0 or 1");
    // A value of 1 under an own flag of 0 is refused, matching ValueUnderSwitch, which shows 0
    // there.
    if (value && !own) return Refuse(std::string(what) + ": the line follows its group here (own flag 0), so its value stays 0");
    return {};
}

}  // namespace

TCheck CheckLine(const TEditContext& c, const TDataStream& d, int i, const TAL& edited) {
    if (i < 0 || i >= std::min(c.LineCount, lines::kLineSlots)) return Refuse("no such line");
    const TAL& before = d.Lines[static_cast<std::size_t>(i)];

    for (int k = 0; k < lines::kTriggerCount; ++k) {
        const auto x = static_cast<std::size_t>(k);
        // Unchanged triggers are skipped, so values the exchange cannot carry but the record
        // already held still pass.
        if (edited.Trigger[x] == before.Trigger[x] && edited.TriggerOwn[x] == before.TriggerOwn[x]) continue;
        if (!LineTriggerEditable(c, k))
            return Refuse(std::string("trigger ") + std::to_string(k) + " cannot be set on this exchange" +
                          (k == lines::RusSTA_ON    ? " (needs firmware 24,3)"
                           : k >= lines::w_extnum_1th ? " (needs firmware 24,4)"
                                                      : " (intercoms 03-04 exist on a KVT only)"));
        if (TCheck r = CheckSwitchRow(edited.Trigger[x], edited.TriggerOwn[x], "a trigger")) return r;
    }
    if (edited.SLOff != before.SLOff || edited.SLOffOwn != before.SLOffOwn) {
        const std::vector<int> trunks = TrunkPortNumbers(d);
        for (int t = 0; t < lines::kTrunkSlots; ++t) {
            const auto x = static_cast<std::size_t>(t);
            if (edited.SLOff[x] == before.SLOff[x] && edited.SLOffOwn[x] == before.SLOffOwn[x]) continue;
            // A changed trunk index must map to a number that maps back to the same index and is
            // one of the exchange's trunk ports.
            const int number = TrunkIndexToNumber(c.Model, t);
            if (TrunkOfNumber(c, number) != t || std::find(trunks.begin(), trunks.end(), number) == trunks.end())
                return Refuse("SLOff lists trunks of the exchange");
            if (TCheck r = CheckSwitchRow(edited.SLOff[x], edited.SLOffOwn[x], "a closed trunk")) return r;
        }
    }
    if (edited.Priority != before.Priority && edited.Priority > 9) return Refuse("Priority is 0-9");
    if (edited.GGSNumber != before.GGSNumber && edited.GGSNumber >= c.GGSCount)
        return Refuse("GGSNumber must be a loudspeaker channel of the exchange (0 to channels - 1)");
    if (edited.DirectCall != before.DirectCall) {
        if (!Typable(edited.DirectCall)) return Refuse("DirectCall takes digits only, at most 4 (5 after \"00\")");
        if (TCheck r = ValidateLineDirectCall(c, edited.DirectCall)) return r;
    }
    // -1 (no group) cannot be chosen here; only 0 up to groups::kSlots-1.
    if (edited.GroupIndex != before.GroupIndex && (edited.GroupIndex < 0 || edited.GroupIndex >= groups::kSlots))
        return Refuse("GroupIndex is 0-19 (groups 10-29)");
    if (edited.ProgramNumber != before.ProgramNumber) return Refuse("the program number is not edited here");
    return {};
}

TCheck StoreLine(TMainClass& e, TDataStream& d, int i, const TAL& edited) {
    if (TCheck refused = CheckLine(EditContextOf(e), d, i, edited)) return refused;
    TAL& al = d.Lines[static_cast<std::size_t>(i)];
    // The new group is kept aside while the stored record keeps the old one, so the move itself is
    // left to IncludeLineInGroup.
    const int group = edited.GroupIndex;
    const bool moved = group != al.GroupIndex;
    TAL stored = edited;
    stored.GroupIndex = al.GroupIndex;
    al = stored;
    // On a group change, IncludeLineInGroup's result is returned and the encode below is not
    // reached.
    if (moved) return IncludeLineInGroup(e, d, i, group);
    EncodeSubscriberLines(e, d);
    return {};
}

}  // namespace stanset
