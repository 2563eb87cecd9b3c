// set reaches what the windows edit: on every sample the simulator offers, each declared
// field a window edits takes a value the sample holds elsewhere and the dump then shows
// it; each field the dump prints that no window edits is refused as not editable.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>

#include "cli/config_json.h"
#include "cli/set_command.h"
#include "engine/data_stream.h"
#include "support/fake_line.h"
#include "support/recording_ui.h"
#include "support/set_fixture.h"
#include "tables/features/time_settings_edit.h"
#include "tables/lines/groups_edit.h"
#include "tables/lines/subscriber_lines_edit.h"

namespace stanset {
namespace {

using cli::TJson;
using cli::TSetOutcome;

// A sample file loaded as set loads it, the names in memory.
struct TLoaded {
    TLoaded(const std::string& file, const std::string& workDir)
        : engine(ui, TEngineOptions{.workDir = workDir, .device = {}, .line = &line}) {
        loaded = LoadConfiguration(engine, data, files, file, ui) == TLoadResult::Loaded;
    }
    TJson Dump(const cli::TCliTable& t) const {
        cli::TSelection only{};
        only[t.index] = true;
        return cli::DumpConfiguration(engine, data, files.Status, only)[t.name];
    }
    // One record as dump prints it (names as set would store them).
    TJson Record(const TTableFields& fields, int number) const {
        TJson r = TJson::object();
        const auto values = fields.Values(EditContextOf(engine), data, number);
        for (std::size_t k = 0; k < values.size(); ++k)
            if (values[k]) cli::PutField(r, fields.Fields()[k].Name, cli::ValueJson(*values[k]));
        return r;
    }
    // Fields of the record known by key ("" for a table of one record).
    TSetOutcome Set(const cli::TCliTable& t, const std::string& key,
                    const std::vector<std::pair<std::string, TJson>>& values) {
        cli::TSelection held{};
        held[t.index] = true;
        return Set(t.name, held, key, values);
    }
    TSetOutcome Set(const std::string& table, const cli::TSelection& held, const std::string& key,
                    const std::vector<std::pair<std::string, TJson>>& values) {
        std::vector<cli::TAssignment> list;
        for (const auto& [field, value] : values) {
            const std::string path = key.empty() ? field : key + "." + field;
            list.push_back({table + "." + path, table, path, std::nullopt, value});
        }
        TSetOutcome outcome = cli::ApplyAssignments(engine, data, files.Status, held, list);
        // Names reach the names list once a command is accepted, as set stores them.
        if (outcome.code == TSetOutcome::Accepted)
            for (const TNameChange& n : outcome.names) data.NamesList->StoreName(n.File, n.Index, n.Name);
        return outcome;
    }

