// The program numbers as dumps and scripts see them: one record per line with a port, its
// name and its program number. The table owns the program number; lines print it too.
#include <algorithm>

#include "engine/data_stream.h"
#include "engine/record_fields.h"
#include "link/codecs.h"
#include "tables/features/program_numbers_edit.h"

namespace stanset {

namespace {

// One dump/script record per line: its number, the name held in the port names file, and the
// program number of its port's line record.
struct TProgNumberRecord {
    int Number = 0;
    std::string Name;
    std::string ProgramNumber;
};

// The first non-null port carrying that number, or null.
TPort* PortOf(const TDataStream& d, int number) {
    for (const TPortPtr& p : d.Ports)
        if (p && p->Number == number) return p.get();
    return nullptr;
}

int NameIndex(const TEditContext& c, int number) {
    try {
        // Subtracting one gives the zero-based index of the names list. A number the conversion
        // rejects gives -1 instead of throwing.
        return NumberToLineIndex(std::to_string(number), c.Model) - 1;
    } catch (const EConvertError&) {
        return -1;
    }
}

// Numbers lists the lines that have a port, and Reachable narrows them to subscriber lines and
// system phones. Load fills a record from the model, and Store writes back only the fields that
// differ from the loaded record.
class TProgNumberFields final : public TRecordFields<TProgNumberRecord> {
public:
    TProgNumberFields() : TRecordFields(Rows()) {}
    TTableIndex Table() const override { return kTabProgNumbers; }

    std::vector<int> Numbers(const TEditContext& c, const TDataStream& d) const override {
        std::vector<int> out;
        // Bounded by both the identity's line count and the decoded lines, so neither can be
        // overrun.
        const int n = std::min<int>(c.LineCount, static_cast<int>(d.Lines.size()));
        for (int i = 0; i < n; ++i)
            if (const int number = LineIndexToNumber(c.Model, i); PortOf(d, number)) out.push_back(number);
        return out;
    }
    // The editor's rows: subscriber lines and system phones.
    bool Reachable(const TEditContext&, const TDataStream& d, int number) const override {
        const TPort* p = PortOf(d, number);
        return p && (p->Kind == kPortLine || p->Kind == kPortSTA);
    }
    TCheck Finish(TMainClass& e, TDataStream& d) const override {
        // Duplicates are checked over all shown ports at once, not in Store, so records that swap
        // two numbers are not refused halfway through. A refusal skips the encode.
        if (TCheck r = CheckDuplicateProgramNumbers(ShownProgramNumbers(d))) return r;
        // A number no script changed that its entry cannot hold keeps the entry as read.
        EncodeProgramNumbers(e, d);
        return {};
    }

protected:
    TProgNumberRecord Load(const TEditContext& c, const TDataStream& d, int number) const override {
        TProgNumberRecord r;
        r.Number = number;
        const int i = NameIndex(c, number);
        // The name stays empty when the number has no line index or there is no names list.
        if (i >= 0 && d.NamesList) r.Name = d.NamesList->NameOf(TNameFile(TNameKind::Ports), i);
        if (const TPort* p = PortOf(d, number)) r.ProgramNumber = p->Line.ProgramNumber;
        return r;
    }
    TCheck Store(TMainClass& e, TDataStream& d, int number, const TProgNumberRecord& before,
                 const TProgNumberRecord& edited, std::vector<TNameChange>& names) const override {
        const TEditContext c = EditContextOf(e);
        // A number checked only when it changes, so an entry read from the exchange that breaks
        // the rule still loads and stores back untouched.
        if (edited.ProgramNumber != before.ProgramNumber) {
            if (TCheck r = CheckProgramNumber(edited.ProgramNumber)) return r;
            PortOf(d, number)->Line.ProgramNumber = edited.ProgramNumber;
        }
        // Name changes are queued in `names` rather than written here.
        if (edited.Name != before.Name) names.push_back({TNameFile(TNameKind::Ports), NameIndex(c, number), edited.Name});
        return {};
    }

private:
    static std::vector<TFieldRow<TProgNumberRecord>> Rows() {
        using R = TProgNumberRecord;
        std::vector<TFieldRow<R>> rows{
            {{"Number", TFieldType::Number, false, false, refs::Own(TRefKind::Line)},
             [](const TEditContext&, const R& s) { return TFieldValue(std::int64_t{s.Number}); }, nullptr},
            TextRow<R>("Name", &R::Name, true, true),
            // Blanks go, as the editor removes them before storing.
            {{"ProgramNumber", TFieldType::Text, true, false, refs::Nothing()},
             [](const TEditContext&, const R& s) { return TFieldValue(s.ProgramNumber); },
             [](const TEditContext&, R& s, const TFieldValue& v) -> TCheck {
                 // std::get throws std::bad_variant_access if the value does not hold a string.
                 std::string pn = std::get<std::string>(v);
                 // Spaces are removed anywhere in the text, so "1 034" becomes "1034".
                 pn.erase(std::remove(pn.begin(), pn.end(), ' '), pn.end());
                 s.ProgramNumber = pn;
                 return {};
             }},
        };
        return rows;
    }
};

}  // namespace

const TTableFields* ProgNumberTableFields() {
    // Built once on the first call; C++ makes that initialisation thread-safe.
    static const TProgNumberFields fields;
    return &fields;
}

}  // namespace stanset
