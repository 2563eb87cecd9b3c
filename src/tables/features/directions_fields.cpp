// The fields of the direction tables as dumps and scripts see them: each table's name and
// its four rows as lists of numbers, empty places left off the end.
#include <algorithm>

#include "engine/data_stream.h"
#include "engine/record_fields.h"
#include "tables/features/directions_edit.h"

namespace stanset {

namespace {

// Name comes from the Naveden names file at index Number - 1.
struct TDirectionRecord {
    int Number = 0;  // 1-based
    std::string Name;
    DirectionTables::Table Rows{};
};

// Only trailing empty places are dropped, so {205,0,207,0,0} gives {205,0,207}. A stored row has
// its empties at the end, so nothing inside is lost.
TFieldValue RowValue(const DirectionTables::Row& row) {
    std::size_t end = row.size();
    while (end > 0 && row[end - 1] < 1) --end;
    return std::vector<std::int64_t>(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(end));
}

bool Filled(const DirectionTables::Row& row) {
    // A row counts as filled if any place holds a number of 1 or more.
    return std::any_of(row.begin(), row.end(), [](std::int32_t n) { return n >= 1; });
}

class TDirectionFields final : public TRecordFields<TDirectionRecord> {
public:
    TDirectionFields() : TRecordFields(Rows()) {}
    TTableIndex Table() const override { return kTabDirections; }

    std::vector<int> Numbers(const TEditContext& c, const TDataStream&) const override {
        std::vector<int> out;
        // Tables are numbered 1 to DirectionCount, bounded by the slots; a count of 0 gives none.
        for (int i = 1; i <= std::clamp(c.DirectionCount, 0, DirectionTables::kTables); ++i) out.push_back(i);
        return out;
    }
    bool Reachable(const TEditContext& c, const TDataStream&, int number) const override {
        return number >= 1 && number <= std::clamp(c.DirectionCount, 0, DirectionTables::kTables);
    }

protected:
    TDirectionRecord Load(const TEditContext&, const TDataStream& d, int number) const override {
        TDirectionRecord r;
        r.Number = number;
        // A number outside the slots loads all-zero rows.
        if (number >= 1 && number <= DirectionTables::kTables)
            r.Rows = d.Directions.Tables[static_cast<std::size_t>(number - 1)];
        if (d.NamesList) r.Name = d.NamesList->NameOf(TNameFile(TNameKind::Naveden), number - 1);
        return r;
    }
    TCheck Store(TMainClass& e, TDataStream& d, int number, const TDirectionRecord& before,
                 const TDirectionRecord& edited, std::vector<TNameChange>& names) const override {
        // Only changed, filled rows are checked. Example: Row1 empty and Row3 newly set is refused
        // with "Row3: ... Row1 is empty". Such a refusal, or one from the store, returns before a
        // name change is queued.
        if (edited.Rows != before.Rows) {
            // The store keeps no row below an empty one; a row set there would vanish unseen.
            for (std::size_t k = 1; k < edited.Rows.size(); ++k) {
                if (edited.Rows[k] == before.Rows[k] || !Filled(edited.Rows[k])) continue;
                for (std::size_t above = 0; above < k; ++above)
                    if (!Filled(edited.Rows[above]))
                        return Refuse("Row" + std::to_string(k + 1) + ": a row below an empty row is not kept; Row" +
                                      std::to_string(above + 1) + " is empty");
            }
            // Number is 1-based and the store takes the 0-based table index. Port membership is
            // checked there, not in the row setters.
            if (TCheck r = StoreDirectionRows(e, d, number - 1, edited.Rows)) return r;
        }
        if (edited.Name != before.Name) names.push_back({TNameFile(TNameKind::Naveden), number - 1, edited.Name});
        return {};
    }

private:
    // Fields come in the order Number, Name, Row1 to RowN. Each row refers to lines.
    static std::vector<TFieldRow<TDirectionRecord>> Rows() {
        using R = TDirectionRecord;
        std::vector<TFieldRow<R>> rows{
            {{"Number", TFieldType::Number, false, false, refs::Nothing()},
             [](const TEditContext&, const R& r) { return TFieldValue(std::int64_t{r.Number}); }, nullptr},
            TextRow<R>("Name", &R::Name, true, true)};
        for (int k = 0; k < DirectionTables::kRows; ++k) {
            const auto i = static_cast<std::size_t>(k);
            const std::string name = "Row" + std::to_string(k + 1);
            // i and name are captured by value, so each row's getter and setter stay bound to
            // their own row.
            rows.push_back({{name, TFieldType::NumberList, true, false, refs::To(TRefKind::Line)},
                            [i](const TEditContext&, const R& r) { return RowValue(r.Rows[i]); },
                            [i, name](const TEditContext&, R& r, const TFieldValue& v) -> TCheck {
                                const auto& list = std::get<std::vector<std::int64_t>>(v);
                                if (list.size() > DirectionTables::kPlaces)
                                    return Refuse(name + ": a row holds at most 5 numbers");
                                DirectionTables::Row row{};
                                for (std::size_t p = 0; p < list.size(); ++p) {
                                    // 0 is allowed as an empty place. The setter checks only the
                                    // range; whether the number belongs to a port is decided when
                                    // the table is stored.
                                    if (list[p] < 0 || list[p] > 99999)
                                        return Refuse(name + ": " + std::to_string(list[p]) + " is no subscriber");
                                    row[p] = static_cast<std::int32_t>(list[p]);
                                }
                                // The whole row is replaced, and places beyond the list become 0.
                                r.Rows[i] = row;
                                return {};
                            }});
        }
        return rows;
    }
};

}  // namespace

const TTableFields* DirectionTableFields() {
    // One shared instance, built on the first call.
    static const TDirectionFields fields;
    return &fields;
}

}  // namespace stanset
