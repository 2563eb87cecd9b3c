// stanset-cli end to end: the built program against the simulated exchange over a
// pseudo-terminal, and on configuration files; the diff format on small fixtures.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "cli/config_json.h"
#include "files/config_file.h"
#include "files/constructor.h"
#include "simulator.h"
#include "support/fake_line.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"
#include "tables/lines/subscriber_lines.h"

namespace stanset {
namespace {

namespace fs = std::filesystem;
using cli::TJson;

// The code is -1 when the program did not exit normally, for example when it was killed by a
// signal.
struct TRun {
    int code = -1;
    std::string out, err;
};

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Quoted(const std::string& arg) {
    std::string q = "'";
    // Each quote becomes '\'' so the shell ends the quoted text, adds a literal quote and starts a
    // new one: it's gives 'it'\''s'.
    for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

class CliTest : public ::testing::Test {
protected:
    // The program in the test's working folder, stdout and stderr kept apart.
    TRun Cli(const std::vector<std::string>& args) {
        // The command runs through the shell with the test's folder as the working directory, so
        // relative file names land there. Output goes to two files that each run overwrites.
        std::string command = "cd " + Quoted(dir_.Path()) + " && " + Quoted(STANSET_CLI_PATH);
        for (const std::string& a : args) command += " " + Quoted(a);
        command += " >" + Quoted(Path("stdout")) + " 2>" + Quoted(Path("stderr"));
        const int status = std::system(command.c_str());
        TRun run;
        // WEXITSTATUS means something only after a normal exit, hence the check.
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = ReadText(Path("stdout"));
        run.err = ReadText(Path("stderr"));
        return run;
    }
    void StartExchange(sim::ExchangeState state = sim::MakeSample({})) {
        exchange_ = std::make_unique<sim::Simulator>(std::move(state));
        exchange_->Start();
    }
    // The simulator is stopped after each test, so the next test starts its own.
    void TearDown() override {
        if (exchange_) exchange_->Stop();
    }
    std::vector<std::string> OnExchange(std::vector<std::string> args) {
        // The device goes right after the subcommand: {"info"} becomes {"info", "--device", path}.
        args.insert(args.begin() + 1, {"--device", exchange_->SlavePath()});
        return args;
    }
    std::string Path(const std::string& name) const { return (fs::path(dir_.Path()) / name).string(); }
    // A failed dump records a test failure and returns an empty TJson, so later indexing shows up
    // as further failures rather than a parse exception.
    TJson Dump(const std::string& file, std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"dump", file};
        args.insert(args.end(), extra.begin(), extra.end());
        const TRun run = Cli(args);
        EXPECT_EQ(run.code, 0) << run.err;
        return run.code == 0 ? TJson::parse(run.out) : TJson{};
    }
    // A linear search by "Number" that gives null when there is no such record.
    static const TJson* Record(const TJson& table, int number) {
        for (const TJson& r : table)
            if (r.at("Number") == number) return &r;
        return nullptr;
    }
    // A write shows up as any transcript line that starts with "write".
    bool Wrote() const {
        for (const std::string& line : exchange_->Transcript())
            if (line.rfind("write", 0) == 0) return true;
        return false;
    }

    testing::TempDir dir_;
    std::unique_ptr<sim::Simulator> exchange_;
};

// An engine that talks to nobody, for building files in process.
struct TFileEngine {
    // ui and line are declared before engine, so they are built before the engine constructor uses
    // them.
    explicit TFileEngine(const std::string& workDir) : engine(ui, TEngineOptions{workDir, {}, &line}) {}
    testing::RecordingUI ui;
    testing::FakeLine line;
    TMainClass engine;
    std::shared_ptr<TDataStream> data = std::make_shared<TDataStream>();
    TFileList files;
};

// A copy of a backup with line 207 edited as a technician would, through the core's own
// operations.
void SaveWithLine207Edited(const std::string& workDir, const std::string& from, const std::string& to,
                           const std::function<void(TAL&)>& edit) {
    TFileEngine f(workDir);
    ASSERT_EQ(LoadConfiguration(f.engine, *f.data, f.files, from, f.ui), TLoadResult::Loaded);
    edit(f.data->Lines[7]);
    EncodeSubscriberLines(f.engine, *f.data);
    // ASSERT leaves only this helper, so each caller checks HasFatalFailure afterwards.
    ASSERT_EQ(SaveConfiguration(f.engine, *f.data, f.files, to, f.ui), TSaveResult::Saved);
}

TEST_F(CliTest, InfoPrintsTheExchangeAsOneJsonObject) {
    StartExchange();
    const TRun run = Cli(OnExchange({"info"}));
    ASSERT_EQ(run.code, 0) << run.err;
    const TJson info = TJson::parse(run.out);
    EXPECT_EQ(info["Model"], "KVT700-1");
    EXPECT_EQ(info["Version"], "24,7");
    EXPECT_EQ(info["VersionText"], "VX 7.7 / 24,7");
    EXPECT_EQ(info["Serial"], "1742");
    EXPECT_EQ(info["ExchangeName"], "Офис Велетон");
    EXPECT_EQ(info["LineCount"], 150);
    EXPECT_EQ(info["TrunkCount"], 75);
    EXPECT_EQ(info["STACount"], 45);
    EXPECT_EQ(info["TimeUnit"], 6);
    EXPECT_EQ(info["BillingTotal"], 10000);
    EXPECT_EQ(info["BillingUsed"], 337);
    // Only the clock's format is checked, since its value depends on when the test runs.
    EXPECT_TRUE(std::regex_match(info["Clock"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
    for (const char* key : {"UnitCount", "IntercomBlocks", "DirectionCount", "GGSBlocks", "BillingText"})
        EXPECT_TRUE(info.contains(key)) << key;
    // The drift goes to stderr, never into the JSON and never as a question.
    EXPECT_NE(run.err.find("against the PC clock"), std::string::npos);
}

TEST_F(CliTest, ReadSavesTheSampleAndDumpShowsItsValues) {
    StartExchange();
    const TRun read = Cli(OnExchange({"read", "--out", "backup.ats"}));
    ASSERT_EQ(read.code, 0) << read.err;

    const TJson d = Dump("backup.ats");
    EXPECT_EQ(d["identity"]["Model"], "KVT700-1");
    // A full read must put every table the tool knows into the dump.
    for (const cli::TCliTable& t : cli::kCliTables) EXPECT_TRUE(d.contains(t.name)) << t.name;
    ASSERT_EQ(d["lines"].size(), 150u);
    const TJson* line = Record(d["lines"], 207);
    ASSERT_TRUE(line);
    EXPECT_EQ((*line)["DirectCall"], "1234");
    EXPECT_EQ((*Record(d["lines"], 201))["ProgramNumber"], "10");
    EXPECT_EQ((*Record(d["lines"], 203))["SLOff"], TJson::parse("[200, 260, 340]"));
    EXPECT_EQ((*Record(d["trunks"], 200))["DayTable"], 1);
    EXPECT_EQ((*Record(d["groups"], 10))["CallString"], TJson::parse("[201, 203, 205, 207, 209]"));
    EXPECT_EQ((*Record(d["intercoms"], 1))["OpenCode"], "1203");
    EXPECT_EQ(d["commonbook"][0]["Number"], "84951234567");
    EXPECT_EQ(d["allsys"]["DayModeStart"], "08:00:00");

    // A second backup into the same file is refused; --force keeps the old one as ats.bak.
    const std::string before = ReadText(Path("backup.ats"));
    // An existing output file is refused with exit 1 and left byte for byte as it was.
    EXPECT_EQ(Cli(OnExchange({"read", "--out", "backup.ats", "--tables", "lines"})).code, 1);
    EXPECT_EQ(ReadText(Path("backup.ats")), before);
    // With --force, the earlier contents go to ats.bak and the new partial read replaces the file.
    ASSERT_EQ(Cli(OnExchange({"read", "--out", "backup.ats", "--tables", "lines", "--force"})).code, 0);
    EXPECT_EQ(ReadText(Path("ats.bak")), before);
    const TJson partial = Dump("backup.ats");
    EXPECT_TRUE(partial.contains("lines"));
    EXPECT_FALSE(partial.contains("trunks"));  // not claimed empty: simply not there
}

TEST_F(CliTest, ATableThatTimesOutIsNamedAndLeftOutOfTheBackup) {
    sim::ExchangeState state = sim::MakeSample({});
    state.blocks[{0x4C, 3}] = sim::Bytes(129, 1);  // longer than a line block: never accepted
    StartExchange(std::move(state));
    const TRun run = Cli(OnExchange({"read", "--out", "backup.ats", "--tables", "lines,trunks"}));
    // The lines cannot be read, so the tool exits 1, names the table, and still saves the trunks
    // it did read.
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("Не могу прочитать таблицы АЛ. Выход по time-out"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("table lines"), std::string::npos) << run.err;

    const TJson d = Dump("backup.ats");
    EXPECT_FALSE(d.contains("lines"));
    EXPECT_EQ(d["trunks"].size(), 75u);
    // Asking dump for a table that the file lacks exits 1.
    EXPECT_EQ(Cli({"dump", "backup.ats", "--tables", "lines"}).code, 1);
}

TEST_F(CliTest, WriteRefusesAFileOfAnotherModelUnlessForced) {
    StartExchange();
    ASSERT_EQ(Cli({"new", "--model", "KVT250", "--boards", "LB71,TT14", "--out", "kvt250.ats"}).code, 0);
    // The transcript is cleared after the file is built, so Wrote sees only what the write below
    // sends.
    exchange_->ClearTranscript();
    const TRun refused = Cli(OnExchange({"write", "--in", "kvt250.ats", "--tables", "allsys"}));
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("KVT250"), std::string::npos) << refused.err;
    EXPECT_FALSE(Wrote());

    EXPECT_EQ(Cli(OnExchange({"write", "--in", "kvt250.ats", "--tables", "allsys", "--force"})).code, 0);
    EXPECT_TRUE(Wrote());
}

TEST_F(CliTest, WriteSendsTheFileAndVerifiesItOrNamesTheTablesThatFailed) {
    StartExchange();
    ASSERT_EQ(Cli(OnExchange({"read", "--out", "backup.ats"})).code, 0);

    SaveWithLine207Edited(dir_.Path(), Path("backup.ats"), Path("edited.ats"),
                          [](TAL& line) { line.DirectCall = "1235"; });
    ASSERT_FALSE(HasFatalFailure());
    // The block is taken before the write so the test can tell that the edit reached the exchange.
    const sim::Bytes before = exchange_->State().blocks.at({0x4C, 7});
    const TRun run = Cli(OnExchange({"write", "--in", "edited.ats", "--verify"}));
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(exchange_->State().blocks.at({0x4C, 7}), before);
    ASSERT_EQ(Cli(OnExchange({"read", "--out", "after.ats"})).code, 0);
    // diff exits 0 only when the two files match, so the read-back must hold exactly what was
    // written.
    EXPECT_EQ(Cli({"diff", "edited.ats", "after.ats"}).code, 0);

    // Refused intercom blocks: write-all shows nothing for them, the tool still fails.
    sim::Faults faults;
    // With these faults set, the write of intercoms and groups must exit 1 and name both tables.
    faults.refuseWrites = -1;
    exchange_->SetFaults(faults);
    const TRun failed = Cli(OnExchange({"write", "--in", "edited.ats", "--tables", "intercoms,groups"}));
    EXPECT_EQ(failed.code, 1);
    EXPECT_NE(failed.err.find("table intercoms"), std::string::npos) << failed.err;
    EXPECT_NE(failed.err.find("table groups"), std::string::npos) << failed.err;
}

// The one-record tables as set edits them reach the exchange and come back unchanged.
TEST_F(CliTest, SetSystemAndTimeSettingsSurviveAWriteAndAReadBack) {
    StartExchange();
    ASSERT_EQ(Cli(OnExchange({"read", "--out", "backup.ats"})).code, 0);
    const TJson before = TJson::parse(Cli({"dump", "backup.ats"}).out);
    const double step = before["timesettings"]["Step"]["T12"].get<double>();
    // The new value always differs from the stored one: 2 × step, or 3 × step when T12 already
    // holds 2 × step. With step 0.5 and T12 at 1, it becomes 1.5.
    const double value = before["timesettings"]["T12"].get<double>() == 2 * step ? 3 * step : 2 * step;
    char t12[64];
    std::snprintf(t12, sizeof t12, "timesettings.T12=%g", value);
    // 1 - zero turns 0 into 1 and 1 into 0.
    const int zero = before["allsys"]["ZeroTrunkPrefix"].get<int>();
    const TRun set = Cli({"set", "backup.ats", "--out", "edited.ats", "allsys.NightModeStart=21:15:00",
                          "allsys.ZeroTrunkPrefix=" + std::to_string(1 - zero), t12});
    ASSERT_EQ(set.code, 0) << set.err;

    const TRun write = Cli(OnExchange({"write", "--in", "edited.ats", "--tables", "allsys,timesettings", "--verify"}));
    ASSERT_EQ(write.code, 0) << write.err;
    ASSERT_EQ(Cli(OnExchange({"read", "--out", "after.ats"})).code, 0);
    const TRun same = Cli({"diff", "edited.ats", "after.ats"});
    EXPECT_EQ(same.code, 0) << same.out;
    // Equal diffs show that the exchange holds exactly what set changed, and nothing more.
    EXPECT_EQ(Cli({"diff", "backup.ats", "after.ats"}).out, Cli({"diff", "backup.ats", "edited.ats"}).out);
}

TEST_F(CliTest, ProgramNumbersAndACrossConnectionSurviveAWriteAndAReadBack) {
    StartExchange();
    ASSERT_EQ(Cli(OnExchange({"read", "--out", "backup.ats"})).code, 0);
    const TRun set = Cli({"set", "backup.ats", "--out", "numbered.ats", "prognumbers.203.ProgramNumber=1888"});
    ASSERT_EQ(set.code, 0) << set.err;
    // The program number is set on 203 and then 203 and 207 are swapped, so 207 must carry 1888
    // afterwards.
    const TRun swap = Cli({"swap", "numbered.ats", "--out", "edited.ats", "--lines", "203,207"});
    ASSERT_EQ(swap.code, 0) << swap.err;
    const TJson edited = TJson::parse(Cli({"dump", "edited.ats"}).out);
    for (const TJson& r : edited["prognumbers"])
        if (r["Number"] == 207) {
            EXPECT_EQ(r["ProgramNumber"], "1888");
        }

    const TRun write = Cli(OnExchange({"write", "--in", "edited.ats", "--tables", "lines,groups,prognumbers", "--verify"}));
    ASSERT_EQ(write.code, 0) << write.err;
    ASSERT_EQ(Cli(OnExchange({"read", "--out", "after.ats"})).code, 0);
    const TRun same = Cli({"diff", "edited.ats", "after.ats"});
    EXPECT_EQ(same.code, 0) << same.out;
}

// Loading a file clears the tables it lacks; written, that would wipe them on the exchange.
TEST_F(CliTest, APartialBackupWritesOnlyTheTablesItHolds) {
    StartExchange();
    ASSERT_EQ(Cli(OnExchange({"read", "--out", "lines.ats", "--tables", "lines"})).code, 0);
    auto wroteTo = [&](const std::string& prefix) {
        for (const std::string& line : exchange_->Transcript())
            if (line.rfind(prefix, 0) == 0) return true;
        return false;
    };
    exchange_->ClearTranscript();
    // A file read with lines only must send the lines and nothing for the tables it lacks.
    ASSERT_EQ(Cli(OnExchange({"write", "--in", "lines.ats"})).code, 0);
    EXPECT_TRUE(wroteTo("write cc"));
    EXPECT_FALSE(wroteTo("write c8"));  // trunks
    EXPECT_FALSE(wroteTo("write d0"));  // groups

    exchange_->ClearTranscript();
    // Asking for trunks that the file does not hold exits 1 before anything is sent.
    EXPECT_EQ(Cli(OnExchange({"write", "--in", "lines.ats", "--tables", "lines,trunks"})).code, 1);
    EXPECT_FALSE(Wrote());
}

TEST_F(CliTest, DiffNamesEveryChangedFieldAndExitsOneOnlyWhenTheyDiffer) {
    StartExchange();
    ASSERT_EQ(Cli(OnExchange({"read", "--out", "a.ats"})).code, 0);
    SaveWithLine207Edited(dir_.Path(), Path("a.ats"), Path("b.ats"), [](TAL& line) {
        line.DirectCall = "1235";
        // The XOR flips the flag whatever its stored value is.
        line.Trigger[lines::DTMF_ON] ^= 1;
    });
    ASSERT_FALSE(HasFatalFailure());
    const TRun same = Cli({"diff", "a.ats", "a.ats"});
    EXPECT_EQ(same.code, 0);
    EXPECT_EQ(same.out, "");

    const TRun changed = Cli({"diff", "a.ats", "b.ats"});
    EXPECT_EQ(changed.code, 1);
    const int dtmf = Dump("a.ats")["lines"][7]["Trigger"]["DTMF_ON"];
    // The expected text is built from the stored value: 0 gives "0 -> 1".
    EXPECT_EQ(changed.out, "lines 207 Trigger.DTMF_ON: " + std::to_string(dtmf) + " -> " + std::to_string(dtmf ^ 1) +
                               "\nlines 207 DirectCall: 1234 -> 1235\n");
    // Limiting the diff to trunks leaves out the changed line, so the files count as equal.
    EXPECT_EQ(Cli({"diff", "a.ats", "b.ats", "--tables", "trunks"}).code, 0);
}

// A dry run shows what a write would change in diff's words and exits as diff does; a
// write prints the same, keeps a backup of what it replaced, and that backup restores it.
TEST_F(CliTest, DryRunWriteBackupAndRestore) {
    StartExchange();
    ASSERT_EQ(Cli(OnExchange({"read", "--out", "a.ats", "--tables", "lines,commonbook"})).code, 0);
    SaveWithLine207Edited(dir_.Path(), Path("a.ats"), Path("b.ats"), [](TAL& line) { line.DirectCall = "1235"; });
    ASSERT_FALSE(HasFatalFailure());
    const std::string change = "lines 207 DirectCall: 1234 -> 1235\n";

    exchange_->ClearTranscript();
    // A dry run exits as diff does: 0 and no output for the same data, 1 and the change otherwise.
    // It writes nothing and makes no backups folder. A missing input file is 2.
    const TRun same = Cli(OnExchange({"write", "--in", "a.ats", "--dry-run"}));
    EXPECT_EQ(same.code, 0) << same.err;
    EXPECT_EQ(same.out, "");
    const TRun dry = Cli(OnExchange({"write", "--in", "b.ats", "--dry-run"}));
    EXPECT_EQ(dry.code, 1) << dry.err;
    EXPECT_EQ(dry.out, change);
    EXPECT_FALSE(Wrote());
    EXPECT_FALSE(fs::exists(Path("backups")));
    EXPECT_EQ(Cli(OnExchange({"write", "--in", "missing.ats", "--dry-run"})).code, 2);

    const TRun write = Cli(OnExchange({"write", "--in", "b.ats"}));
    ASSERT_EQ(write.code, 0) << write.err;
    EXPECT_EQ(write.out, change);
    // --quiet prints nothing and --no-backup adds no backup, so the list below still holds one
    // entry.
    EXPECT_EQ(Cli(OnExchange({"write", "--in", "b.ats", "--quiet", "--no-backup"})).out, "");

    const TRun list = Cli({"backups", "--serial", "1742"});
    ASSERT_EQ(list.code, 0) << list.err;
    ASSERT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 1) << list.out;
    // Each listing line ends with a tab and the tables the backup holds.
    EXPECT_NE(list.out.find("\tlines,commonbook\n"), std::string::npos) << list.out;
    EXPECT_EQ(Cli({"backups", "--serial", "1"}).out, "");
    const TJson listed = TJson::parse(Cli({"backups", "--json"}).out);
    ASSERT_EQ(listed.size(), 1u);
    const std::string backup = listed[0]["Path"];
    // Backups are filed under backups/<model>-<serial>/.
    EXPECT_EQ(backup.rfind("backups/KVT700-1-1742/", 0), 0u) << backup;
    EXPECT_EQ(Cli({"diff", "a.ats", backup}).code, 0);

    // Restoring with --changed-only prints the reverse change and sends a single block; afterwards
    // a dry run of a.ats finds nothing to change.
    const TRun restore = Cli(OnExchange({"write", "--in", backup, "--changed-only"}));
    ASSERT_EQ(restore.code, 0) << restore.err;
    EXPECT_EQ(restore.out, "lines 207 DirectCall: 1235 -> 1234\n");
    EXPECT_NE(restore.err.find("1 blocks sent"), std::string::npos) << restore.err;
    EXPECT_EQ(Cli(OnExchange({"write", "--in", "a.ats", "--dry-run"})).code, 0);
}

TEST_F(CliTest, CopyGivesTheTargetsExactlyTheCopiedFieldsThroughAWriteAndAReadBack) {
    StartExchange();
    ASSERT_EQ(Cli(OnExchange({"read", "--out", "a.ats", "--tables", "lines"})).code, 0);
    // 201 gives its priority and intercom access; 203 and 205 lack both, 201 itself is skipped.
    const TRun copy = Cli({"copy", "a.ats", "--out", "b.ats", "--from", "201", "--to", "201,203,205",
                           "--what", "priority,intercoms"});
    ASSERT_EQ(copy.code, 0) << copy.err;
    ASSERT_EQ(Cli(OnExchange({"write", "--in", "b.ats", "--quiet", "--no-backup"})).code, 0);
    ASSERT_EQ(Cli(OnExchange({"read", "--out", "c.ats", "--tables", "lines"})).code, 0);
    // For each of 203 and 205, the four Df flags of Trigger and TriggerOwn go from 0 to 1, and
    // Priority goes to 9 from 4 (203) or 0 (205). line[2] == '3' picks out 203. 201 gets no lines
    // because it is the source.
    std::vector<std::string> expected;
    for (const char* line : {"203", "205"}) {
        for (const char* group : {"Trigger", "TriggerOwn"})
            for (const char* df : {"Df01", "Df02", "Df03", "Df04"})
                expected.push_back(std::string("lines ") + line + " " + group + "." + df + ": 0 -> 1");
        expected.push_back(std::string("lines ") + line + " Priority: " + (line[2] == '3' ? "4" : "0") + " -> 9");
    }
    std::string want;
    for (const std::string& e : expected) want += e + "\n";
    EXPECT_EQ(Cli({"diff", "a.ats", "c.ats"}).out, want);

    // Flags on trunks the exchange lacks are no window's to change: the target keeps them.
    ASSERT_EQ(Cli({"copy", "a.ats", "--out", "e.ats", "--from", "201", "--to", "203", "--what", "closed-trunks"}).code, 0);
    // Only 200 leaves 203's lists, and 260 and 340 stay.
    EXPECT_EQ(Cli({"diff", "a.ats", "e.ats"}).out,
              "lines 203 SLOff: [200,260,340] -> [260,340]\nlines 203 SLOffOwn: [200,260,340] -> [260,340]\n");

    // A target that is no subscriber line, or a range that is none: nothing written.
    const TRun strangers = Cli({"copy", "a.ats", "--out", "d.ats", "--from", "201", "--to", "203-206"});
    // The range 203-206 takes in 204 and 206, which are not subscriber lines; a reversed range and
    // "names" also exit 2, and d.ats is never created.
    EXPECT_EQ(strangers.code, 2);
    EXPECT_NE(strangers.err.find("204, 206 are no subscriber lines"), std::string::npos) << strangers.err;
    EXPECT_EQ(Cli({"copy", "a.ats", "--out", "d.ats", "--from", "201", "--to", "206-203"}).code, 2);
    EXPECT_EQ(Cli({"copy", "a.ats", "--out", "d.ats", "--from", "201", "--to", "203", "--what", "names"}).code, 2);
    EXPECT_FALSE(fs::exists(Path("d.ats")));
}

TEST_F(CliTest, NewWritesWhatTheConstructorBuilds) {
    struct Case {
        TConstructorChoice choice;
        std::string boards;
    };
    // An empty slot in the choice is written as an empty item between commas in --boards.
    const Case cases[] = {
        {{"KVT700", "24.7", {"LB71", "TT14", "", "LBQ619"}, false}, "LB71,TT14,,LBQ619"},
        {{"KVT250", "24.7", {"LB43", "TQ86"}, true}, "LB43,TQ86"},
        {{"RD16", "24.7", {"LB28", "TT09", "", "", "", "TQ05"}, false}, "LB28,TT09,,,,TQ05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boards);
        std::vector<std::string> args{"new", "--model", c.choice.model, "--boards", c.boards, "--out", "cli.ats"};
        if (c.choice.secondUnit) args.push_back("--second-unit");
        ASSERT_EQ(Cli(args).code, 0);

        TFileEngine f(dir_.Path());
        ASSERT_TRUE(CreateConfiguration(f.engine, *f.data, c.choice));
        ASSERT_EQ(SaveConfiguration(f.engine, *f.data, f.files, Path("core.ats"), f.ui), TSaveResult::Saved);
        // The tool's file must be byte for byte the file the core builds from the same choice.
        EXPECT_EQ(ReadText(Path("cli.ats")), ReadText(Path("core.ats")));
        // Both files are removed so the next case starts without them.
        fs::remove(Path("cli.ats"));
        fs::remove(Path("core.ats"));
    }
}

// The window's box forces the second unit for boards in slots 6-11; the tool builds the same.
TEST_F(CliTest, NewGivesAKvt250WithBoardsInSlotsSixAndUpItsSecondUnit) {
    // Both runs must give the same layout, whether or not --second-unit is passed.
    for (const bool asked : {false, true}) {
        SCOPED_TRACE(asked ? "--second-unit" : "without --second-unit");
        std::vector<std::string> args{"new", "--model", "KVT250", "--boards", "LB71,TT14,LB43,TQ86,LBQ619,TT14,TT14,LB71",
                                      "--out", "kvt250.ats", "--force"};
        if (asked) args.push_back("--second-unit");
        ASSERT_EQ(Cli(args).code, 0);
        TFileList files;
        std::string reason;
        ASSERT_TRUE(files.ReadFile(Path("kvt250.ats"), reason)) << reason;
        ASSERT_EQ(files.CompositionLength, 17);
        EXPECT_EQ(std::vector<int>(files.CompositionImage.begin() + 14, files.CompositionImage.begin() + 17),
                  (std::vector<int>{255, 7, 6}));
    }
}

// Loading a file of its header alone clears every table; dump and diff show just that.
TEST_F(CliTest, AFileOfItsHeaderAloneIsEveryTableCleared) {
    {
        TFileEngine f(dir_.Path());
        ASSERT_TRUE(CreateConfiguration(f.engine, *f.data, {"KVT250", "24.7", {"LB71", "TT14"}, false}));
        ASSERT_EQ(SaveConfiguration(f.engine, *f.data, f.files, Path("full.ats"), f.ui), TSaveResult::Saved);
    }
    // Only the first kHeaderSize bytes are kept, so a.ats and b.ats are the header with no tables.
    const std::string header = ReadText(Path("full.ats")).substr(0, TFileList::kHeaderSize);
    for (const char* name : {"a.ats", "b.ats"}) std::ofstream(Path(name), std::ios::binary) << header;

    const TJson d = Dump("a.ats");
    EXPECT_EQ(d["identity"]["Model"], "KVT250");
    for (const cli::TCliTable& t : cli::kCliTables) EXPECT_TRUE(d.contains(t.name)) << t.name;
    // What the load panel gives with every box ticked.
    TFileEngine f(dir_.Path());
    // Every table is selected before loading, as the load panel does with every box ticked; the
    // tool's dump must equal this in-process one.
    cli::ApplySelection(cli::AllTables(), *f.data);
    ASSERT_EQ(LoadConfiguration(f.engine, *f.data, f.files, Path("a.ats"), f.ui), TLoadResult::Loaded);
    EXPECT_EQ(d, cli::DumpConfiguration(f.engine, *f.data, f.files.Status, cli::AllTables()));

    const TJson lines = Dump("a.ats", {"--tables", "lines"});
    EXPECT_EQ(lines["lines"], d["lines"]);
    EXPECT_FALSE(lines.contains("trunks"));

    // Two header-only files compare equal, with no output.
    const TRun diff = Cli({"diff", "a.ats", "b.ats"});
    EXPECT_EQ(diff.code, 0) << diff.err;
    EXPECT_EQ(diff.out, "");
}

TEST_F(CliTest, SetClockSetsTheGivenTime) {
    StartExchange();
    ASSERT_EQ(Cli(OnExchange({"set-clock", "--time", "2020-02-29 12:00:05"})).code, 0);
    const TRun info = Cli(OnExchange({"info"}));
    ASSERT_EQ(info.code, 0);
    // 12:00:05 becomes 12:00:00: five seconds is less than one whole 6-second unit.
    EXPECT_EQ(TJson::parse(info.out)["Clock"], "2020-02-29 12:00:00");  // whole time units of 6 s
}

TEST_F(CliTest, UsageErrorsExitTwoAndHelpExitsZero) {
    // Each case must exit 2 with text on stderr and never create x.ats; 2021-02-29 is no date,
    // since 2021 is not a leap year.
    const std::vector<std::vector<std::string>> usage = {
        {},
        {"frob"},
        {"read"},
        {"read", "--out", "x.ats", "--tables", "lines,bogus"},
        {"read", "--out", "x.ats", "--tables", "lines,"},
        {"info", "--device", "/dev/null", "--port", "COM1"},
        {"info", "--port", "LPT1"},
        {"new", "--model", "KVT700", "--boards", "LB71,XX", "--out", "x.ats"},
        {"new", "--model", "RD16", "--boards", "LB28,LB28,LB28,LB28,LB28,LB28,LB28", "--out", "x.ats"},
        {"new", "--model", "KVT999", "--boards", "", "--out", "x.ats"},
        {"set-clock", "--time", "2021-02-29 00:00:00"},
        {"diff", "only-one.ats"},
    };
    for (const auto& args : usage) {
        const TRun run = Cli(args);
        EXPECT_EQ(run.code, 2) << (args.empty() ? "(none)" : args[0]) << " " << run.err;
        EXPECT_FALSE(run.err.empty());
    }
    EXPECT_FALSE(fs::exists(Path("x.ats")));
    // The empty entry stands for the top-level --help.
    for (const char* sub : {"", "info", "read", "write", "dump", "diff", "new", "set-clock"}) {
        std::vector<std::string> args;
        if (*sub) args.push_back(sub);
        args.push_back("--help");
        const TRun run = Cli(args);
        EXPECT_EQ(run.code, 0) << sub;
        EXPECT_NE(run.out.find("--help"), std::string::npos) << sub;
    }
}

TEST_F(CliTest, BrokenFilesExitOneWithAMessageAndDiffTwo) {
    TFileEngine f(dir_.Path());
    ASSERT_TRUE(CreateConfiguration(f.engine, *f.data, {"KVT700", "24.7", {"LB71", "TT14"}, false}));
    ASSERT_EQ(SaveConfiguration(f.engine, *f.data, f.files, Path("good.ats"), f.ui), TSaveResult::Saved);
    const std::string good = ReadText(Path("good.ats"));
    // cut.ats loses its last 7 bytes and noise.ats is 5000 random bytes from seed 7, the same on
    // every run. folder.ats is a directory, and missing.ats does not exist.
    std::ofstream(Path("cut.ats"), std::ios::binary) << good.substr(0, good.size() - 7);
    std::mt19937 random(7);
    std::string noise(5000, '\0');
    // The cast keeps the low byte of each 32-bit value.
    for (char& c : noise) c = static_cast<char>(random());
    std::ofstream(Path("noise.ats"), std::ios::binary) << noise;

    fs::create_directory(Path("folder.ats"));
    for (const char* file : {"cut.ats", "noise.ats", "missing.ats", "folder.ats"}) {
        SCOPED_TRACE(file);
        const TRun dump = Cli({"dump", file});
        EXPECT_EQ(dump.code, 1);
        EXPECT_FALSE(dump.err.empty());
        EXPECT_EQ(dump.out, "");
        // diff keeps 1 for "they differ": trouble with a file is 2, either side.
        for (const std::vector<std::string>& args : {std::vector<std::string>{"diff", "good.ats", file},
                                                     std::vector<std::string>{"diff", file, "good.ats"}}) {
            const TRun diff = Cli(args);
            EXPECT_EQ(diff.code, 2) << args[1] << " " << args[2];
            EXPECT_FALSE(diff.err.empty());
            EXPECT_EQ(diff.out, "");
        }
    }
    const TRun help = Cli({"diff", "--help"});
    EXPECT_NE(help.out.find("2 when a file cannot be read"), std::string::npos) << help.out;
}

TEST(CliDiffTest, OneLinePerDifferingFieldWithTheRecordItBelongsTo) {
    struct Case {
        const char* before;
        const char* after;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {R"({"lines":[{"Number":205,"DirectCall":"1234"}]})", R"({"lines":[{"Number":205,"DirectCall":"1235"}]})",
         {"lines 205 DirectCall: 1234 -> 1235"}},
        // Records are matched by number, not by place.
        {R"({"lines":[{"Number":201,"Priority":1},{"Number":205,"Priority":2}]})",
         R"({"lines":[{"Number":205,"Priority":2},{"Number":201,"Priority":1}]})",
         {}},
        {R"({"lines":[{"Number":205,"Trigger":{"DTMF_ON":0}}]})", R"({"lines":[{"Number":205,"Trigger":{"DTMF_ON":1}}]})",
         {"lines 205 Trigger.DTMF_ON: 0 -> 1"}},
        {R"({"lines":[{"Number":205,"SLOff":[200]}]})", R"({"lines":[{"Number":205,"SLOff":[200,202]}]})",
         {"lines 205 SLOff: [200] -> [200,202]"}},
        {R"({"allsys":{"DayModeStart":"08:00:00"}})", R"({"allsys":{"DayModeStart":"07:30:00"}})",
         {"allsys DayModeStart: 08:00:00 -> 07:30:00"}},
        {R"({"commonbook":{"Numbers":[{"Entry":"070","Number":""}]}})",
         R"({"commonbook":{"Numbers":[{"Entry":"070","Number":"123"}]}})",
         {"commonbook Numbers 070 Number: \"\" -> 123"}},
        {R"({"ggs":[{"Number":1,"LinkPort":"257"}]})", R"({"ggs":[]})", {"ggs 1: (record) -> (none)"}},
        // A group of fields left out whole (every comment empty) differs field by field.
        {R"({"groupbooks":[{"Number":10}]})", R"({"groupbooks":[{"Number":10,"Comments":{"070":"Склад"}}]})",
         {"groupbooks 10 Comments.070: (none) -> Склад"}},
        {R"({"lines":[]})", R"({})", {"lines: (table) -> (none)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        // Each case gives two JSON configurations and the exact lines DiffConfigurations must
        // return, in order.
        EXPECT_EQ(cli::DiffConfigurations(TJson::parse(c.before), TJson::parse(c.after)), c.lines);
    }
}

TEST(CliTablesTest, TableListsAreParsedInPanelOrder) {
    cli::TSelection s{};
    std::string error;
    // The list's order does not matter, and only the tables named are selected.
    ASSERT_TRUE(cli::ParseTables("bwbooks,lines", s, error));
    EXPECT_TRUE(s[kTabLines] && s[kTabBWBooks]);
    EXPECT_EQ(std::count(s.begin(), s.end(), true), 2);
    // An empty list, an empty item, a trailing comma and the wrong case are all refused.
    for (const char* bad : {"", ",", "lines,,trunks", "Lines", "lines,"}) EXPECT_FALSE(cli::ParseTables(bad, s, error)) << bad;
    EXPECT_EQ(cli::kCliTables[kTabQuickConf].name, std::string("conferences"));
    // Each entry's index equals its place in kCliTables, so the table index can be used to look up
    // the table's CLI name.
    for (int i = 0; i < kTableCount; ++i) EXPECT_EQ(cli::kCliTables[i].index, i);
}

}  // namespace
}  // namespace stanset
