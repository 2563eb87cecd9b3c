// Tables out to spreadsheet files and back in through set's rules, end to end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "cli/csv_tables.h"
#include "files/config_file.h"
#include "support/offline_engine.h"
#include "support/set_fixture.h"

namespace stanset {
namespace {

namespace fs = std::filesystem;
using testing::CliRun;
using testing::ReadText;

// Opens in binary mode so "\r\n" endings, a byte-order mark and non-UTF-8 bytes reach the file
// exactly as written; the temporary stream flushes and closes at the end of the statement.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Splits on '\n' only, so a trailing newline adds no empty last element and a '\r' would stay at
// the end of its line.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Every file below dat/, by name, as bytes.
std::map<std::string, std::string> NamesFiles(const std::string& workDir) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    // The error_code overload makes a missing dat folder give an empty map instead of throwing;
    // only direct entries are read, not subfolders.
    for (const auto& f : fs::directory_iterator(fs::path(workDir) / "dat", ec))
        out[f.path().filename().string()] = ReadText(f.path().string());
    return out;
}

class CsvImportTest : public testing::SetFixture {
protected:
    // Only builds the argument list: "set from --out to" followed by one "--csv path" pair per
    // entry of the folder, in directory_iterator order, which is unspecified; the caller runs it
    // through Cli.
    std::vector<std::string> ImportAll(const std::string& from, const std::string& folder, const std::string& to) {
        std::vector<std::string> args{"set", from, "--out", to};
        for (const auto& f : fs::directory_iterator(Path(folder))) {
            args.push_back("--csv");
            args.push_back(f.path().string());
        }
        return args;
    }
};

TEST_F(CsvImportTest, AnUnchangedExportImportsToTheSameBytesNamesIncluded) {
    // Names and a comment with the characters a spreadsheet quotes.
    ASSERT_EQ(Cli(Set({"lines.205.Name=Бухгалтерия; склад", "lines.207.Name=\"Иванов \\\"И.\\\"\"",
                       "commonbook.070.Comment=Поставщик", "groups.12.Name=Офис"}))
                  .code,
              0);
    // The snapshot is taken after the names were set, so the final comparison shows the import
    // left every name file byte-identical, and the non-empty check shows the set did write name
    // files.
    const auto names = NamesFiles(Path(""));
    ASSERT_FALSE(names.empty());
    const CliRun out = Cli({"export", "new.ats", "--out", "csv"});
    ASSERT_EQ(out.code, 0) << out.err;
    EXPECT_FALSE(fs::exists(Path("csv/flash.csv")));
    // The semicolon separator is what forces quotes around this name.
    EXPECT_NE(ReadText(Path("csv/lines.csv")).find("\"Бухгалтерия; склад\""), std::string::npos);

    // Every exported file is fed back, so an unchanged export must reproduce new.ats exactly.
    const CliRun in = Cli(ImportAll("new.ats", "csv", "again.ats"));
    ASSERT_EQ(in.code, 0) << in.err;
    EXPECT_TRUE(ReadText(Path("again.ats")) == ReadText(Path("new.ats")));
    EXPECT_TRUE(NamesFiles(Path("")) == names);
}

TEST_F(CsvImportTest, ASpreadsheetsEditsArriveAsSetWouldMakeThem) {
    // Columns left out and reordered, rows left out, the own flag after its value, a comma
    // separator with a decimal point, one key text by its column, a name in Windows-1251.
    WriteText(Path("lines.csv"), "Trigger.Redirect_OFF;Number;TriggerOwn.Redirect_OFF;Name\r\n1;205;1;\xCA\xE0\xF1\xF1\xE0\r\n");
    // Comma separator with a decimal point; T10 is absent from the expected diff, so a row equal
    // to the current value is no change.
    WriteText(Path("timesettings.csv"), "Parameter,Value\nT18,1.25\nT10,20\n");
    // Starts with a UTF-8 byte-order mark; the diff below shows column "KeyText.2" landing on
    // KeyText[1], so the suffix counts from 1.
    WriteText(Path("keys.csv"), "\xEF\xBB\xBFNumber;KeyText.2\n10;205\n");
    const CliRun run = Cli({"set", "kvt.ats", "--out", "new.ats", "--csv", "lines.csv", "--csv", "timesettings.csv",
                            "--csv", "keys.csv"});
    ASSERT_EQ(run.code, 0) << run.err;
    const CliRun diff = Cli({"diff", "kvt.ats", "new.ats"});
    // Exactly four changes and nothing else: the columns and rows left out of the files stay as
    // they were in kvt.ats, and the name is checked through Dump instead.
    EXPECT_EQ(LinesOf(diff.out), (std::vector<std::string>{
                                     "lines 205 Trigger.Redirect_OFF: 0 -> 1",
                                     "lines 205 TriggerOwn.Redirect_OFF: 0 -> 1",
                                     "stakeys 10 KeyText[1]: 241 -> 205",
                                     "timesettings T18: 1.0 -> 1.25",
                                 }))
        << diff.out;
    EXPECT_EQ(Record(Dump("new.ats"), "lines", 205)["Name"], "Касса");
    // set takes the column's name too.
    EXPECT_EQ(Cli({"set", "kvt.ats", "--out", "b.ats", "stakeys.10.KeyText.2=205"}).code, 0);
    // Exit code 0 from diff means the stakeys tables match, so the set path "KeyText.2" and the
    // CSV column of that name reach the same cell.
    EXPECT_EQ(Cli({"diff", "new.ats", "b.ats", "--tables", "stakeys"}).code, 0);
}

TEST_F(CsvImportTest, ARefusedImportNamesEveryFaultyCellAndWritesNothing) {
    WriteText(Path("commonbook.csv"),
              "Entry;Number;Comment;Colour\n"      // an unknown column
              "070;8495;x;\n");
    WriteText(Path("lines.csv"),
              "Number;DirectCall;Priority;GroupIndex\n"
              "205;1.2.2020;3;0\n"                 // a date where a direct call was
              "207;;x;0\n"                         // no number
              "209;;9E+3;0\n"                      // an exponent
              "205;;;\n"                           // 205 again
              "999;;;\n");                         // no such line
    // Positions are file:row:column, both counted from 1 with the header as row 1; for example
    // "Colour" is the fourth header cell, giving "1:4".
    const CliRun cells = Cli({"set", "kvt.ats", "--out", "new.ats", "--csv", "commonbook.csv", "--csv", "lines.csv"});
    EXPECT_EQ(cells.code, 1);
    const auto errors = LinesOf(cells.err);
    const std::vector<std::string> expected{
        "commonbook.csv:1:4: неизвестный столбец «Colour»",
        "lines.csv:2:2: «1.2.2020» похоже на дату: откройте этот столбец в таблице как текст",
        "lines.csv:3:3: Priority: «x» не целое число",
        "lines.csv:4:3: Priority: «9E+3»: число в экспоненциальной записи: откройте этот столбец в таблице как текст",
        "lines.csv:5:1: запись «205» уже задана в строке 2",
        "lines.csv:6:1: нет записи «999»",
    };
    // At least these six messages, in this order; anything after them is not checked.
    ASSERT_GE(errors.size(), expected.size()) << cells.err;
    EXPECT_EQ(std::vector<std::string>(errors.begin(), errors.begin() + static_cast<long>(expected.size())), expected)
        << cells.err;
    // Any refused cell means no output file at all.
    EXPECT_FALSE(fs::exists(Path("new.ats")));

    // Cells that read well but that the rules refuse: each named, none applied.
    WriteText(Path("lines.csv"),
              "Number;Name;DirectCall;Priority\n"
              "205;Касса;00134;0\n"     // the direct-call rule
              "207;;;10\n"              // out of range
              "209;Склад;;2\n"          // accepted, but not written
              "211;;;\n");              // no number
    WriteText(Path("commonbook.csv"), "Entry;Number\n70;84950000000\n");
    // Only lines.csv is passed here; commonbook.csv was rewritten for the last run. Row 211's
    // empty Priority sits at row 5, column 4 and must be the first of exactly two messages.
    const CliRun rules = Cli({"set", "kvt.ats", "--out", "new.ats", "--csv", "lines.csv"});
    EXPECT_EQ(rules.code, 1);
    const auto refused = LinesOf(rules.err);
    ASSERT_EQ(refused.size(), 2u) << rules.err;
    EXPECT_EQ(refused[0], "lines.csv:5:4: Priority: пустая ячейка: нужно целое число") << rules.err;

    // Without row 211 there are three messages: the direct-call rule at row 2, column 3, and
    // Priority out of range at row 3, column 4; the third is not pinned. Row 209 is valid, yet
    // neither new.ats nor a dat folder may appear.
    WriteText(Path("lines.csv"), "Number;Name;DirectCall;Priority\n205;Касса;00134;0\n207;;;10\n209;Склад;;2\n");
    const CliRun rules2 = Cli({"set", "kvt.ats", "--out", "new.ats", "--csv", "lines.csv"});
    EXPECT_EQ(rules2.code, 1);
    const auto refused2 = LinesOf(rules2.err);
    ASSERT_EQ(refused2.size(), 3u) << rules2.err;
    EXPECT_EQ(refused2[0].rfind("lines.csv:2:3: ", 0), 0u) << rules2.err;
    EXPECT_NE(refused2[0].find("Неправильный номер прямого вызова"), std::string::npos) << rules2.err;
    EXPECT_EQ(refused2[1].rfind("lines.csv:3:4: Priority", 0), 0u) << rules2.err;
    EXPECT_FALSE(fs::exists(Path("new.ats")));
    EXPECT_FALSE(fs::exists(Path("dat")));

    const CliRun zeros = Cli({"set", "kvt.ats", "--out", "new.ats", "--csv", "commonbook.csv"});
    EXPECT_EQ(zeros.code, 1);
    // The spreadsheet turned "070" into 70; the message points at the lost leading zeros instead
    // of reporting an unknown entry.
    EXPECT_NE(zeros.err.find("commonbook.csv:2:1: «70» вместо «070»: пропали ведущие нули"), std::string::npos) << zeros.err;
}

TEST_F(CsvImportTest, ExportTakesCareWithWhatIsThere) {
    const CliRun one = Cli({"export", "kvt.ats", "--tables", "commonbook", "--out", "-"});
    ASSERT_EQ(one.code, 0) << one.err;
    // "-" writes to stdout: byte-order mark, semicolons, "\r\n" endings, and an empty cell for a
    // missing comment.
    EXPECT_EQ(one.out.rfind("\xEF\xBB\xBF" "Entry;Number;Comment\r\n070;84951234567;\r\n", 0), 0u) << one.out;
    // Exit code 2 for two tables to stdout and for the flash table, which export also skips when
    // writing all tables.
    EXPECT_EQ(Cli({"export", "kvt.ats", "--tables", "commonbook,lines", "--out", "-"}).code, 2);
    EXPECT_EQ(Cli({"export", "kvt.ats", "--tables", "flash", "--out", "x"}).code, 2);
    ASSERT_EQ(Cli({"export", "kvt.ats", "--tables", "allsys", "--out", "x"}).code, 0);
    WriteText(Path("x/allsys.csv"), "mine");
    // One existing file blocks the whole export with exit code 1: the edited file keeps its text
    // and ggs.csv is not written either, until --force.
    EXPECT_EQ(Cli({"export", "kvt.ats", "--tables", "allsys,ggs", "--out", "x"}).code, 1);
    EXPECT_EQ(ReadText(Path("x/allsys.csv")), "mine");
    EXPECT_FALSE(fs::exists(Path("x/ggs.csv")));
    EXPECT_EQ(Cli({"export", "kvt.ats", "--tables", "allsys,ggs", "--out", "x", "--force"}).code, 0);
}

// What a window does: the changes shown first on a copy, the model untouched until applied.
TEST(CsvPreview, ShowsTheChangesThenAppliesThemToTheModel) {
    // Uses the library directly rather than the command line, as a window would.
    testing::Offline o;
    cli::ApplySelection(cli::AllTables(), o.d);
    TFileList files;
    ASSERT_EQ(LoadConfiguration(o.e, o.d, files, testing::SampleFile({}), o.ui), TLoadResult::Loaded);
    const cli::TSelection held = cli::AllTables();
    const TRWFileStatus status{};
    const cli::TJson before = cli::DumpConfiguration(o.e, o.d, status, held);
    // Clearing the flags makes the final check show that only ApplyPreview marked the table
    // changed.
    o.e.Changed.fill(false);

    const std::vector<cli::TCsvInput> csv{{"commonbook.csv", "Entry;Number;Comment\n070;84951234568;Поставщик\n"}};
    const cli::TCsvPreview preview = cli::PreviewCsv(o.e, o.d, held, csv);
    ASSERT_TRUE(preview.errors.empty()) << preview.errors[0];
    EXPECT_EQ(preview.changes, (std::vector<std::string>{"commonbook 070 Number: 84951234567 -> 84951234568",
                                                         "commonbook 070 Comment: (none) -> Поставщик"}));
    // The preview must leave both the configuration and the names list untouched.
    EXPECT_TRUE(cli::DumpConfiguration(o.e, o.d, status, held) == before);
    EXPECT_EQ(o.d.NamesList->NameOf(TNameFile(TNameKind::CommonBook), 0), "");

    // An empty result means the apply raised no errors.
    EXPECT_TRUE(cli::ApplyPreview(o.e, o.d, held, preview).empty());
    // What was applied is exactly what the preview listed.
    EXPECT_EQ(cli::DiffConfigurations(before, cli::DumpConfiguration(o.e, o.d, status, held)), preview.changes);
    EXPECT_TRUE(o.e.Changed[kTabCommonBook]);

    // Here the table is given as a third field with a file name that is not a table's, and a bad
    // number must yield one error and no changes.
    const cli::TCsvPreview bad = cli::PreviewCsv(o.e, o.d, held, {{"book.csv", "Entry;Number\n070;x1\n", kTabCommonBook}});
    EXPECT_TRUE(bad.changes.empty());
    ASSERT_EQ(bad.errors.size(), 1u);
    EXPECT_EQ(bad.errors[0].rfind("book.csv:2:2: ", 0), 0u) << bad.errors[0];
}

// Every model and firmware: an export imported unchanged gives the file back byte for byte.
class CsvRoundTrip : public ::testing::TestWithParam<sim::SampleOptions> {};

TEST_P(CsvRoundTrip, ExportThenImportChangesNothing) {
    testing::TempDir dir;
    const std::string file = testing::AnySampleFile(GetParam());
    const CliRun out = testing::RunCli(dir.Path(), {"export", file, "--out", "csv"});
    ASSERT_EQ(out.code, 0) << out.err;
    std::vector<std::string> args{"set", file, "--out", "again.ats"};
    for (const auto& f : fs::directory_iterator(fs::path(dir.Path()) / "csv")) {
        args.push_back("--csv");
        args.push_back(f.path().string());
    }
    const CliRun in = testing::RunCli(dir.Path(), args);
    ASSERT_EQ(in.code, 0) << in.err;
    // Compared against the sample file itself, so nothing may be rewritten even by formatting.
    EXPECT_TRUE(ReadText(dir.Path() + "/again.ats") == ReadText(file));
}

// SampleName gives each model and firmware instance a readable test name.
INSTANTIATE_TEST_SUITE_P(Samples, CsvRoundTrip, ::testing::ValuesIn(testing::AllSamples()), testing::SampleName);

}  // namespace
}  // namespace stanset
