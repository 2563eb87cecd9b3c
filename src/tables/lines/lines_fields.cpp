// The fields of lines, trunks and groups as dumps and scripts see them.
#include <algorithm>

#include "engine/data_stream.h"
#include "engine/record_fields.h"
#include "engine/where_used.h"
#include "link/codecs.h"
#include "tables/lines/groups_edit.h"
#include "tables/lines/subscriber_lines_edit.h"
#include "tables/lines/trunk_lines_edit.h"

namespace stanset {

namespace {

// Lines and trunks share the port names, by line index.
int PortNameIndex(const TEditContext& c, int number) {
    try {
        // NumberToLineIndex counts from 1, so one is subtracted to get the zero-based name index.
        // A number the model cannot convert throws EConvertError, which becomes -1.
        return NumberToLineIndex(std::to_string(number), c.Model) - 1;
    } catch (const EConvertError&) {
        return -1;
    }
}

std::string PortName(const TEditContext& c, const TDataStream& d, int number) {
    const int i = PortNameIndex(c, number);
    // Empty when the number has no line index or no names list is loaded.
    return i >= 0 && d.NamesList ? d.NamesList->NameOf(TNameFile(TNameKind::Ports), i) : std::string();
}

const TPort* PortOf(const TDataStream& d, int number) {
    // Returns the first port carrying the number, skipping null entries, or nullptr when there is
    // none.
    for (const TPortPtr& p : d.Ports)
        if (p && p->Number == number) return p.get();
    return nullptr;
}

// A flag per trunk as the numbers of the trunks it marks (the index where a model has no
// numbering plan).
std::vector<std::int64_t> MarkedTrunks(const TEditContext& c, const std::array<std::uint8_t, lines::kTrunkSlots>& flags) {
    std::vector<std::int64_t> out;
    for (int t = 0; t < lines::kTrunkSlots; ++t) {
        if (!flags[static_cast<std::size_t>(t)]) continue;
        const int number = TrunkIndexToNumber(c.Model, t);
        // A trunk the model gives no number to (0 or less) is reported by its index. With flags
        // set for trunks 0 and 2 where trunk 2 has no number, for example, the list holds trunk
        // 0's number and then 2.
        out.push_back(number > 0 ? number : t);
    }
    return out;
}

// The list back into flags: every number must be a trunk of the exchange.
TCheck MarkTrunks(const TEditContext& c, const std::string& field, const TFieldValue& v,
                  std::array<std::uint8_t, lines::kTrunkSlots>& flags) {
    // The flags are built into a fresh array and assigned only at the end, so a refusal leaves the
    // field as it was. Every trunk the list does not name ends up 0, and a number named twice just
    // sets the same flag.
    std::array<std::uint8_t, lines::kTrunkSlots> out{};
    for (std::int64_t n : std::get<std::vector<std::int64_t>>(v)) {
        // The range check comes before the narrowing to int, so a huge or negative value is
        // refused instead of being wrapped.
        const int t = n >= 0 && n <= 100000 ? TrunkOfNumber(c, static_cast<int>(n)) : -1;
        if (t < 0) return Refuse(field + ": " + std::to_string(n) + " is no trunk of the exchange");
        out[static_cast<std::size_t>(t)] = 1;
    }
    flags = out;
    return {};
}

template <typename Staged, typename Owner>
TFieldRow<Staged> TrunkListRow(std::string name, std::array<std::uint8_t, lines::kTrunkSlots> Owner::*member) {
    // The pointer to member lets one row serve both TAL and TGroup. The name is captured for the
    // refusal texts.
    return {{name, TFieldType::NumberList, true, false, refs::To(TRefKind::Trunk)},
            [member](const TEditContext& c, const Staged& s) { return TFieldValue(MarkedTrunks(c, s.*member)); },
            [member, name](const TEditContext& c, Staged& s, const TFieldValue& v) { return MarkTrunks(c, name, v, s.*member); }};
}

// One row per trigger, "Trigger.DTMF_ON" and so on.
template <typename Staged, typename Owner>
void AddTriggerRows(std::vector<TFieldRow<Staged>>& rows, const char* group,
                    std::array<std::uint8_t, lines::kTriggerCount> Owner::*member) {
    for (int k = 0; k < lines::kTriggerCount; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const std::string name = std::string(group) + "." + lines::kTriggerNames[i];
        // The getter widens the byte to a number. The setter refuses anything but exactly 0 or 1
        // and leaves the trigger unchanged when it does.
        rows.push_back({{name, TFieldType::Number, true, false, refs::Nothing()},
                        [member, i](const TEditContext&, const Staged& s) { return TFieldValue(std::int64_t{(s.*member)[i]}); },
                        [member, i, name](const TEditContext&, Staged& s, const TFieldValue& v) -> TCheck {
                            const std::int64_t n = AsNumber(v);
                            if (n != 0 && n != 1) return Refuse(name + " is 0 or 1");
                            (s.*member)[i] = static_cast<std::uint8_t>(n);
                            return {};
                        }});
    }
}

// A line's own flag per trigger, "TriggerOwn.DTMF_ON": switched back to the group (0), the
// line's value is cleared with it, as the panel's switch clears its box.
template <typename Staged, typename Owner>
void AddSwitchRows(std::vector<TFieldRow<Staged>>& rows, std::array<std::uint8_t, lines::kTriggerCount> Owner::*own,
                   std::array<std::uint8_t, lines::kTriggerCount> Owner::*value) {
    for (int k = 0; k < lines::kTriggerCount; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const std::string name = std::string("TriggerOwn.") + lines::kTriggerNames[i];
        rows.push_back({{name, TFieldType::Number, true, false, refs::Nothing()},
                        [own, i](const TEditContext&, const Staged& s) { return TFieldValue(std::int64_t{(s.*own)[i]}); },
                        [own, value, i, name](const TEditContext&, Staged& s, const TFieldValue& v) -> TCheck {
                            const std::int64_t n = AsNumber(v);
                            if (n != 0 && n != 1) return Refuse(name + " is 0 or 1");
                            (s.*own)[i] = static_cast<std::uint8_t>(n);
                            (s.*value)[i] = ValueUnderSwitch((s.*own)[i], (s.*value)[i]);
                            return {};
                        }});
    }
}

template <typename Staged>
TFieldRow<Staged> NumberKey(TRefKind kind) {
    // Put is null, so the key cannot be assigned; a record is chosen by its number, never
    // renumbered.
    return {{"Number", TFieldType::Number, false, false, refs::Own(kind)},
            [](const TEditContext&, const Staged& s) { return TFieldValue(std::int64_t{s.Number}); }, nullptr};
}

template <typename Staged>
TFieldRow<Staged> NameRow() {
    return TextRow<Staged>("Name", &Staged::Name, true, true);
}

// ---- lines ---------------------------------------------------------------------------------

struct TLineRecord : TAL {
    // Number and Name sit beside the TAL data. Store compares only the TAL part for the line and
    // queues a changed name separately.
    int Number = 0;
    std::string Name;
};

// The trunks whose closed flag the line sets itself: one switched back to the group loses
// its flag, as the panel's switch clears its box.
TFieldRow<TLineRecord> SLOffOwnRow() {
    TFieldRow<TLineRecord> row = TrunkListRow<TLineRecord>("SLOffOwn", &TAL::SLOffOwn);
    // Wraps the generic setter. `was` is taken before the inner put so the changed switches can be
    // found afterwards. On refusal the inner MarkTrunks has written nothing, so SLOff is untouched
    // too.
    row.Put = [put = row.Put](const TEditContext& c, TLineRecord& s, const TFieldValue& v) -> TCheck {
        const auto was = s.SLOffOwn;
        if (TCheck r = put(c, s, v)) return r;
        // Only the trunks switched here: what the exchange holds elsewhere stays.
        for (std::size_t t = 0; t < s.SLOff.size(); ++t)
            if (s.SLOffOwn[t] != was[t]) s.SLOff[t] = ValueUnderSwitch(s.SLOffOwn[t], s.SLOff[t]);
        return {};
    };
    return row;
}

class TLineFields final : public TRecordFields<TLineRecord> {
public:
    TLineFields() : TRecordFields(Rows()) {}
    TTableIndex Table() const override { return kTabLines; }

