// The system-phone key tables as dumps and scripts see them: by the phone's index + 1 (the
// number a console binding is written as), the console and the 48 keys as texts.
#include "engine/data_stream.h"
#include "engine/record_fields.h"
#include "engine/where_used.h"
#include "link/codecs.h"
#include "tables/features/key_tables_edit.h"

namespace stanset {

namespace {

// One table as dumps and scripts see it; Keys holds at most KeyCount texts.
struct TKeyRecord {
    int Number = 0;  // index + 1
    // -1 means no console, as in TSTAButtonTable.
    std::int32_t ConsoleBinding = -1;
    std::int32_t KeyCount = 0;
    std::vector<std::string> Keys;
};

// The model's records the exchange reports, as dumps always printed them.
int Records(const TEditContext& c, const TDataStream& d) {
    // The same clamp as KeyTablesShown, taken from the edit context.
    return std::clamp<int>(c.STACount, 0, static_cast<int>(d.STAButtons.size()));
}

class TKeyFields final : public TRecordFields<TKeyRecord> {
public:
    TKeyFields() : TRecordFields(Rows()) {}
    TTableIndex Table() const override { return kTabSTAKeys; }

    // Lists every record from 1 to Records, reachable or not.
    std::vector<int> Numbers(const TEditContext& c, const TDataStream& d) const override {
        std::vector<int> out;
        for (int i = 1; i <= Records(c, d); ++i) out.push_back(i);
        return out;
    }
    // A table the window reaches: a system phone of the port list leads to it.
    bool Reachable(const TEditContext& c, const TDataStream& d, int number) const override {
        // A number is reachable when it is in range and some system phone's GetLogSTA index equals
        // number - 1.
        if (number < 1 || number > Records(c, d)) return false;
        for (const TStaItem& i : StaChoices(d))
            if (GetLogSTA(c.Model, i.Number) == number - 1) return true;
        return false;
    }

protected:
    TKeyRecord Load(const TEditContext&, const TDataStream& d, int number) const override {
        TKeyRecord r;
        r.Number = number;
        // An out-of-range number yields a record with no binding, KeyCount 0 and no keys.
        if (number < 1 || number > static_cast<int>(d.STAButtons.size())) return r;
        const TSTAButtonTable& t = d.STAButtons[static_cast<std::size_t>(number - 1)];
        r.ConsoleBinding = t.ConsoleBinding;
        r.KeyCount = t.KeyCount;
        // A KeyCount above the array reads only the array.
        const int keys = std::clamp<int>(t.KeyCount, 0, static_cast<int>(t.KeyText.size()));
        r.Keys.assign(t.KeyText.begin(), t.KeyText.begin() + keys);
        return r;
    }
    // Keys missing from either list count as empty, so only texts that differ are stored. The
    // first refusal stops the loop; keys stored before it remain in d. Notices are dropped.
    TCheck Store(TMainClass& e, TDataStream& d, int number, const TKeyRecord& before, const TKeyRecord& edited,
                 std::vector<TNameChange>&) const override {
        const int table = number - 1;
        for (int k = 0; k < kKeysPerTable; ++k) {
            const auto at = static_cast<std::size_t>(k);
            const std::string was = at < before.Keys.size() ? before.Keys[at] : std::string();
            const std::string now = at < edited.Keys.size() ? edited.Keys[at] : std::string();
            if (now == was) continue;
            const TKeyStore r = StoreKeyText(e, d, table, k, now);
            if (r.Refused) return Refuse("KeyText[" + std::to_string(k) + "] \"" + now + "\": " + r.Refused->Message,
                                         r.Refused->Caption);
        }
        // The binding is stored only when it changed.
        if (edited.ConsoleBinding != before.ConsoleBinding)
            if (TCheck r = StoreConsoleBinding(e, d, table, edited.ConsoleBinding)) return r;
        // The table is re-encoded at once; a -1 result does not refuse the edit.
        CloseKeyTables(e, d);
        return {};
    }

private:
    static std::vector<TFieldRow<TKeyRecord>> Rows() {
        using R = TKeyRecord;
        return {WithRef(NumberRow<R>("Number", &R::Number, false), refs::Own(TRefKind::Line, TRefForm::StaIndex)),
                WithRef(NumberRow<R>("ConsoleBinding", &R::ConsoleBinding), refs::To(TRefKind::Line)),
                WithRef(NumberRow<R>("KeyCount", &R::KeyCount, false), refs::Nothing()),
                {{"KeyText", TFieldType::TextList, true, false, refs::Parsed(ParseKeyText, "KeyCount")},
                 [](const TEditContext&, const R& r) { return TFieldValue(r.Keys); },
                 [](const TEditContext&, R& r, const TFieldValue& v) -> TCheck {
                     const auto& list = std::get<std::vector<std::string>>(v);
                     // More than 48 texts is refused; a shorter list is taken as it is.
                     if (list.size() > kKeysPerTable) return Refuse("KeyText: a table holds 48 keys");
                     r.Keys = list;
                     return {};
                 }}};
    }
};

}  // namespace

const TTableFields* KeyTableFields() {
    // A single instance, built on the first call.
    static const TKeyFields fields;
    return &fields;
}

}  // namespace stanset
