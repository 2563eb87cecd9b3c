// The fields of intercoms and loudspeaker channels as dumps and scripts see them.
#include "engine/data_stream.h"
#include "engine/record_fields.h"
#include "tables/features/intercoms_edit.h"

namespace stanset {

namespace {

// A 0/1 switch column that reads as a number. A write of anything other than 0 or 1 is refused
// with the field's name, so a raw byte such as 2 can be read but not written back through this
// row.
template <typename Staged>
TFieldRow<Staged> SwitchRow(std::string name, std::uint8_t Staged::*member) {
    return {{name, TFieldType::Number, true, false, refs::Nothing()},
            [member](const TEditContext&, const Staged& s) { return TFieldValue(std::int64_t{s.*member}); },
            [member, name](const TEditContext&, Staged& s, const TFieldValue& v) -> TCheck {
                const std::int64_t n = AsNumber(v);
                if (n != 0 && n != 1) return Refuse(name + " is 0 or 1");
                s.*member = static_cast<std::uint8_t>(n);
                return {};
            }};
}

// The record number as a column with no setter.
template <typename Staged>
TFieldRow<Staged> NumberKey() {
    return {{"Number", TFieldType::Number, false, false, refs::Nothing()},
            [](const TEditContext&, const Staged& s) { return TFieldValue(std::int64_t{s.Number}); }, nullptr};
}

// Counts from 1: OneTo(3) gives 1, 2, 3, and a count of 0 or less gives none.
std::vector<int> OneTo(int count) {
    std::vector<int> out;
    for (int i = 1; i <= count; ++i) out.push_back(i);
    return out;
}

// Without a names list every name reads as empty.
std::string NameOf(const TDataStream& d, TNameKind kind, int index) {
    return d.NamesList ? d.NamesList->NameOf(TNameFile(kind), index) : std::string();
}

// ---- intercoms -------------------------------------------------------------------------------

struct TIntercomRecord {
    int Number = 0;  // 1-based
    std::string Name;
    std::uint8_t AllALOpening = 0, ResetInCall = 0, DTMFOpening = 0;
    std::string DayTable, NightTable, LinkPort, OpenCode;