    std::vector<int> Numbers(const TEditContext& c, const TDataStream&) const override {
        std::vector<int> out;
        // The numbers of line slots 0 .. min(LineCount, kLineSlots) - 1. A negative LineCount
        // gives an empty list.
        for (int i = 0; i < std::min(c.LineCount, lines::kLineSlots); ++i) out.push_back(LineIndexToNumber(c.Model, i));
        return out;
    }
    bool Reachable(const TEditContext& c, const TDataStream& d, int number) const override {
        const TPort* p = PortOf(d, number);
        // A number is reachable only when a line or STA port carries it and it maps to a line
        // slot.
        return p && (p->Kind == kPortLine || p->Kind == kPortSTA) && LineOfNumber(c, number) >= 0;
    }

protected:
    TLineRecord Load(const TEditContext& c, const TDataStream& d, int number) const override {
        TLineRecord r;
        const int i = LineOfNumber(c, number);
        // For a number with no line slot the TAL part keeps its defaults.
        if (i >= 0) static_cast<TAL&>(r) = d.Lines[static_cast<std::size_t>(i)];
        // The program number lives in the port's own line record.
        if (const TPort* p = PortOf(d, number)) r.ProgramNumber = p->Line.ProgramNumber;
        r.Number = number;
        r.Name = PortName(c, d, number);
        return r;
    }
    TCheck Store(TMainClass& e, TDataStream& d, int number, const TLineRecord& before, const TLineRecord& edited,
                 std::vector<TNameChange>& names) const override {
        const TEditContext c = EditContextOf(e);
        const int i = LineOfNumber(c, number);
        TAL al = edited;
        // ProgramNumber is taken from d.Lines, so StoreLine always receives the stored value,
        // whatever the record shows. The loaded record carries the port's value, which makes
        // before and edited agree on it.
        al.ProgramNumber = d.Lines[static_cast<std::size_t>(i)].ProgramNumber;
        // StoreLine runs only when the TAL part differs. A name-only edit touches nothing but the
        // names list.
        if (static_cast<const TAL&>(edited) != static_cast<const TAL&>(before))
            if (TCheck r = StoreLine(e, d, i, al)) return r;
        // Names are not written here: the change is queued with the port-name index that lines and
        // trunks share.
        if (edited.Name != before.Name) names.push_back({TNameFile(TNameKind::Ports), PortNameIndex(c, number), edited.Name});
        return {};
    }

private:
    static std::vector<TFieldRow<TLineRecord>> Rows() {
        using R = TLineRecord;
        std::vector<TFieldRow<R>> rows{NumberKey<R>(TRefKind::Line), NameRow<R>()};
        AddTriggerRows<R>(rows, "Trigger", &TAL::Trigger);
        AddSwitchRows<R>(rows, &TAL::TriggerOwn, &TAL::Trigger);
        rows.push_back(TrunkListRow<R>("SLOff", &TAL::SLOff));
        rows.push_back(SLOffOwnRow());
        rows.push_back(WithRef(NumberRow<R>("Priority", &TAL::Priority), refs::Nothing()));
        rows.push_back(WithRef(NumberRow<R>("GGSNumber", &TAL::GGSNumber), refs::Nothing()));
        // GroupIndex refers to a group by its slot index, not by its number.
        rows.push_back(WithRef(NumberRow<R>("GroupIndex", &TAL::GroupIndex), refs::To(TRefKind::Group, TRefForm::GroupIndex)));
        rows.push_back(WithRef(TextRow<R>("DirectCall", &TAL::DirectCall), refs::Parsed(ParseDialledNumber)));
        // Edited with the program numbers.
        rows.push_back(WithRef(TextRow<R>("ProgramNumber", &TAL::ProgramNumber, false), refs::Nothing()));
        return rows;
    }
};

// ---- trunks --------------------------------------------------------------------------------

struct TTrunkRecord : TSL {
    int Number = 0;
    std::string Name;
};

class TTrunkFields final : public TRecordFields<TTrunkRecord> {
public:
    TTrunkFields() : TRecordFields(Rows()) {}
    TTableIndex Table() const override { return kTabTrunks; }

