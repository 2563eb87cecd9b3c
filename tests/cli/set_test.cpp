// stanset-cli set end to end: assignments and patches through the editors' rules, on files
// read from the simulated exchange.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "cli/config_json.h"
#include "support/set_fixture.h"

namespace stanset {
namespace {

namespace fs = std::filesystem;
using cli::TJson;
using testing::CliRun;
using testing::ReadText;

class SetTest : public testing::SetFixture {};

TEST_F(SetTest, AcceptedValuesReachTheFileAndTheNamesList) {
    const CliRun run = Cli(Set({"lines.205.DirectCall=00234", "lines.205.Name=\"Бухгалтерия\"", "lines.207.Name=123",
                                "groups.12.CallString=[227,221,0]", "lines.201.TriggerOwn.DTMF_ON=1",
                                "lines.201.Trigger.DTMF_ON=1", "trunks.206.BlockedWith=208"}));
    ASSERT_EQ(run.code, 0) << run.err;
    const TJson d = Dump("new.ats");
    EXPECT_EQ(Record(d, "lines", 205)["DirectCall"], "00234");
    EXPECT_EQ(Record(d, "lines", 205)["Name"], "Бухгалтерия");
    EXPECT_EQ(Record(d, "lines", 207)["Name"], "123");
    EXPECT_EQ(Record(d, "lines", 201)["Trigger"]["DTMF_ON"], 1);
    EXPECT_EQ(Record(d, "groups", 12)["CallString"], TJson::parse("[221,227,0,0,0]"));
    EXPECT_EQ(Record(d, "trunks", 208)["BlockedWith"], 206);
    EXPECT_TRUE(fs::exists(Path("dat/port.nms")));
    // Nothing else moved.
    const CliRun diff = Cli({"diff", "kvt.ats", "new.ats"});
    EXPECT_EQ(std::count(diff.out.begin(), diff.out.end(), '\n'), 8) << diff.out;  // line 201 had DTMF on already
}

TEST_F(SetTest, ARefusedOrUneditableValueLeavesNothingBehind) {
    const Refusal cases[] = {
        {"lines.205.DirectCall=00134", 1, "Неправильный номер прямого вызова"},
        {"lines.205.Trigger.Redirect_OFF=1", 1, "follows its group"},
        {"lines.205.Priority=10", 1, "Priority"},
        {"trunks.206.BlockedWith=202", 1, "СЛ 202 уже сблокирована с СЛ 204"},
        {"trunks.206.AutoDial=12B", 1, "AutoDial"},
        {"groups.12.CallString=[201]", 1, "not in group"},
        {"groups.12.Intercept=[10,11,12,13,14,15]", 1, "at most 5"},
        {"lines.205.Number=206", 2, "not editable"},
        {"groups.12.CallStringCount=1", 2, "not editable"},
        {"lines.204.Priority=3", 2, "no window reaches"},  // port 204 is a trunk
        {"flash.Length=3", 2, "not editable"},
        {"allsys.ToneDialling=2", 1, "0 or 1"},
        {"allsys.DayModeStart=24:00:00", 1, "no time of day"},
        {"timesettings.T10=100000", 1, "сетку"},
        {"timesettings.T10=20.05", 1, "сетку"},
        {"timesettings.Step.T10=3", 2, "not editable"},
        {"timesettings.T99=3", 2, "no field"},
        {"lines.205.Colour=3", 2, "no field"},
        {"lines.999.Priority=3", 2, "no record"},
        {"lines.205.Priority=high", 2, "not a number"},
    };
    for (const Refusal& k : cases) {
        const CliRun run = ExpectRefused("lines.205.Name=Касса", k);
        EXPECT_NE(run.err.find(k.assignment), std::string::npos) << run.err;
    }
    // One port, one name: the line record of a trunk's port does not take it.
    const CliRun twoNames = Cli(Set({"trunks.206.Name=one", "lines.206.Name=two"}));
    EXPECT_EQ(twoNames.code, 2) << twoNames.err;
    EXPECT_FALSE(fs::exists(Path("new.ats")));
}

// The system-wide settings and the time settings are one record each: fields by name.
TEST_F(SetTest, OneRecordTablesTakeTheirFieldsByName) {
    const TJson before = Dump("kvt.ats");
    const int tone = before["allsys"]["ToneDialling"].get<int>();
    const double step = before["timesettings"]["Step"]["T10"].get<double>();
    ASSERT_GT(step, 0);
    const double value = before["timesettings"]["T10"].get<double>() == 2 * step ? 3 * step : 2 * step;
    char t10[64];
    std::snprintf(t10, sizeof t10, "timesettings.T10=%g", value);
    const CliRun run = Cli(Set({"allsys.ToneDialling=" + std::to_string(1 - tone), "allsys.DayModeStart=07:30:05", t10}));
    ASSERT_EQ(run.code, 0) << run.err;
    const TJson d = Dump("new.ats");
    EXPECT_EQ(d["allsys"]["ToneDialling"], 1 - tone);
    EXPECT_EQ(d["allsys"]["DayModeStart"], "07:30:00");  // whole time units of 6 s
    EXPECT_EQ(d["timesettings"]["T10"].get<double>(), value);
    const CliRun diff = Cli({"diff", "kvt.ats", "new.ats"});
    EXPECT_EQ(std::count(diff.out.begin(), diff.out.end(), '\n'), 3) << diff.out;
}

// Assignments are steps in the window, in order: the last one to a field wins, even when it
// goes back to what the file holds.
TEST_F(SetTest, TheLastAssignmentToAFieldWins) {
    const TJson before = Dump("kvt.ats");
    ASSERT_EQ(Record(before, "lines", 205)["Priority"], 0);
    ASSERT_EQ(Record(before, "trunks", 206)["MGDigit"], 8);
    struct Case {
        std::vector<std::string> assignments;
        const char* table;
        int number;
        const char* field;
        TJson value;
    } cases[] = {
        {{"lines.205.Priority=2", "lines.205.Priority=0"}, "lines", 205, "Priority", 0},
        {{"lines.205.Priority=2", "lines.205.Priority=0", "lines.205.Priority=5"}, "lines", 205, "Priority", 5},
        {{"trunks.206.MGDigit=3", "trunks.206.MGDigit=8"}, "trunks", 206, "MGDigit", 8},
        {{"lines.205.Name=Касса", "lines.205.Name=Склад"}, "lines", 205, "Name", "Склад"},
        {{"groups.12.Priority=4", "lines.205.Priority=1", "groups.12.Priority=" + Record(before, "groups", 12)["Priority"].dump()},
         "groups", 12, "Priority", Record(before, "groups", 12)["Priority"]},
    };
    for (const Case& k : cases) {
        const CliRun run = Cli(Set(k.assignments));
        ASSERT_EQ(run.code, 0) << k.assignments[0] << ": " << run.err;
        EXPECT_EQ(Record(Dump("new.ats"), k.table, k.number)[k.field], k.value) << k.assignments[0];
        fs::remove(Path("new.ats"));
    }
    // Back where it started, the file is the file.
    ASSERT_EQ(Cli(Set({"lines.205.Priority=2", "lines.205.Priority=0"})).code, 0);
    EXPECT_EQ(Cli({"diff", "kvt.ats", "new.ats"}).code, 0);
    fs::remove(Path("new.ats"));
    // The same through a patch and an assignment after it.
    std::ofstream(Path("patch.json")) << R"({"lines":[{"Number":205,"Priority":2}]})";
    ASSERT_EQ(Cli(Set({"--json", "patch.json", "lines.205.Priority=0"})).code, 0);
    EXPECT_EQ(Record(Dump("new.ats"), "lines", 205)["Priority"], 0);
}

// A line's own flag set back to 0 clears the line's value with it, as the panel's switch
// does, so that the second step of the window is the second step of a script.
TEST_F(SetTest, AnOwnFlagSetBackClearsItsValueAsTheSwitchDoes) {
    ASSERT_EQ(Cli({"set", "kvt.ats", "--out", "own.ats", "lines.209.TriggerOwn.SecondJoining_OFF=1",
                   "lines.209.Trigger.SecondJoining_OFF=1", "lines.209.SLOff=[200,210,260,340]",
                   "lines.209.SLOffOwn=[200,210,260,340]"})
                  .code,
              0);
    struct Case {
        std::vector<std::string> assignments;
        int code;
        std::vector<std::pair<const char*, TJson>> after;  // lines 209
    } cases[] = {
        {{"lines.209.TriggerOwn.SecondJoining_OFF=0"}, 0,
         {{"Trigger", TJson::parse(R"({"SecondJoining_OFF":0})")}, {"TriggerOwn", TJson::parse(R"({"SecondJoining_OFF":0})")}}},
        {{"lines.209.SLOffOwn=[200,260,340]"}, 0, {{"SLOff", {200, 260, 340}}, {"SLOffOwn", {200, 260, 340}}}},
        // Switched away and back: the value stays cleared, as in the panel.
        {{"lines.209.TriggerOwn.SecondJoining_OFF=0", "lines.209.TriggerOwn.SecondJoining_OFF=1"}, 0,
         {{"Trigger", TJson::parse(R"({"SecondJoining_OFF":0})")}, {"TriggerOwn", TJson::parse(R"({"SecondJoining_OFF":1})")}}},
        // The value given again after the switch: refused, as the panel's box stays unticked.
        {{"lines.209.TriggerOwn.SecondJoining_OFF=0", "lines.209.Trigger.SecondJoining_OFF=1"}, 1, {}},
        {{"lines.209.SLOffOwn=[200,260,340]", "lines.209.SLOff=[200,210,260,340]"}, 1, {}},
    };
    for (const Case& k : cases) {
        std::vector<std::string> args{"set", "own.ats", "--out", "new.ats"};
        args.insert(args.end(), k.assignments.begin(), k.assignments.end());
        const CliRun run = Cli(args);
        ASSERT_EQ(run.code, k.code) << k.assignments.back() << ": " << run.err;
        if (k.code != 0) {
            EXPECT_NE(run.err.find("follows its group"), std::string::npos) << run.err;
            continue;
        }
        const TJson line = Record(Dump("new.ats"), "lines", 209);
        for (const auto& [field, value] : k.after) {
            if (value.is_object()) {
                for (auto it = value.begin(); it != value.end(); ++it)
                    EXPECT_EQ(line[field][it.key()], *it) << k.assignments.back() << " " << field;
            } else {
                EXPECT_EQ(line[field], value) << k.assignments.back() << " " << field;
            }
        }
        // A closed trunk another row held while following the group stays as it was.
        fs::remove(Path("new.ats"));
    }
}

// What the windows cannot change, a script cannot either: a group's direction tables while
// its call string is filled, a key table bound to its own phone.
TEST_F(SetTest, WhatTheWindowsCannotChange) {
    const TJson before = Dump("kvt.ats");
    ASSERT_EQ(Record(before, "groups", 11)["CallString"][0], 211);
    ASSERT_EQ(Record(before, "groups", 11)["DayTable"], 2);
    const Refusal cases[] = {
        {"groups.11.DayTable=3", 1, "empty CallString first"},
        {"groups.11.NightTable=3", 1, "empty CallString first"},
        {"stakeys.11.ConsoleBinding=236", 1, "own phone"},
    };
    for (const Refusal& k : cases) ExpectRefused("lines.205.Priority=3", k);
    // Emptied first, the tables are free; filled again afterwards, the chosen table stays.
    const std::vector<std::string> accepted[] = {
        {"groups.11.CallString=[]", "groups.11.DayTable=3"},
        {"groups.11.CallString=[]", "groups.11.DayTable=3", "groups.11.CallString=[211]"},
    };
    for (const auto& assignments : accepted) {
        const CliRun run = Cli(Set(assignments));
        ASSERT_EQ(run.code, 0) << run.err;
        const TJson group = Record(Dump("new.ats"), "groups", 11);
        EXPECT_EQ(group["DayTable"], 3);
        EXPECT_EQ(group["CallString"][0], assignments.size() == 3 ? 211 : 0);
        fs::remove(Path("new.ats"));
    }
    // Emptied after: too late, as in the panel.
    EXPECT_EQ(Cli(Set({"groups.11.DayTable=3", "groups.11.CallString=[]"})).code, 1);
    // The binding held passes.
    EXPECT_EQ(Cli(Set({"stakeys.11.ConsoleBinding=234"})).code, 0);
}

// A new partner releases the old one in the same store; a partner blocked with a third
// trunk, or the trunk itself, is refused.
TEST_F(SetTest, TrunkBlockingReleasesTheOldPartner) {
    const TJson before = Dump("kvt.ats");
    ASSERT_EQ(Record(before, "trunks", 202)["BlockedWith"], 204);
    ASSERT_EQ(Record(before, "trunks", 204)["BlockedWith"], 202);
    const CliRun run = Cli(Set({"trunks.202.BlockedWith=206"}));
    ASSERT_EQ(run.code, 0) << run.err;
    const TJson d = Dump("new.ats");
    EXPECT_EQ(Record(d, "trunks", 202)["BlockedWith"], 206);
    EXPECT_EQ(Record(d, "trunks", 206)["BlockedWith"], 202);
    EXPECT_EQ(Record(d, "trunks", 204)["BlockedWith"], -1);
    fs::remove(Path("new.ats"));
    const Refusal cases[] = {
        {"trunks.206.BlockedWith=206", 1, "СЛ 206 нельзя сблокировать саму с собой"},
        {"trunks.206.BlockedWith=204", 1, "СЛ 204 уже сблокирована с СЛ 202"},
    };
    for (const Refusal& k : cases) ExpectRefused("lines.205.Priority=3", k);
}

// A time setting takes whole steps, one to ten; the value it holds stays wherever it lies.
TEST_F(SetTest, TimeSettingsTakeWholeSteps) {
    const TJson before = Dump("kvt.ats");
    ASSERT_EQ(before["timesettings"]["Step"]["T10"], 5.0);
    const Refusal cases[] = {
        {"timesettings.T10=22", 1, "T10: значение 22 с не входит в сетку шагов"},
        {"timesettings.T10=22.5", 1, "кратные 5 с, от 5 до 50 с"},
        {"timesettings.T10=55", 1, "сетку"},
        {"timesettings.T10=0", 1, "сетку"},
    };
    for (const Refusal& k : cases) ExpectRefused("lines.205.Priority=3", k);
    for (const char* taken : {"timesettings.T10=5", "timesettings.T10=35", "timesettings.T10=50"}) {
        const CliRun run = Cli(Set({taken}));
        EXPECT_EQ(run.code, 0) << taken << ": " << run.err;
        fs::remove(Path("new.ats"));
    }
}

TEST_F(SetTest, UnwritableNamesAreAFailureWithNothingWritten) {
    std::ofstream(Path("dat")) << "a file where the folder should be";
    const CliRun run = Cli(Set({"lines.205.Name=Касса"}));
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_FALSE(fs::exists(Path("new.ats")));
}

TEST_F(SetTest, ReplacingTheFileItselfNeedsForceAndKeepsABackup) {
    const std::string before = ReadText(Path("kvt.ats"));
    EXPECT_EQ(Cli({"set", "kvt.ats", "--out", "kvt.ats", "lines.205.Priority=3"}).code, 1);
    EXPECT_TRUE(ReadText(Path("kvt.ats")) == before);
    const CliRun run = Cli({"set", "kvt.ats", "--out", "kvt.ats", "--force", "lines.205.Priority=3"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(Record(Dump("kvt.ats"), "lines", 205)["Priority"], 3);
    EXPECT_TRUE(ReadText(Path("ats.bak")) == before);
}

// The program number belongs to prognumbers; lines print it and may repeat it.
TEST_F(SetTest, ProgramNumbersGoThroughTheirEditorsRules) {
    const TJson before = Dump("kvt.ats");
    ASSERT_EQ(Record(before, "prognumbers", 201)["ProgramNumber"], "10");
    ASSERT_EQ(Record(before, "prognumbers", 205)["ProgramNumber"], "123");
    // Two numbers changing places meet no duplicate once both are set.
    const CliRun run = Cli(Set({"prognumbers.201.ProgramNumber=123", "prognumbers.205.ProgramNumber=10",
                                "lines.205.ProgramNumber=10", "prognumbers.203.ProgramNumber=1 77",
                                "prognumbers.203.Name=Склад"}));
    ASSERT_EQ(run.code, 0) << run.err;
    const TJson d = Dump("new.ats");
    EXPECT_EQ(Record(d, "prognumbers", 201)["ProgramNumber"], "123");
    EXPECT_EQ(Record(d, "lines", 205)["ProgramNumber"], "10");
    EXPECT_EQ(Record(d, "lines", 203)["ProgramNumber"], "177");
    EXPECT_EQ(Record(d, "lines", 203)["Name"], "Склад");
    fs::remove(Path("new.ats"));

    struct Case {
        std::vector<std::string> assignments;
        int code;
        const char* says;
    } cases[] = {
        {{"prognumbers.203.ProgramNumber=1"}, 1, "не менее 2-х цифр"},
        {{"prognumbers.203.ProgramNumber=123"}, 1, "Есть одинаковые  программные номера."},
        {{"prognumbers.203.ProgramNumber=11234"}, 1, "11234"},
        {{"prognumbers.203.ProgramNumber=234"}, 1, "234"},
        {{"lines.203.ProgramNumber=177"}, 2, "prognumbers.203.ProgramNumber"},
        {{"prognumbers.203.ProgramNumber=178", "lines.203.ProgramNumber=177"}, 2, "prognumbers"},
        {{"prognumbers.204.ProgramNumber=178"}, 2, "no window reaches"},  // a trunk's port
    };
    for (const Case& k : cases) {
        const CliRun refused = Cli(Set(k.assignments));
        EXPECT_EQ(refused.code, k.code) << k.assignments[0] << ": " << refused.err;
        EXPECT_NE(refused.err.find(k.says), std::string::npos) << refused.err;
        EXPECT_FALSE(fs::exists(Path("new.ats"))) << k.assignments[0];
    }
}

// swap exchanges two lines or two trunks as the cross-connection window does.
TEST_F(SetTest, SwapExchangesTwoPortsOrRefusesWithNothingWritten) {
    ASSERT_EQ(Cli({"set", "kvt.ats", "--out", "named.ats", "lines.203.Name=Касса"}).code, 0);
    const TJson before = Dump("named.ats");
    const CliRun run = Cli({"swap", "named.ats", "--out", "new.ats", "--lines", "203,207"});
    ASSERT_EQ(run.code, 0) << run.err;
    const TJson lines = Dump("new.ats");
    EXPECT_EQ(Record(lines, "lines", 207)["Name"], "Касса");
    EXPECT_EQ(Record(lines, "lines", 203)["ProgramNumber"], Record(before, "lines", 207)["ProgramNumber"]);
    EXPECT_EQ(Record(lines, "prognumbers", 207)["ProgramNumber"], Record(before, "lines", 203)["ProgramNumber"]);
    EXPECT_EQ(Record(lines, "lines", 207)["Trigger"], Record(before, "lines", 203)["Trigger"]);

    ASSERT_EQ(Cli({"swap", "new.ats", "--out", "trunks.ats", "--trunks", "202,204"}).code, 0);
    const TJson trunks = Dump("trunks.ats");
    for (const char* field : {"AutoDial", "SLType", "MGDigit"})
        EXPECT_EQ(Record(trunks, "trunks", 204)[field], Record(before, "trunks", 202)[field]) << field;
    EXPECT_EQ(Record(trunks, "trunks", 204)["BlockedWith"], Record(before, "trunks", 204)["BlockedWith"]);

    const std::string names = ReadText(Path("dat/port.nms"));
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* says;
    } cases[] = {
        {{"--lines", "203,999"}, 1, "999 is no line"},
        {{"--lines", "203,204"}, 1, "204 is no line"},  // a trunk's port
        {{"--trunks", "202,203"}, 1, "203 is no trunk"},
        {{"--lines", "203"}, 2, "two numbers"},
        {{"--lines", "203,207", "--trunks", "202,204"}, 2, "excludes"},
        {{}, 2, "--lines or --trunks"},
    };
    for (const Case& k : cases) {
        std::vector<std::string> args{"swap", "new.ats", "--out", "refused.ats"};
        args.insert(args.end(), k.args.begin(), k.args.end());
        const CliRun refused = Cli(args);
        EXPECT_EQ(refused.code, k.code) << refused.err;
        EXPECT_NE(refused.err.find(k.says), std::string::npos) << refused.err;
        EXPECT_FALSE(fs::exists(Path("refused.ats")));
        EXPECT_TRUE(ReadText(Path("dat/port.nms")) == names);
    }
}

// The whole dump applied to its own file changes nothing, whatever the exchange holds,
// and the names beside it stay as they were.
class SetRoundTrip : public ::testing::TestWithParam<sim::SampleOptions> {};

TEST_P(SetRoundTrip, DumpAppliedToItsOwnFileGivesTheSameBytes) {
    const sim::SampleOptions& sample = GetParam();
    testing::TempDir dir;
    {
        // The names files as a read leaves them, some names given.
        TNamesList names(dir.Path());
        names.StoreName(TNameKind::Ports, 3, "Касса");
        names.StoreName(TNameKind::Ports, 6, "Город");  // a trunk's port on a KVT: printed under lines and trunks
        names.StoreName(TNameKind::Groups, 2, "Бухгалтерия");
        names.StoreName(TNameKind::Df, 0, "Вход");
        names.StoreName(TNameKind::GGS, 0, "Цех");
        names.StoreName(TNameKind::CommonBook, 1, "Склад");
        names.StoreName(TNameFile(TNameKind::GroupBook, 2), 5, "Дежурный");
        names.StoreName(TNameKind::Naveden, 0, "Днём");
        names.StoreName(TNameKind::Conferences, 0, "Сбыт");
        ASSERT_FALSE(names.WriteFailed());
    }
    std::map<std::string, std::string> before;
    for (const auto& f : fs::directory_iterator(dir.Path() + "/dat")) before[f.path().string()] = ReadText(f.path());
    ASSERT_EQ(before.size(), 27u);

    const std::string file = testing::AnySampleFile(sample);
    const CliRun dump = testing::RunCli(dir.Path(), {"dump", file});
    ASSERT_EQ(dump.code, 0) << dump.err;
    ASSERT_NE(dump.out.find("Бухгалтерия"), std::string::npos);
    std::ofstream(dir.Path() + "/all.json") << dump.out;
    const CliRun set = testing::RunCli(dir.Path(), {"set", file, "--out", "same.ats", "--json", "all.json"});
    ASSERT_EQ(set.code, 0) << set.err;
    EXPECT_TRUE(ReadText(dir.Path() + "/same.ats") == ReadText(file));
    std::map<std::string, std::string> after;
    for (const auto& f : fs::directory_iterator(dir.Path() + "/dat")) after[f.path().string()] = ReadText(f.path());
    EXPECT_TRUE(after == before);
}

INSTANTIATE_TEST_SUITE_P(Samples, SetRoundTrip, ::testing::ValuesIn(testing::AllSamples()), testing::SampleName);

}  // namespace
}  // namespace stanset