    // Built in TDf's member order, so comparing two Df() results looks at the table fields only,
    // not at Number or Name.
    TDf Df() const { return {AllALOpening, ResetInCall, DTMFOpening, DayTable, NightTable, LinkPort, OpenCode}; }
};

// The model's count bounded by the records, as dumps always printed it; a window reaches
// only those the engine has slots for, the rest could not be stored.
constexpr int kEngineSlots = 10;

// These counts ignore the engine's slots. With IntercomCount 12 and at least 12 records, Numbers
// lists 1 to 12 while Reachable stops at 10.
int IntercomRecords(const TDataStream& d) { return std::min<int>(d.IntercomCount, static_cast<int>(d.Intercoms.size())); }
int ChannelRecords(const TDataStream& d) { return std::min<int>(d.GGSCount, static_cast<int>(d.GGS.size())); }

class TIntercomFields final : public TRecordFields<TIntercomRecord> {
public:
    TIntercomFields() : TRecordFields(Rows()) {}
    TTableIndex Table() const override { return kTabIntercoms; }
    std::vector<int> Numbers(const TEditContext&, const TDataStream& d) const override { return OneTo(IntercomRecords(d)); }
    bool Reachable(const TEditContext&, const TDataStream& d, int number) const override {
        return number >= 1 && number <= std::min(IntercomRecords(d), kEngineSlots);
    }

protected:
    TIntercomRecord Load(const TEditContext&, const TDataStream& d, int number) const override {
        TIntercomRecord r;
        r.Number = number;
        // A number outside the record array gives a record holding only its number. Record n reads
        // element n - 1 and name index n - 1.
        if (number < 1 || number > static_cast<int>(d.Intercoms.size())) return r;
        const TDf& f = d.Intercoms[static_cast<std::size_t>(number - 1)];
        r.Name = NameOf(d, TNameKind::Df, number - 1);
        r.AllALOpening = f.AllALOpening;
        r.ResetInCall = f.ResetInCall;
        r.DTMFOpening = f.DTMFOpening;
        r.DayTable = f.DayTable;
        r.NightTable = f.NightTable;
        r.LinkPort = f.LinkPort;
        r.OpenCode = f.OpenCode;
        return r;
    }
    TCheck Store(TMainClass& e, TDataStream& d, int number, const TIntercomRecord& before,
                 const TIntercomRecord& edited, std::vector<TNameChange>& names) const override {
        const TDf df = edited.Df();
        // The table fields are checked and stored only when one of them changed. A refusal from
        // either step returns before the name is queued.
        if (edited.Df() != before.Df()) {
            if (TCheck r = CheckIntercom(e, d, number - 1, df)) return r;
            if (TCheck r = StoreIntercomEdit(e, d, number - 1, df)) return r;
            // A new port changes which ports are attached, so the port kinds are rebuilt at once.
            if (edited.LinkPort != before.LinkPort) RefreshAttachedPorts(e, d);
        }
        // The name is not stored here; the change is queued for the caller to apply.
        if (edited.Name != before.Name) names.push_back({TNameFile(TNameKind::Df), number - 1, edited.Name});
        return {};
    }

private:
    static std::vector<TFieldRow<TIntercomRecord>> Rows() {
        using R = TIntercomRecord;
        return {NumberKey<R>(),
                TextRow<R>("Name", &R::Name, true, true),
                SwitchRow<R>("AllALOpening", &R::AllALOpening),
                SwitchRow<R>("ResetInCall", &R::ResetInCall),
                SwitchRow<R>("DTMFOpening", &R::DTMFOpening),
                WithRef(TextRow<R>("DayTable", &R::DayTable), refs::Nothing()),
                WithRef(TextRow<R>("NightTable", &R::NightTable), refs::Nothing()),
                WithRef(TextRow<R>("LinkPort", &R::LinkPort), refs::To(TRefKind::Port)),
                WithRef(TextRow<R>("OpenCode", &R::OpenCode), refs::Nothing())};
    }
};

// ---- loudspeaker channels --------------------------------------------------------------------

struct TChannelRecord {
    int Number = 0;  // 1-based
    std::string Name;
    std::uint8_t AutoOff = 0;
    std::string LinkPort;
};

class TChannelFields final : public TRecordFields<TChannelRecord> {
public:
    TChannelFields() : TRecordFields(Rows()) {}
    TTableIndex Table() const override { return kTabGGS; }
    std::vector<int> Numbers(const TEditContext&, const TDataStream& d) const override { return OneTo(ChannelRecords(d)); }
    bool Reachable(const TEditContext&, const TDataStream& d, int number) const override {
        return number >= 1 && number <= std::min(ChannelRecords(d), kEngineSlots);
    }

protected:
    TChannelRecord Load(const TEditContext&, const TDataStream& d, int number) const override {
        TChannelRecord r;
        r.Number = number;
        if (number < 1 || number > static_cast<int>(d.GGS.size())) return r;
        const TGGS& g = d.GGS[static_cast<std::size_t>(number - 1)];
        r.Name = NameOf(d, TNameKind::GGS, number - 1);
        r.AutoOff = g.AutoOff;
        r.LinkPort = g.LinkPort;
        return r;
    }
    TCheck Store(TMainClass& e, TDataStream& d, int number, const TChannelRecord& before, const TChannelRecord& edited,
                 std::vector<TNameChange>& names) const override {
        // A channel's table fields are only AutoOff and LinkPort, so these two decide whether it
        // is checked and stored.
        if (edited.AutoOff != before.AutoOff || edited.LinkPort != before.LinkPort) {
            const TGGS g{edited.AutoOff, edited.LinkPort};
            if (TCheck r = CheckLoudspeaker(e, d, number - 1, g)) return r;
            if (TCheck r = StoreLoudspeakerEdit(e, d, number - 1, g)) return r;
            // As for intercoms, a changed port rebuilds the kinds of the attached ports.
            if (edited.LinkPort != before.LinkPort) RefreshAttachedPorts(e, d);
        }
        if (edited.Name != before.Name) names.push_back({TNameFile(TNameKind::GGS), number - 1, edited.Name});
        return {};
    }

private:
    static std::vector<TFieldRow<TChannelRecord>> Rows() {
        using R = TChannelRecord;
        return {NumberKey<R>(), TextRow<R>("Name", &R::Name, true, true), SwitchRow<R>("AutoOff", &R::AutoOff),
                WithRef(TextRow<R>("LinkPort", &R::LinkPort), refs::To(TRefKind::Port))};
    }
};

}  // namespace

const TTableFields* IntercomTableFields() {
    // Built on the first call; the returned pointer stays valid for the rest of the program.
    static const TIntercomFields fields;
    return &fields;
}
const TTableFields* LoudspeakerTableFields() {
    static const TChannelFields fields;
    return &fields;
}

}  // namespace stanset
