// The fields of the system-wide settings and the time settings as dumps and scripts see
// them: each table is one record.
#include "engine/data_stream.h"
#include "engine/record_fields.h"
#include "tables/features/all_sys_edit.h"
#include "tables/features/time_settings_edit.h"

namespace stanset {

namespace {

// A table with exactly one record, numbered 0; every other number is unreachable.
template <typename Staged>
class TOneRecordFields : public TRecordFields<Staged> {
public:
    using TRecordFields<Staged>::TRecordFields;
    bool OneRecord() const override { return true; }
    std::vector<int> Numbers(const TEditContext&, const TDataStream&) const override { return {0}; }
    bool Reachable(const TEditContext&, const TDataStream&, int number) const override { return number == 0; }
};

// ---- system-wide settings --------------------------------------------------------------------

class TAllSysFields final : public TOneRecordFields<TAllSys> {
public:
    TAllSysFields() : TOneRecordFields(Rows()) {}
    TTableIndex Table() const override { return kTabAllSys; }

protected:
    // The record number is ignored, and the record is a copy of d.AllSys.
    TAllSys Load(const TEditContext&, const TDataStream& d, int) const override { return d.AllSys; }
    TCheck Store(TMainClass& e, TDataStream& d, int, const TAllSys&, const TAllSys& edited,
                 std::vector<TNameChange>&) const override {
        // The whole edited record goes to StoreAllSys and its check is returned. The loaded record
        // is not compared, and no names change.
        return StoreAllSys(e, d, edited);
    }

private:
    // One row per kFlagInfo entry, in that order, then DayModeStart and NightModeStart as text.
    static std::vector<TFieldRow<TAllSys>> Rows() {
        std::vector<TFieldRow<TAllSys>> rows;
        for (const allsys::TFlagInfo& f : allsys::kFlagInfo) {
            const std::string name = f.Name;
            rows.push_back({{name, TFieldType::Number, true, false, refs::Nothing()},
                            [member = f.Field](const TEditContext&, const TAllSys& a) {
                                return TFieldValue(std::int64_t{a.*member});
                            },
                            [member = f.Field, name](const TEditContext&, TAllSys& a, const TFieldValue& v) -> TCheck {
                                const std::int64_t n = AsNumber(v);
                                // Only 0 and 1 are accepted; 2, for example, is refused and the
                                // flag is left as it was.
                                if (n != 0 && n != 1) return Refuse(name + " is 0 or 1");
                                a.*member = static_cast<std::uint8_t>(n);
                                return {};
                            }});
        }
        for (const auto& field : {std::pair{"DayModeStart", &TAllSys::DayModeStart},
                                  std::pair{"NightModeStart", &TAllSys::NightModeStart}}) {
            // Named copies: clang before 16 captures no structured binding.
            const std::string name = field.first;
            const auto member = field.second;
            rows.push_back({{name, TFieldType::Text, true, false, refs::Nothing()},
                            [member](const TEditContext&, const TAllSys& a) { return TFieldValue(ModeTimeText(a.*member)); },
                            [member, name](const TEditContext&, TAllSys& a, const TFieldValue& v) -> TCheck {
                                const std::string& text = std::get<std::string>(v);
                                // Text that ParseModeTime rejects is refused.
                                if (!ParseModeTime(text, a.*member))
                                    return Refuse(name + ": \"" + text + "\" is no time of day (HH:MM:SS)");
                                return {};
                            }});
        }
        return rows;
    }
};

// ---- time settings -----------------------------------------------------------------------------

// "T10" ... "T35": the values in seconds; "Step.T10" and "DefaultSteps.T10" as the exchange
// states them.
// The values as staged, with the record the model holds: a value equal to the one held is
// always taken, wherever it lies.
struct TTimeRecord : TTimeSettings {
    // Filled at Load and never touched by the setters, so CheckTimeValue always compares against
    // the held settings rather than the staged edits.
    TTimeSettings Held;
};

class TTimeSettingsFields final : public TOneRecordFields<TTimeRecord> {
public:
    TTimeSettingsFields() : TOneRecordFields(Rows()) {}
    TTableIndex Table() const override { return kTabTimeSettings; }

protected:
    // Both the staged values and Held start as copies of d.TimeSettings.
    TTimeRecord Load(const TEditContext&, const TDataStream& d, int) const override {
        TTimeRecord r;
        static_cast<TTimeSettings&>(r) = d.TimeSettings;
        r.Held = d.TimeSettings;
        return r;
    }
    TCheck Store(TMainClass& e, TDataStream& d, int, const TTimeRecord&, const TTimeRecord& edited,
                 std::vector<TNameChange>&) const override {
        // The result of StoreTimeSettings is not used, so this store always reports success.
        StoreTimeSettings(e, d, edited);
        return {};
    }

private:
    // The order is every value row, then every Step row, then every DefaultSteps row, each group
    // in parameter-table order.
    static std::vector<TFieldRow<TTimeRecord>> Rows() {
        std::vector<TFieldRow<TTimeRecord>> values, steps, defaults;
        for (int k = 0; k < kTimeParameters; ++k) {
            const auto i = static_cast<std::size_t>(k);
            const std::string label = kTimeParameterTable[i].Label;
            values.push_back({{label, TFieldType::Decimal, true, false},
                              [i](const TEditContext&, const TTimeRecord& t) { return TFieldValue(double{t.Value[i]}); },
                              [k, i](const TEditContext& c, TTimeRecord& t, const TFieldValue& v) -> TCheck {
                                  // The value is checked by parameter index against Held and kept
                                  // as a float, so a value such as 0.1 is stored as the nearest
                                  // float.
                                  const double seconds = std::get<double>(v);
                                  if (TCheck r = CheckTimeValue(c, t.Held, k, seconds)) return r;
                                  t.Value[i] = static_cast<float>(seconds);
                                  return {};
                              }});
            // Step and DefaultSteps rows have no setter and are read-only.
            steps.push_back({{"Step." + label, TFieldType::Decimal, false, false},
                             [i](const TEditContext&, const TTimeRecord& t) { return TFieldValue(double{t.Step[i]}); },
                             nullptr});
            defaults.push_back({{"DefaultSteps." + label, TFieldType::Number, false, false, refs::Nothing()},
                                [i](const TEditContext&, const TTimeRecord& t) {
                                    return TFieldValue(std::int64_t{t.DefaultSteps[i]});
                                },
                                nullptr});
        }
        values.insert(values.end(), steps.begin(), steps.end());
        values.insert(values.end(), defaults.begin(), defaults.end());
        return values;
    }
};

}  // namespace

const TTableFields* AllSysTableFields() {
    // One shared instance, built on the first call.
    static const TAllSysFields fields;
    return &fields;
}
const TTableFields* TimeSettingsTableFields() {
    // One shared instance, built on the first call.
    static const TTimeSettingsFields fields;
    return &fields;
}

}  // namespace stanset
