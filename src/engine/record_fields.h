// The machinery behind a table's field declarations: one row per field with its getter
// and setter on an edited copy of a record, so that a table declares rows, not code.
#pragma once

#include <functional>
#include <limits>

#include "engine/fields.h"

namespace stanset {

template <typename Staged>
struct TFieldRow {
    TFieldInfo Info;
    std::function<TFieldValue(const TEditContext&, const Staged&)> Get;
    // Null for a field no window edits. A refusal when the value has no place in the record.
    std::function<TCheck(const TEditContext&, Staged&, const TFieldValue&)> Put;
};

// A table whose records are edited as a whole: loaded into a Staged copy, changed field by
// field, then stored through the window's rules.
template <typename Staged>
class TRecordFields : public TTableFields {
public:
    explicit TRecordFields(std::vector<TFieldRow<Staged>> rows) : rows_(std::move(rows)) {
        for (const auto& r : rows_) info_.push_back(r.Info);
    }
    const std::vector<TFieldInfo>& Fields() const override { return info_; }

    std::vector<std::optional<TFieldValue>> Values(const TEditContext& c, const TDataStream& d,
                                                   int number) const override {
        const Staged s = Load(c, d, number);
        std::vector<std::optional<TFieldValue>> out;
        for (const auto& r : rows_) {
            TFieldValue v = r.Get(c, s);
            const auto* text = std::get_if<std::string>(&v);
            if (r.Info.OmitEmpty && text && text->empty()) out.emplace_back();
            else out.emplace_back(std::move(v));
        }
        return out;
    }

    TCheck Apply(TMainClass& e, TDataStream& d, int number, const TFieldChanges& changes,
                 std::vector<TNameChange>& names) const override {
        const TEditContext c = EditContextOf(e);
        const Staged before = Load(c, d, number);
        Staged edited = before;
        bool changed = false;
        for (const auto& [field, value] : changes) {
            const auto& row = rows_.at(static_cast<std::size_t>(field));
            if (row.Get(c, edited) == value) continue;
            if (!row.Put) return Refuse(row.Info.Name + " is not editable");
            if (TCheck r = row.Put(c, edited, value)) return r;
            changed = true;
        }
        if (!changed) return {};
        return Store(e, d, number, before, edited, names);
    }

protected:
    virtual Staged Load(const TEditContext& c, const TDataStream& d, int number) const = 0;
    virtual TCheck Store(TMainClass& e, TDataStream& d, int number, const Staged& before, const Staged& edited,
                         std::vector<TNameChange>& names) const = 0;

private:
    std::vector<TFieldRow<Staged>> rows_;
    std::vector<TFieldInfo> info_;
};

// ---- row helpers -------------------------------------------------------------------------

inline std::int64_t AsNumber(const TFieldValue& v) { return std::get<std::int64_t>(v); }

// A number field bound to a member of the record; values outside the member's type are
// refused before any rule sees them.
template <typename Staged, typename Member, typename Owner>
TFieldRow<Staged> NumberRow(std::string name, Member Owner::*member, bool editable = true) {
    TFieldRow<Staged> row{{std::move(name), TFieldType::Number, editable, false},
                          [member](const TEditContext&, const Staged& s) {
                              return TFieldValue(static_cast<std::int64_t>(s.*member));
                          },
                          nullptr};
    if (editable) {
        row.Put = [member, name = row.Info.Name](const TEditContext&, Staged& s, const TFieldValue& v) -> TCheck {
            const std::int64_t n = AsNumber(v);
            if (n < std::numeric_limits<Member>::min() || n > std::numeric_limits<Member>::max())
                return Refuse(name + ": " + std::to_string(n) + " is out of range");
            s.*member = static_cast<Member>(n);
            return {};
        };
    }
    return row;
}

template <typename Staged, typename Owner>
TFieldRow<Staged> TextRow(std::string name, std::string Owner::*member, bool editable = true, bool omitEmpty = false) {
    TFieldRow<Staged> row{{std::move(name), TFieldType::Text, editable, omitEmpty},
                          [member](const TEditContext&, const Staged& s) { return TFieldValue(s.*member); }, nullptr};
    // A name left out when empty is what a person typed: it names no line.
    if (omitEmpty) row.Info.Ref = refs::Nothing();
    if (editable)
        row.Put = [member](const TEditContext&, Staged& s, const TFieldValue& v) -> TCheck {
            s.*member = std::get<std::string>(v);
            return {};
        };
    return row;
}

// The row with what its value names declared (engine/fields.h).
template <typename Staged>
TFieldRow<Staged> WithRef(TFieldRow<Staged> row, TFieldRef ref) {
    row.Info.Ref = std::move(ref);
    return row;
}

}  // namespace stanset
