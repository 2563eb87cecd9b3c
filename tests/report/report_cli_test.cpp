// stanset-cli report end to end: the built program on a sample file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "files/config_file.h"
#include "report/config_report.h"
#include "support/cli_run.h"
#include "support/sample_config.h"
#include "support/xlsx_read.h"

namespace stanset {
namespace {

namespace fs = std::filesystem;
using testing::RunCli;
using testing::XlsxBook;

TEST(ReportCli, WritesTheWorkbookAndRefusesWhatItMust) {
    testing::TempDir dir;
    const std::string ats = testing::SampleFile({});
    const std::string out = dir.Path() + "/r.xlsx";

    auto run = RunCli(dir.Path(), {"report", ats, "--out", out, "--tables", "lines,bwbooks"});
    ASSERT_EQ(0, run.code) << run.err;
    {
        const XlsxBook book(out);
        ASSERT_EQ(15u, book.SheetNames.size());
        EXPECT_EQ("Состав АТС", book.SheetNames[0]);
        EXPECT_EQ("     УСТАНОВКИ АЛ", book.Cell(2, "A1"));
        EXPECT_EQ(std::string::npos, book.SheetXml(3).find("<c "));  // trunks not asked for
        EXPECT_EQ("Черный список", book.Cell(14, "P3"));
    }

    // An existing workbook stays as it is without --force.
    const auto size = fs::file_size(out);
    run = RunCli(dir.Path(), {"report", ats, "--out", out});
    EXPECT_EQ(1, run.code);
    EXPECT_NE(std::string::npos, run.err.find("--force"));
    EXPECT_EQ(size, fs::file_size(out));
    run = RunCli(dir.Path(), {"report", ats, "--out", out, "--force"});
    EXPECT_EQ(0, run.code) << run.err;
    EXPECT_GT(fs::file_size(out), size);

    // Tables without a sheet and unknown names are usage errors.
    for (const char* tables : {"flash", "prognumbers", "stakeys", "lines,nosuch", "lines,"}) {
        run = RunCli(dir.Path(), {"report", ats, "--out", dir.Path() + "/u.xlsx", "--tables", tables});
        EXPECT_EQ(2, run.code) << tables;
    }

    // A file that is no configuration: the loader's message, no workbook.
    const std::string junk = dir.Path() + "/junk.ats";
    std::ofstream(junk) << "not a configuration";
    run = RunCli(dir.Path(), {"report", junk, "--out", dir.Path() + "/j.xlsx"});
    EXPECT_EQ(1, run.code);
    EXPECT_FALSE(run.err.empty());
    EXPECT_FALSE(fs::exists(dir.Path() + "/j.xlsx"));
    EXPECT_FALSE(fs::exists(dir.Path() + "/u.xlsx"));
}

// A file saved without the lines: their sheets are left out and sheet 1 says why, where an
// empty table would pass for an office without subscriber settings. The complete file keeps
// every sheet and no note.
TEST(ReportCli, SheetsOfATableTheFileLacksAreLeftOutWithANote) {
    testing::TempDir dir;
    const std::string noLines = dir.Path() + "/no-lines.ats";
    {
        testing::SampleConfig s;
        ASSERT_TRUE(s.loaded);
        s.data->SelLines = false;
        TFileList files;
        ASSERT_EQ(TSaveResult::Saved, SaveConfiguration(*s.engine, *s.data, files, noLines, s.ui));
    }
    const std::string note = "Не вошли в отчет (таблиц нет в файле): Установки АЛ";

    auto run = RunCli(dir.Path(), {"report", noLines, "--out", dir.Path() + "/a.xlsx"});
    ASSERT_EQ(0, run.code) << run.err;
    EXPECT_NE(std::string::npos, run.err.find(note)) << run.err;
    {
        const XlsxBook book(dir.Path() + "/a.xlsx");
        std::vector<std::string> expected(report::kSheetNames.begin(), report::kSheetNames.end());
        expected.erase(expected.begin() + 1, expected.begin() + 3);  // "АЛ", "Установки АЛ"
        EXPECT_EQ(expected, book.SheetNames);
        EXPECT_EQ(note, book.Cell(0, "A8"));
        EXPECT_EQ("  УСТАНОВКИ СЛ", book.Cell(1, "A1"));
    }

    run = RunCli(dir.Path(), {"report", testing::SampleFile({}), "--out", dir.Path() + "/b.xlsx"});
    ASSERT_EQ(0, run.code) << run.err;
    EXPECT_EQ("", run.err);
    const XlsxBook book(dir.Path() + "/b.xlsx");
    EXPECT_EQ(std::vector<std::string>(report::kSheetNames.begin(), report::kSheetNames.end()), book.SheetNames);
    EXPECT_FALSE(book.Exists(0, "A8"));
    EXPECT_EQ("Апп.номер", book.Cell(1, "A4"));
}

}  // namespace
}  // namespace stanset