    std::vector<int> Numbers(const TEditContext& c, const TDataStream&) const override {
        std::vector<int> out;
        // The numbers of trunk slots 0 .. min(TrunkCount, kTrunkSlots) - 1.
        for (int t = 0; t < std::min(c.TrunkCount, lines::kTrunkSlots); ++t) out.push_back(TrunkIndexToNumber(c.Model, t));
        return out;
    }
    bool Reachable(const TEditContext& c, const TDataStream& d, int number) const override {
        const TPort* p = PortOf(d, number);
        // Only a trunk port whose number maps to a trunk slot is reachable.
        return p && p->Kind == kPortTrunk && TrunkOfNumber(c, number) >= 0;
    }

protected:
    TTrunkRecord Load(const TEditContext& c, const TDataStream& d, int number) const override {
        TTrunkRecord r;
        const int t = TrunkOfNumber(c, number);
        if (t >= 0) static_cast<TSL&>(r) = d.Trunks[static_cast<std::size_t>(t)];
        r.Number = number;
        r.Name = PortName(c, d, number);
        return r;
    }
    TCheck Store(TMainClass& e, TDataStream& d, int number, const TTrunkRecord& before, const TTrunkRecord& edited,
                 std::vector<TNameChange>& names) const override {
        const TEditContext c = EditContextOf(e);
        if (static_cast<const TSL&>(edited) != static_cast<const TSL&>(before))
            if (TCheck r = StoreTrunk(e, d, TrunkOfNumber(c, number), edited)) return r;
        if (edited.Name != before.Name) names.push_back({TNameFile(TNameKind::Ports), PortNameIndex(c, number), edited.Name});
        return {};
    }

private:
    static std::vector<TFieldRow<TTrunkRecord>> Rows() {
        using R = TTrunkRecord;
        std::vector<TFieldRow<R>> rows{NumberKey<R>(TRefKind::Trunk), NameRow<R>()};
        // Each pair is a field name and its TSL byte member. All of them become plain number rows
        // with no reference.
        for (auto [name, flag] : std::initializer_list<std::pair<const char*, std::uint8_t TSL::*>>{
                 {"Dir01", &TSL::Dir01}, {"Dir02", &TSL::Dir02}, {"Dir03", &TSL::Dir03}, {"Dir04", &TSL::Dir04},
                 {"Dir05", &TSL::Dir05}, {"OutgoingCall", &TSL::OutgoingCall}, {"Dir9", &TSL::Dir9},
                 {"AutoOFFSL", &TSL::AutoOFFSL}, {"FAX", &TSL::FAX}, {"TarINCall", &TSL::TarINCall},
                 {"ToneDial", &TSL::ToneDial}, {"ReplacementSignal", &TSL::ReplacementSignal},
                 {"RetreatInCall", &TSL::RetreatInCall}, {"DISA", &TSL::DISA}, {"NotInterCityTar", &TSL::NotInterCityTar},
                 {"OFFDISAForRetreatSignal", &TSL::OFFDISAForRetreatSignal},
                 {"SignalToSLForDISA", &TSL::SignalToSLForDISA}, {"ActivePauseAfter8", &TSL::ActivePauseAfter8}})
            rows.push_back(WithRef(NumberRow<R>(name, flag), refs::Nothing()));
        rows.push_back(WithRef(NumberRow<R>("DayTable", &TSL::DayTable), refs::Nothing()));
        rows.push_back(WithRef(NumberRow<R>("NightTable", &TSL::NightTable), refs::Nothing()));
        rows.push_back(WithRef(NumberRow<R>("MGDigit", &TSL::MGDigit), refs::Nothing()));
        rows.push_back(WithRef(NumberRow<R>("SLType", &TSL::SLType), refs::Nothing()));
        rows.push_back(WithRef(TextRow<R>("AutoDial", &TSL::AutoDial), refs::Nothing()));
        // BlockedWith names another trunk, so it is the only trunk field that carries a trunk
        // reference.
        rows.push_back(WithRef(NumberRow<R>("BlockedWith", &TSL::BlockedWith), refs::To(TRefKind::Trunk)));
        return rows;
    }
};

// ---- groups --------------------------------------------------------------------------------

struct TGroupRecord : TGroup {
    int Number = 0;
    std::string Name;
};

template <typename Element, std::size_t N>
TFieldRow<TGroupRecord> PlacesRow(std::string name, std::array<Element, N> TGroup::*member) {
    // The getter lists every place, empty ones as 0, so the list is always N long.
    return {{name, TFieldType::NumberList, true, false},
            [member](const TEditContext&, const TGroupRecord& s) {
                const auto& a = s.*member;
                return TFieldValue(std::vector<std::int64_t>(a.begin(), a.end()));
            },
            [member, name](const TEditContext&, TGroupRecord& s, const TFieldValue& v) -> TCheck {
                const auto& list = std::get<std::vector<std::int64_t>>(v);
                // A shorter list fills the first places and zeroes the rest; an empty list clears
                // them all. For example, [12, 15] with five places gives {12, 15, 0, 0, 0}. The
                // count field is not touched here.
                if (list.size() > N) return Refuse(name + " holds at most " + std::to_string(N) + " entries");
                std::array<Element, N> out{};
                for (std::size_t k = 0; k < list.size(); ++k) {
                    // Each entry must be from 0 to the element type's maximum before the cast, so
                    // nothing wraps on narrowing.
                    if (list[k] < 0 || list[k] > std::numeric_limits<Element>::max())
                        return Refuse(name + ": " + std::to_string(list[k]) + " is out of range");
                    out[k] = static_cast<Element>(list[k]);
                }
                s.*member = out;
                return {};
            }};
}

// The call string closes up and is counted as the panel's grid shows it, so that the
// direction tables see whether its first place is filled.
TFieldRow<TGroupRecord> CallStringRow() {
    TFieldRow<TGroupRecord> row = PlacesRow("CallString", &TGroup::CallString);
    row.Put = [put = row.Put](const TEditContext& c, TGroupRecord& s, const TFieldValue& v) -> TCheck {
        // The value is put into a copy, so a refused list leaves the staged record as it was.
        TGroupRecord edited = s;
        if (TCheck r = put(c, edited, v)) return r;
        std::array<int, groups::kCallPlaces> places{};
        std::copy(edited.CallString.begin(), edited.CallString.end(), places.begin());
        NormalizeCallString(places);
        // When the closed-up places equal the current string, nothing changes, the count included.
        // For example, with {12, 15, 0, 0, 0} stored, the input [15, 0, 12] normalises to the same
        // places and is a no-op. The input [17, 12] instead becomes {12, 17, 0, 0, 0} with a count
        // of 2. Membership is checked later, by CheckGroup when the record is stored.
        if (std::equal(places.begin(), places.end(), s.CallString.begin())) return {};
        std::copy(places.begin(), places.end(), s.CallString.begin());
        s.CallStringCount = static_cast<std::uint8_t>(std::count_if(places.begin(), places.end(), [](int n) { return n > 0; }));
        return {};
    };
    return row;
}

// A direction table of the group changes only while the panel offers it: the call string's
// first place empty, perhaps emptied by an earlier assignment of the same command.
TFieldRow<TGroupRecord> GroupTableRow(std::string name, std::uint8_t TGroup::*member) {
    TFieldRow<TGroupRecord> row = NumberRow<TGroupRecord>(name, member);
    row.Put = [put = row.Put, name](const TEditContext& c, TGroupRecord& s, const TFieldValue& v) -> TCheck {
        // The test reads the staged record through its count, which CallStringRow keeps up to
        // date. An assignment is refused while the first place is filled, even when it repeats the
        // current value.
        if (!GroupTablesChoosable(CallStringPlaces(s)))
            return Refuse(name + ": the group's direction tables are greyed while its call string is filled; empty "
                                 "CallString first");
        return put(c, s, v);
    };
    return row;
}

class TGroupFields final : public TRecordFields<TGroupRecord> {
public:
    TGroupFields() : TRecordFields(Rows()) {}
    TTableIndex Table() const override { return kTabGroups; }

