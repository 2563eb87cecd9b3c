// The fields of quick conferences as dumps and scripts see them: numbered from 0, as the
// window lists them, with their names and members.
#include "engine/data_stream.h"
#include "engine/record_fields.h"
#include "tables/features/conferences_edit.h"

namespace stanset {

namespace {

// One conference as staged for a dump or script. MemberCount is reported as the record holds it,
// while Members holds only the entries that fit both that count and the Member array.
struct TConferenceFieldsRecord {
    int Number = 0;  // 0-based
    std::string Name;
    std::int32_t MemberCount = 0;
    std::vector<std::int64_t> Members;
};

class TConferenceFields final : public TRecordFields<TConferenceFieldsRecord> {
public:
    TConferenceFields() : TRecordFields(Rows()) {}
    TTableIndex Table() const override { return kTabQuickConf; }

    // The context carries no parameter block; the records the exchange reports are those
    // the decoder filled, which a dump shows as the window does.
    std::vector<int> Numbers(const TEditContext& c, const TDataStream&) const override {
        std::vector<int> out;
        for (int i = 0; i < c.ConferenceCount; ++i) out.push_back(i);
        return out;
    }
    bool Reachable(const TEditContext& c, const TDataStream&, int number) const override {
        return number >= 0 && number < c.ConferenceCount;
    }

protected:
    // Reachable and Numbers follow the context's count, but Load reads d.Conferences; a number
    // past the decoded list loads with its Number set and an empty name and member list.
    TConferenceFieldsRecord Load(const TEditContext&, const TDataStream& d, int number) const override {
        TConferenceFieldsRecord r;
        r.Number = number;
        if (number < 0 || number >= static_cast<int>(d.Conferences.size())) return r;
        const ConferenceRecord& c = d.Conferences[static_cast<std::size_t>(number)];
        r.MemberCount = c.MemberCount;
        // A negative count copies nothing, and a count above the array's size copies the whole
        // array. Example: MemberCount 7 copies the first 7 entries.
        const int n = std::clamp<int>(c.MemberCount, 0, static_cast<int>(c.Member.size()));
        r.Members.assign(c.Member.begin(), c.Member.begin() + n);
        // With no names list, Name stays empty.
        if (d.NamesList) r.Name = d.NamesList->NameOf(TNameFile(TNameKind::Conferences), number);
        return r;
    }
    // Only what differs from the loaded record is written. Changed members are stored at once; a
    // refusal returns before the name change is queued, and a changed name is only appended to
    // names for the caller to apply.
    TCheck Store(TMainClass& e, TDataStream& d, int number, const TConferenceFieldsRecord& before,
                 const TConferenceFieldsRecord& edited, std::vector<TNameChange>& names) const override {
        if (edited.Members != before.Members) {
            // The Member setter keeps every entry within 1..99999, so narrowing to int loses
            // nothing.
            const std::vector<int> members(edited.Members.begin(), edited.Members.end());
            if (TCheck r = StoreConferenceMembers(e, d, number, members)) return r;
        }
        if (edited.Name != before.Name) names.push_back({TNameFile(TNameKind::Conferences), number, edited.Name});
        return {};
    }

private:
    // Number and MemberCount have no setter and are read-only; MemberCount follows from the Member
    // list, which is counted by it.
    static std::vector<TFieldRow<TConferenceFieldsRecord>> Rows() {
        using R = TConferenceFieldsRecord;
        return {{{"Number", TFieldType::Number, false, false, refs::Nothing()},
                 [](const TEditContext&, const R& r) { return TFieldValue(std::int64_t{r.Number}); }, nullptr},
                TextRow<R>("Name", &R::Name, true, true),
                {{"MemberCount", TFieldType::Number, false, false, refs::Nothing()},
                 [](const TEditContext&, const R& r) { return TFieldValue(std::int64_t{r.MemberCount}); }, nullptr},
                {{"Member", TFieldType::NumberList, true, false, refs::Counted(TRefKind::Line, "MemberCount")},
                 [](const TEditContext&, const R& r) { return TFieldValue(r.Members); },
                 [](const TEditContext&, R& r, const TFieldValue& v) -> TCheck {
                     const auto& list = std::get<std::vector<std::int64_t>>(v);
                     // The limit is the size of the record's Member array, so a stored list always
                     // fits.
                     if (list.size() > ConferenceRecord{}.Member.size())
                         return Refuse("Member: a conference holds at most 255 members");
                     for (std::int64_t n : list)
                         if (n < 1 || n > 99999) return Refuse("Member: " + std::to_string(n) + " is no line");
                     r.Members = list;
                     // Setting MemberCount with the list keeps the two in step in the staged
                     // record.
                     r.MemberCount = static_cast<std::int32_t>(list.size());
                     return {};
                 }}};
    }
};

}  // namespace

const TTableFields* ConferenceTableFields() {
    // One instance, built on the first call and shared by every caller.
    static const TConferenceFields fields;
    return &fields;
}

}  // namespace stanset