    testing::RecordingUI ui;
    testing::FakeLine line;
    TMainClass engine;
    TDataStream data;
    TFileList files;
    bool loaded = false;
};

// The records of a dumped table with the number set knows each by (0 for a table of one).
std::vector<std::pair<std::string, const TJson*>> Records(const TJson& table) {
    std::vector<std::pair<std::string, const TJson*>> out;
    if (!table.is_array()) return {{"", &table}};
    for (const TJson& r : table) {
        const TJson& key = r.contains("Entry") ? r["Entry"] : r["Number"];
        out.emplace_back(key.is_string() ? key.get<std::string>() : key.dump(), &r);
    }
    return out;
}

int NumberOf(const std::string& key) { return key.empty() ? 0 : std::stoi(key); }

// A field of a record by its dotted name; a name left out of the dump is empty.
TJson ValueAt(const TJson& record, const std::string& field) {
    const TJson* at = &record;
    for (std::size_t from = 0;;) {
        const auto dot = field.find('.', from);
        const auto it = at->find(field.substr(from, dot == std::string::npos ? dot : dot - from));
        if (it == at->end()) return std::string();
        at = &*it;
        if (dot == std::string::npos) return *at;
        from = dot + 1;
    }
}

std::string Parent(const std::string& field) {
    const auto dot = field.rfind('.');
    return dot == std::string::npos ? std::string() : field.substr(0, dot);
}

int TriggerOf(const std::string& field) {
    for (int k = 0; k < lines::kTriggerCount; ++k)
        for (const char* group : {"Trigger.", "TriggerOwn."})
            if (field == group + std::string(lines::kTriggerNames[static_cast<std::size_t>(k)])) return k;
    return -1;
}

int TimeParameterOf(const std::string& field) {
    for (int k = 0; k < kTimeParameters; ++k)
        if (field == kTimeParameterTable[static_cast<std::size_t>(k)].Label) return k;
    return -1;
}

// What the dump prints that no window edits: the keys, the counts the rules keep, what
// the exchange states, and the program number a line shows but its own window edits.
bool PrintedOnly(const std::string& table, const std::string& field) {
    static const std::set<std::string> kFields{
        "bwbooks.Section", "groups.CallStringCount", "groups.InterceptCount", "conferences.MemberCount",
        "stakeys.KeyCount", "redirects.State", "lines.ProgramNumber"};
    // A phone book's entry is known by its Entry; its Number is the phone number.
    const bool key = field == "Entry" || (field == "Number" && table != "commonbook" && table != "bwbooks");
    return key || field.starts_with("Step.") || field.starts_with("DefaultSteps.") ||
           kFields.count(table + "." + field) > 0;
}

// Fields whose control the window disables on this exchange: they keep their value.
std::optional<std::string> NeverEditedHere(const TEditContext& c, TTableIndex table, const std::string& field) {
    const int trigger = TriggerOf(field);
    if (table == kTabLines && trigger >= 0 && !LineTriggerEditable(c, trigger))
        return "the line panel disables this trigger here";
    if (table == kTabGroups && trigger >= 0 && !GroupTriggerEditable(c, trigger))
        return "the group panel disables this trigger here";
    if (table == kTabTrunks && field == "ActivePauseAfter8" && !c.GateB()) return "the pause after 8 needs 24,4";
    if (table == kTabTimeSettings && TimeParameterOf(field) >= 0 && !TimeParameterOffered(c, TimeParameterOf(field)))
        return "the time-settings editor does not offer this parameter here";
    return std::nullopt;
}

// One try: the field's value and any other field the window changes with it.
using TTry = std::vector<std::pair<std::string, TJson>>;

// Where no other record holds a value the window takes, what a person would pick there.
std::vector<TTry> Chosen(const TEditContext& c, const TLoaded& s, TTableIndex table, const TFieldInfo& info,
                         int number, const TJson& now) {
    std::vector<TTry> out;
    const std::string& field = info.Name;
    // A check box takes its other state; a line's trigger with its switch set to the line's own.
    if (now == 0 || now == 1) {
        out.push_back({{field, 1 - now.get<int>()}});
        if (table == kTabLines && field.starts_with("Trigger."))
            out.push_back({{"TriggerOwn." + field.substr(8), 1}, {field, 1 - now.get<int>()}});
    }
    // The names files of a sample are empty.
    if (info.OmitEmpty) out.push_back({{field, "Склад №2"}});
    // A group's call string holds lines of the group.
    if (table == kTabGroups && field == "CallString") {
        std::vector<int> members = GroupMemberNumbers(c, s.data, number - groups::kFirstNumber);
        std::sort(members.begin(), members.end());
        if (members.size() > groups::kCallPlaces) members.resize(groups::kCallPlaces);
        // The string as it shows them: filled places ascending, then empty ones.
        auto shown = [](std::vector<int> places) {
            places.resize(groups::kCallPlaces, 0);
            return places;
        };
        out.push_back({{field, shown(members)}});
        if (!members.empty()) out.push_back({{field, shown({members.begin(), members.end() - 1})}});
    }
    // A closed trunk of a line's own, on a trunk of the port list: the switch and the tick.
    if (const std::vector<int> trunks = TrunkPortNumbers(s.data);
        table == kTabLines && (field == "SLOff" || field == "SLOffOwn") && !trunks.empty()) {
        const TJson closed = TJson::array({trunks.front()});
        out.push_back({{field == "SLOff" ? "SLOffOwn" : "SLOff", closed}, {field, closed}});
    }
    // The time settings move by the editor's "+" and "-" steps.
    if (const int k = TimeParameterOf(field); table == kTabTimeSettings && k >= 0)
        for (int direction : {+1, -1}) {
            float value = s.data.TimeSettings.Value[static_cast<std::size_t>(k)];
            if (StepTimeValue(s.data.TimeSettings, k, direction, value)) out.push_back({{field, double{value}}});
        }
    return out;
}

// The values to try on a field: those other records hold in it, then those its sibling
// fields (Trigger.DTMF_ON beside Trigger.Redirect_OFF, T10 beside T11) hold.
std::vector<TJson> HeldValues(const TTableFields& fields, const TJson& table, const std::string& field) {
    std::vector<TJson> out;
    auto add = [&](const TJson& v) {
        if (std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
    };
    const auto records = Records(table);
    for (const auto& [key, r] : records) add(ValueAt(*r, field));
    const TJson example = out.empty() ? TJson() : out.front();
    for (const TFieldInfo& sibling : fields.Fields())
        if (sibling.Editable && sibling.Name != field && Parent(sibling.Name) == Parent(field))
            for (const auto& [key, r] : records)
                if (const TJson v = ValueAt(*r, sibling.Name); v.type() == example.type()) add(v);
    return out;
}

// A value of the same shape that differs from v.
TJson Changed(const TJson& v) {
    if (v.is_number_integer()) return v.get<std::int64_t>() + 1;
    if (v.is_number()) return v.get<double>() + 1;
    if (v.is_string()) return v.get<std::string>() + "1";
    if (v.is_array()) {
        TJson list = v;
        list.push_back(v.empty() || v[0].is_number() ? TJson(1) : TJson("1"));
        return list;
    }
    return TJson(1);
}

// One test a sample, so that the samples run side by side.
class SetFields : public ::testing::TestWithParam<sim::SampleOptions> {};

TEST_P(SetFields, EveryFieldAWindowEditsTakesAValueAndEveryOtherIsRefused) {
    constexpr std::size_t kTriesPerRecord = 3;
    const sim::SampleOptions& sample = GetParam();
    const std::string file = testing::AnySampleFile(sample);
    testing::TempDir dir;
    auto fresh = [&] { return std::make_unique<TLoaded>(file, dir.Path()); };
    auto s = fresh();
    ASSERT_TRUE(s->loaded);
    const TEditContext c = EditContextOf(s->engine);
    // What identifies the exchange is no setting.
    const TJson identity = cli::IdentityJson(s->files.Status);
    for (const auto& [name, value] : identity.items())
        EXPECT_EQ(s->Set("identity", {}, "", {{name, Changed(value)}}).code, TSetOutcome::NotEditable) << name;

    for (const cli::TCliTable& t : cli::kCliTables) {
        SCOPED_TRACE(t.name);
        const TTableFields* fields = FieldsOf(t.index);
        if (!fields) {
            // A table no window edits: any change of what it prints is refused.
            const TJson table = s->Dump(t);
            for (const auto& [name, value] : table.items())
                EXPECT_EQ(s->Set(t, "", {{name, Changed(value)}}).code, TSetOutcome::NotEditable) << name;
            continue;
        }
        // The records, and the values to try, as the sample holds them.
        const TJson original = s->Dump(t);
        const auto records = Records(original);
        if (records.empty()) continue;
        for (const TFieldInfo& info : fields->Fields()) {
            SCOPED_TRACE(info.Name);
            EXPECT_EQ(info.Editable, !PrintedOnly(t.name, info.Name)) << t.name << "." << info.Name;
            if (!info.Editable) {
                const std::string& key = records.front().first;
                const TJson now = s->Record(*fields, NumberOf(key));
                EXPECT_EQ(s->Set(t, key, {{info.Name, Changed(ValueAt(now, info.Name))}}).code,
                          TSetOutcome::NotEditable);
                continue;
            }
            if (NeverEditedHere(c, t.index, info.Name)) continue;

            const std::vector<TJson> held = HeldValues(*fields, original, info.Name);
            bool reached = false, accepted = false;
            std::string refusal;
            for (std::size_t i = 0; i < records.size() && !accepted; ++i) {
                const std::string& key = records[i].first;
                const int number = NumberOf(key);
                if (!fields->Reachable(c, s->data, number)) continue;
                reached = true;
                TJson now = s->Record(*fields, number);
                std::vector<TTry> tries;
                for (const TJson& v : held)
                    if (v != ValueAt(now, info.Name) && tries.size() < kTriesPerRecord)
                        tries.push_back({{info.Name, v}});
                for (const TTry& x : Chosen(c, *s, t.index, info, number, ValueAt(now, info.Name)))
                    if (std::find(tries.begin(), tries.end(), x) == tries.end()) tries.push_back(x);
                for (const TTry& values : tries) {
                    // A change to the value the record holds proves nothing.
                    if (ValueAt(now, values.back().first) == values.back().second) continue;
                    const TSetOutcome outcome = s->Set(t, key, values);
                    if (outcome.code != TSetOutcome::Accepted) {
                        refusal = outcome.message;
                        // A refusal that left part of a change behind starts again from the file.
                        if (s->Record(*fields, number) != now) {
                            s = fresh();
                            now = s->Record(*fields, number);
                        }
                        continue;
                    }
                    const TJson changed = s->Record(*fields, number);
                    for (const auto& [field, value] : values)
                        EXPECT_EQ(ValueAt(changed, field), value) << key << " " << field << " accepted";
                    accepted = true;
                    break;
                }
            }
            if (reached) {
                EXPECT_TRUE(accepted) << t.name << "." << info.Name << " took no value; last refusal: " << refusal;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, SetFields, ::testing::ValuesIn(testing::AllSamples()), testing::SampleName);

}  // namespace
}  // namespace stanset