    // Every group slot is listed, whatever the exchange's context.
    std::vector<int> Numbers(const TEditContext&, const TDataStream&) const override {
        std::vector<int> out;
        for (int g = 0; g < groups::kSlots; ++g) out.push_back(groups::kFirstNumber + g);
        return out;
    }
    bool Reachable(const TEditContext&, const TDataStream&, int number) const override {
        // Depends only on the number range, never on the data.
        return number >= groups::kFirstNumber && number < groups::kFirstNumber + groups::kSlots;
    }

protected:
    TGroupRecord Load(const TEditContext&, const TDataStream& d, int number) const override {
        TGroupRecord r;
        const int g = number - groups::kFirstNumber;
        if (g >= 0 && g < groups::kSlots) {
            static_cast<TGroup&>(r) = d.Groups[static_cast<std::size_t>(g)];
            // The group's name is read from the groups name file by slot index. An out-of-range
            // number yields a default record carrying just that number.
            if (d.NamesList) r.Name = d.NamesList->NameOf(TNameFile(TNameKind::Groups), g);
        }
        r.Number = number;
        return r;
    }
    TCheck Store(TMainClass& e, TDataStream& d, int number, const TGroupRecord& before, const TGroupRecord& edited,
                 std::vector<TNameChange>& names) const override {
        const int g = number - groups::kFirstNumber;
        // The TGroup part goes through StoreGroup, and so through CheckGroup, only when it
        // differs.
        if (static_cast<const TGroup&>(edited) != static_cast<const TGroup&>(before))
            if (TCheck r = StoreGroup(e, d, g, edited)) return r;
        if (edited.Name != before.Name) names.push_back({TNameFile(TNameKind::Groups), g, edited.Name});
        return {};
    }

private:
    static std::vector<TFieldRow<TGroupRecord>> Rows() {
        using R = TGroupRecord;
        std::vector<TFieldRow<R>> rows{NumberKey<R>(TRefKind::Group), NameRow<R>()};
        AddTriggerRows<R>(rows, "Trigger", &TGroup::Trigger);
        rows.push_back(WithRef(NumberRow<R>("Priority", &TGroup::Priority), refs::Nothing()));
        rows.push_back(WithRef(NumberRow<R>("GGSNumber", &TGroup::GGSNumber), refs::Nothing()));
        rows.push_back(WithRef(TextRow<R>("DirectCall", &TGroup::DirectCall), refs::Parsed(ParseDialledNumber)));
        rows.push_back(WithRef(CallStringRow(), refs::Counted(TRefKind::Line, "CallStringCount")));
        // Counted from the string and the list when they change.
        rows.push_back(WithRef(NumberRow<R>("CallStringCount", &TGroup::CallStringCount, false), refs::Nothing()));
        rows.push_back(WithRef(GroupTableRow("DayTable", &TGroup::DayTable), refs::Nothing()));
        rows.push_back(WithRef(GroupTableRow("NightTable", &TGroup::NightTable), refs::Nothing()));
        // The intercept list is counted by InterceptCount, which CheckGroup recomputes on store.
        // PlacesRow leaves that count as it was.
        rows.push_back(WithRef(PlacesRow("Intercept", &TGroup::Intercept), refs::Counted(TRefKind::Group, "InterceptCount")));
        rows.push_back(WithRef(NumberRow<R>("InterceptCount", &TGroup::InterceptCount, false), refs::Nothing()));
        rows.push_back(TrunkListRow<R>("SLOff", &TGroup::SLOff));
        return rows;
    }
};

}  // namespace

const TTableFields* LineTableFields() {
    // Each accessor builds its table once, on first call, as a function-local static, whose
    // initialisation C++ makes thread-safe. Every later call returns the same object.
    static const TLineFields fields;
    return &fields;
}
const TTableFields* TrunkTableFields() {
    static const TTrunkFields fields;
    return &fields;
}
const TTableFields* GroupTableFields() {
    static const TGroupFields fields;
    return &fields;
}

}  // namespace stanset
