// The configuration report: the sheets built from the simulator's samples, written with
// libxlsxwriter and read back from the file.
#include "report/config_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "support/cli_run.h"
#include "support/sample_config.h"
#include "support/xlsx_read.h"

namespace stanset {
namespace {

namespace fs = std::filesystem;
using report::TReportSelection;
using testing::XlsxBook;

constexpr TDateTime kNow{2026, 3, 7, 5, 4, 9};

TReportSelection All() {
    TReportSelection all;
    all.fill(true);
    return all;
}

TPort& FirstPort(TDataStream& d, int kind) {
    for (TPortPtr& p : d.Ports)
        if (p && p->Kind == kind) return *p;
    throw std::runtime_error("the sample has no port of this kind");
}

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

int LineRecord(const TMainClass& e, int number) {
    return NumberToLineIndex(std::to_string(number), e.Identity.Model) - 1;
}

std::string Written(const report::TReport& r, const std::string& folder) {
    const std::string path = folder + "/report.xlsx";
    std::string error;
    EXPECT_TRUE(report::WriteWorkbook(r, path, error)) << error;
    return path;
}

// No two <col> ranges of a sheet may overlap: other spreadsheet programs call that corrupt.
void ExpectDisjointColumns(const std::string& xml) {
    int last = 0;
    for (std::size_t at = xml.find("<col "); at != std::string::npos; at = xml.find("<col ", at + 1)) {
        const std::string col = xml.substr(at, xml.find('>', at) - at);
        const int min = std::stoi(XlsxBook::Attribute(col, "min")), max = std::stoi(XlsxBook::Attribute(col, "max"));
        EXPECT_GT(min, last);
        EXPECT_GE(max, min);
        last = max;
    }
}

TEST(ConfigReport, FullKvt700WorkbookReadsBackAsLaidOut) {
    testing::SampleConfig s;
    ASSERT_TRUE(s.loaded);
    TMainClass& e = *s.engine;
    TDataStream& d = *s.data;
    const std::string& model = e.Identity.Model;

    // Line triggers: follows the group (->), own value on (X), follows with a stored 1 (->X).
    TPort& port = FirstPort(d, kPortLine);
    TAL& line = d.Lines[static_cast<std::size_t>(LineRecord(e, port.Number))];
    line.TriggerOwn.fill(1);
    line.Trigger.fill(0);
    line.TriggerOwn[0] = 0;                             // item 1 -> B
    line.Trigger[1] = 1;                                // item 2 -> C
    line.TriggerOwn[2] = 0, line.Trigger[2] = 1;        // item 3 -> D
    line.Trigger[lines::Redirect_OFF] = 1;              // item 4 -> E
    line.Trigger[lines::Df01] = 1;                      // item 22 -> W
    port.Line.ProgramNumber = "1234";
    line.ProgramNumber = "9999";  // never holds one; must not show
    line.SLOff.fill(0);
    line.SLOff[0] = line.SLOff[2] = 1;
    ASSERT_LT(e.Identity.TrunkCount, lines::kTrunkSlots);
    line.SLOff[e.Identity.TrunkCount] = 1;  // beyond the exchange's trunks
    line.GroupIndex = -1;
    ASSERT_EQ(0, s.data->NamesList->StoreName(TNameKind::Ports, LineRecord(e, port.Number), "Приёмная"));

    TPort& trunkPort = FirstPort(d, kPortTrunk);
    TSL& trunk = d.Trunks[static_cast<std::size_t>(NumberToTrunkIndex(std::to_string(trunkPort.Number), model))];
    trunk.DayTable = trunk.NightTable = -1;
    trunk.BlockedWith = -1;
    trunk.OutgoingCall = 1;
    trunk.Dir9 = 0;

    d.Groups[0].DayTable = 0;
    d.Groups[0].NightTable = 3;
    d.Groups[0].CallString = {LineIndexToNumber(model, 0), 0, LineIndexToNumber(model, 2), 0, 0};
    d.Groups[0].CallStringCount = 3;

    d.RedirectCount = std::max<std::uint16_t>(d.RedirectCount, 12);
    d.Redirects[0].Target = 0;
    d.Redirects[1].Target = LineIndexToNumber(model, 2);
    d.Redirects[11].Target = 0;

    e.Identity.DirectionCount = 7;
    ASSERT_EQ(0, d.NamesList->StoreName(TNameKind::Naveden, 3, "Вход"));
    ASSERT_EQ(0, d.NamesList->StoreName(TNameKind::CommonBook, 0, "Такси"));
    d.Directions.Tables[3][0] = {port.Number, 0, 0, 0, 0};

    d.AllSys.DayModeStart = {7, 5, 0};
    d.TimeSettings.Value[0] = 0.125f;
    d.TimeSettings.Value[1] = 2.625f;

    const auto r = report::BuildReport(e, d, All(), kNow);
    testing::TempDir out;
    const XlsxBook book(Written(r, out.Path()));

    ASSERT_EQ(15u, book.SheetNames.size());
    for (int k = 0; k < report::kSheets; ++k) EXPECT_EQ(report::kSheetNames[k], book.SheetNames[k]);

    EXPECT_EQ("  Программные установки АТС KVT700-1. Заводской номер АТС: " + e.Identity.Serial +
                  ". Дата отчета: 07.03.2026  5:04:09",
              book.Cell(0, "A1"));

    // Sheet 2: the program number of the port, no group, the name; kinds 12 and 13 are no lines.
    const std::string number = std::to_string(port.Number);
    int lineRows = 0, attached = 0;
    for (const TPortPtr& p : d.Ports) {
        lineRows += p->Kind == kPortLine || p->Kind == kPortSTA;
        attached += p->Kind == kPortIntercom || p->Kind == kPortGGS;
    }
    EXPECT_GT(attached, 0) << "the sample should attach an intercom or a loudspeaker";
    EXPECT_EQ("Апп.номер", book.Cell(1, "A4"));
    EXPECT_EQ(number, book.Cell(1, "A5"));
    EXPECT_EQ("1234", book.Cell(1, "B5"));
    EXPECT_EQ("", book.Cell(1, "C5"));
    EXPECT_EQ("Приёмная", book.Cell(1, "D5"));
    EXPECT_NE("", book.Cell(1, "A" + std::to_string(4 + lineRows)));
    EXPECT_EQ("", book.Cell(1, "A" + std::to_string(5 + lineRows)));
    for (const TPortPtr& p : d.Ports) {
        if (p->Kind != kPortIntercom && p->Kind != kPortGGS) continue;
        for (int row = 5; row < 5 + lineRows; ++row)
            EXPECT_NE(std::to_string(p->Number), book.Cell(1, "A" + std::to_string(row)));
    }

    // Sheet 3: the trigger cells and the closed trunks of the exchange only.
    EXPECT_EQ(number + "(1234)", book.Cell(2, "A34"));
    const std::vector<std::pair<const char*, const char*>> triggers{
        {"B34", "->"}, {"C34", "X"}, {"D34", "->X"}, {"E34", "X"}, {"W34", "X"}, {"F34", ""}, {"Z34", ""}};
    for (const auto& [ref, text] : triggers) EXPECT_EQ(text, book.Cell(2, ref)) << ref;
    EXPECT_EQ(std::to_string(TrunkIndexToNumber(model, 0)) + ", " + std::to_string(TrunkIndexToNumber(model, 2)),
              book.Cell(2, "AD34"));
    EXPECT_EQ("Приёмная", book.Cell(2, "AE34"));
    EXPECT_EQ("29", book.Cell(2, "AD33"));

    // Sheet 4: a trunk without tables leaves T and U empty, yet framed.
    EXPECT_EQ(std::to_string(trunkPort.Number), book.Cell(3, "A30"));
    EXPECT_EQ("X", book.Cell(3, "B30"));
    EXPECT_EQ("", book.Cell(3, "S30"));
    EXPECT_EQ("", book.Cell(3, "T30"));
    EXPECT_EQ("", book.Cell(3, "U30"));
    EXPECT_NE("- - - -", book.Borders(3, "T30"));

    // Sheet 5: tables of a group call; the call string without its empty places.
    EXPECT_EQ("10", book.Cell(4, "A37"));
    EXPECT_EQ("--, 3", book.Cell(4, "AF37"));
    EXPECT_EQ(std::to_string(LineIndexToNumber(model, 0)) + "," + std::to_string(LineIndexToNumber(model, 2)),
              book.Cell(4, "AE37"));
    EXPECT_EQ("29", book.Cell(4, "A56"));

    // Sheet 6: three tables a row of blocks; the fourth at A9, the seventh at A15.
    EXPECT_TRUE(StartsWith(book.Cell(5, "A3"), "Таблица 1 : "));
    EXPECT_TRUE(StartsWith(book.Cell(5, "G3"), "Таблица 2 : "));
    EXPECT_EQ("Таблица 4 : Вход", book.Cell(5, "A9"));
    EXPECT_EQ(number + "(1234)", book.Cell(5, "A10"));
    EXPECT_EQ("", book.Cell(5, "B10"));
    EXPECT_TRUE(StartsWith(book.Cell(5, "A15"), "Таблица 7 : "));
    EXPECT_EQ("", book.Cell(5, "G15"));

    // Sheet 7: times with two digits a part.
    EXPECT_EQ("07:05:00", book.Cell(6, "B10"));

    // Sheet 10: ten a row on KVT; an entry without a target ends in "->".
    EXPECT_EQ(std::to_string(LineIndexToNumber(model, 0)) + "->", book.Cell(9, "A3"));
    EXPECT_EQ(std::to_string(LineIndexToNumber(model, 1)) + "->" + std::to_string(LineIndexToNumber(model, 2)),
              book.Cell(9, "B3"));
    EXPECT_EQ(std::to_string(LineIndexToNumber(model, 11)) + "->", book.Cell(9, "B4"));

    // Sheet 11: the heading row, then entry 0 as "070".
    EXPECT_EQ("Ячейка", book.Cell(10, "A3"));
    EXPECT_EQ("070", book.Cell(10, "A4"));
    EXPECT_EQ("099", book.Cell(10, "A33"));
    // Sheet 12: book g in columns 4g.
    EXPECT_EQ("ГРУППА 11", book.Cell(11, "E3"));
    EXPECT_EQ("089", book.Cell(11, "E24"));

    // Sheet 14: all 26 rows, halves of a hundredth rounded up.
    EXPECT_EQ("0,13", book.Cell(13, "B3"));
    EXPECT_EQ("2,63", book.Cell(13, "B4"));
    EXPECT_NE("", book.Cell(13, "A28"));
    EXPECT_NE("", book.Cell(13, "B28"));
    EXPECT_EQ("", book.Cell(13, "A29"));

    // Sheet 15: section headings.
    EXPECT_EQ("Черный список", book.Cell(14, "P3"));

    // Formats: "@" on written texts, widths, a row height, and a frame's edges.
    EXPECT_EQ("49", book.NumFmt(1, "A5"));
    EXPECT_EQ("49", book.NumFmt(0, "A1"));
    EXPECT_EQ("Такси", book.Cell(10, "C4"));  // a plain value, not a text cell
    EXPECT_NE("49", book.NumFmt(10, "C4"));
    EXPECT_EQ("thin thin thin medium", book.Borders(10, "C4"));
    EXPECT_NE(std::string::npos, book.SheetXml(0).find("<col min=\"1\" max=\"3\" width=\"12.7"));
    EXPECT_NE(std::string::npos, book.SheetXml(0).find("<col min=\"4\" max=\"4\" width=\"15.7"));
    const std::string& rows = book.SheetXml(1);
    const std::size_t row4 = rows.find("<row r=\"4\"");
    ASSERT_NE(std::string::npos, row4);
    EXPECT_EQ("25", XlsxBook::Attribute(rows.substr(row4, rows.find('>', row4) - row4), "ht"));
    EXPECT_EQ("medium thin medium thin", book.Borders(6, "A3"));
    EXPECT_EQ("thin medium thin medium", book.Borders(6, "B11"));
    EXPECT_EQ("thin thin medium thin", book.Borders(6, "A5"));
    EXPECT_EQ("- - - -", book.Borders(6, "A1"));
    for (int k = 0; k < report::kSheets; ++k) ExpectDisjointColumns(book.SheetXml(k));
    // The narrow columns of sheet 3 end where AC takes its own width.
    EXPECT_NE(std::string::npos, book.SheetXml(2).find("<col min=\"2\" max=\"28\" width=\"3.7"));
}

// Sheet 10 names a target only for an entry that can be redirected: a port that is no
// line, or a number without a port, shows none whatever its raw byte says.
TEST(ConfigReport, RedirectsOnlyWhereALineCanBeRedirected) {
    testing::SampleConfig s;
    ASSERT_TRUE(s.loaded);
    TDataStream& d = *s.data;
    const std::string& model = s.engine->Identity.Model;
    ASSERT_GE(d.RedirectCount, 4);
    struct Case {
        int state, target;
        bool shown;
    } cases[] = {{0, 207, true}, {0, 0, false}, {-1, 207, false}, {-1, 0, false}};
    for (int i = 0; i < 4; ++i) {
        d.Redirects[static_cast<std::size_t>(i)].State = cases[i].state;
        d.Redirects[static_cast<std::size_t>(i)].Target = cases[i].target;
    }
    const auto r = report::BuildReport(*s.engine, d, All(), kNow);
    for (int i = 0; i < 4; ++i) {
        const std::string from = std::to_string(LineIndexToNumber(model, i)) + "->";
        ASSERT_NE(nullptr, r.Sheets[9].At(i, 2)) << i;
        EXPECT_EQ(r.Sheets[9].At(i, 2)->Text, cases[i].shown ? from + "207" : from) << i;
    }
}

TEST(ConfigReport, Rd16KeepsItsOwnLayouts) {
    testing::SampleConfig s({.model = "RD16", .firmware = "24,7"});
    ASSERT_TRUE(s.loaded);
    TMainClass& e = *s.engine;
    TDataStream& d = *s.data;
    ASSERT_GE(d.RedirectCount, 9);
    const auto r = report::BuildReport(e, d, All(), kNow);
    // Eight redirects a row.
    EXPECT_NE(nullptr, r.Sheets[9].At(report::Col("H"), 2));
    EXPECT_EQ(nullptr, r.Sheets[9].At(report::Col("I"), 2));
    EXPECT_TRUE(StartsWith(r.Sheets[9].At(0, 3)->Text, std::to_string(LineIndexToNumber("RD16", 8)) + "->"));
    // Conferences only where the model has them.
    EXPECT_EQ(e.VersionFlags->HasQuickConf, !r.Sheets[12].Empty());
}

TEST(ConfigReport, ModelOfAnotherFamilyAndOversizedCountsStopAtTheRecordsHeld) {
    testing::SampleConfig s;
    ASSERT_TRUE(s.loaded);
    TMainClass& e = *s.engine;
    e.Identity.DirectionCount = 65535;
    e.Identity.IntercomBlocks = 65535;
    e.Identity.GGSBlocks = 65535;
    e.ConfParams[0] = e.ConfParams[1] = 255;
    e.VersionFlags->HasQuickConf = true;
    auto r = report::BuildReport(e, *s.data, All(), kNow);
    EXPECT_NE(nullptr, r.Sheets[5].At(6 * 0, 2 + 6 * 33));   // table 100
    EXPECT_EQ(nullptr, r.Sheets[5].At(6 * 1, 2 + 6 * 33));   // no table 101
    EXPECT_EQ(nullptr, r.Sheets[7].At(0, 2 + 9 * 10));        // 10 intercom slots
    EXPECT_NE(nullptr, r.Sheets[12].At(2 * 59, 2));           // 60 conference records
    EXPECT_EQ(nullptr, r.Sheets[12].At(2 * 60, 2));

    e.Identity.Model = "Pebbo";
    r = report::BuildReport(e, *s.data, All(), kNow);
    EXPECT_EQ(1u, r.Sheets[9].Cells.size());  // the title alone
    EXPECT_TRUE(r.Sheets[9].Frames.empty());
    testing::TempDir out;
    EXPECT_EQ(15u, XlsxBook(Written(r, out.Path())).SheetNames.size());
}

TEST(ConfigReport, EveryBoxUntickedLeavesThirteenEmptySheets) {
    testing::SampleConfig s;
    ASSERT_TRUE(s.loaded);
    const auto r = report::BuildReport(*s.engine, *s.data, TReportSelection{}, kNow);
    testing::TempDir out;
    const XlsxBook book(Written(r, out.Path()));
    ASSERT_EQ(15u, book.SheetNames.size());
    EXPECT_NE("", book.Cell(0, "A1"));
    EXPECT_NE("", book.Cell(1, "A5"));
    for (int k = 2; k < report::kSheets; ++k)
        EXPECT_EQ(std::string::npos, book.SheetXml(k).find("<c ")) << report::kSheetNames[k];
}

// The sheets each table's absence takes out of the workbook; the sheets that stay are as in
// a report of every table. A few cases are read back from the file.
TEST(ConfigReport, ATableNotReadLeavesOutExactlyTheSheetsBuiltFromIt) {
    testing::SampleConfig s;
    ASSERT_TRUE(s.loaded);
    const auto full = report::BuildReport(*s.engine, *s.data, All(), kNow);
    const struct {
        TTableIndex table;
        std::set<int> leftOut;  // 0-based sheets
    } cases[] = {
        {kTabLines, {1, 2}},          {kTabIntercoms, {1, 2, 7, 9}},
        {kTabGGS, {1, 2, 8, 9}},      {kTabProgNumbers, {1, 2, 5, 12}},
        {kTabTrunks, {3}},            {kTabGroups, {4}},
        {kTabDirections, {5}},        {kTabAllSys, {6}},
        {kTabRedirects, {9}},         {kTabCommonBook, {10}},
        {kTabGroupBooks, {11}},       {kTabQuickConf, {12}},
        {kTabTimeSettings, {13}},     {kTabBWBooks, {14}},
        {kTabFlash, {}},              {kTabSTAKeys, {}},
    };
    const std::set<TTableIndex> readBack{kTabLines, kTabProgNumbers, kTabFlash};
    testing::TempDir out;
    for (const auto& c : cases) {
        SCOPED_TRACE(TableCaption(c.table));
        report::TTableGaps gaps;
        gaps.NotRead[c.table] = true;
        const auto r = report::BuildReport(*s.engine, *s.data, All(), gaps, kNow);
        std::vector<std::string> kept;
        for (int k = 0; k < report::kSheets; ++k) {
            EXPECT_EQ(c.leftOut.count(k) == 1, r.LeftOut[k]) << report::kSheetNames[k];
            if (c.leftOut.count(k)) continue;
            kept.push_back(report::kSheetNames[k]);
            if (k > 0) {
                EXPECT_EQ(full.Sheets[k].Cells, r.Sheets[k].Cells) << report::kSheetNames[k];
            }
        }
        // Sheet 1 keeps its content and gains one line naming the table, or none.
        const std::string note = c.leftOut.empty() ? std::string()
                                                   : std::string("Не вошли в отчет (таблицы не прочитаны из АТС): ") +
                                                         TableCaption(c.table);
        EXPECT_EQ(full.Sheets[0].Cells.size() + (note.empty() ? 0 : 1), r.Sheets[0].Cells.size());
        if (!readBack.count(c.table)) continue;
        const XlsxBook book(Written(r, out.Path()));
        EXPECT_EQ(kept, book.SheetNames);
        EXPECT_EQ(book.Cell(0, "A1"), "  Программные установки АТС KVT700-1. Заводской номер АТС: " +
                                          s.engine->Identity.Serial + ". Дата отчета: 07.03.2026  5:04:09");
        EXPECT_EQ("Дата прошивки", book.Cell(0, "D6"));
        EXPECT_EQ(note, book.Cell(0, "A8"));
        EXPECT_EQ(!note.empty(), book.Exists(0, "A8"));
        if (!note.empty()) {
            EXPECT_EQ("49", book.NumFmt(0, "A8"));
        }
    }
}

// Whatever the boxes say, a sheet of a missing table is no empty sheet; both reasons share
// the one line, a table that is both named once.
TEST(ConfigReport, NotReadAndNotInFileShareOneLine) {
    testing::SampleConfig s;
    ASSERT_TRUE(s.loaded);
    report::TTableGaps gaps;
    gaps.NotRead[kTabGroups] = gaps.NotInFile[kTabGroups] = true;
    gaps.NotInFile[kTabBWBooks] = gaps.NotInFile[kTabTrunks] = true;
    gaps.NotInFile[kTabFlash] = true;  // no sheet shows it
    const auto r = report::BuildReport(*s.engine, *s.data, TReportSelection{}, gaps, kNow);
    EXPECT_EQ((std::array<bool, report::kSheets>{false, false, false, true, true, false, false, false, false, false,
                                                  false, false, false, false, true}),
              r.LeftOut);
    ASSERT_NE(nullptr, r.Sheets[0].At(0, 7));
    EXPECT_EQ("Не вошли в отчет (таблицы не прочитаны из АТС): Установки групп; (таблиц нет в файле): "
              "Установка СЛ, Черно-белая книжка",
              r.Sheets[0].At(0, 7)->Text);
    EXPECT_EQ("", report::LeftOutNote(report::TTableGaps{}));
}

TEST(ConfigReport, SecondsShowTwoDecimalsWithAComma) {
    const std::vector<std::pair<double, const char*>> cases{
        {0, "0,00"},        {0.125, "0,13"},       {0.375, "0,38"},   {2.625, "2,63"}, {20.5, "20,50"},
        {1000, "1000,00"},  {1000.875, "1000,88"}, {8191.875, "8191,88"}, {0.3, "0,30"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(text, report::SecondsText(seconds)) << seconds;
}

// A names file is outside input: control characters and endless names still give a
// workbook that spreadsheet programs open.
TEST(ConfigReport, HostileTextsStillGiveAValidWorkbook) {
    report::TReport r;
    r.Sheets[0].Text(0, 0, "a\x01" "b\x1F");
    r.Sheets[0].Text(0, 1, std::string(40000, 'x'));
    std::string cyrillic;
    while (cyrillic.size() < 40000) cyrillic += "я";
    r.Sheets[0].Text(0, 2, cyrillic);
    testing::TempDir out;
    const XlsxBook book(Written(r, out.Path()));
    EXPECT_EQ("a?b?", book.Cell(0, "A1"));
    EXPECT_EQ(32767u, book.Cell(0, "A2").size());
    const std::string cut = book.Cell(0, "A3");
    EXPECT_EQ(0u, cut.size() % 2);  // whole characters only
    EXPECT_GT(cut.size(), 32000u);
}

TEST(ConfigReport, ReportNamesAndUnwritableFiles) {
    EXPECT_EQ("Не указано имя отчета", report::ReportNameProblem(""));
    for (const char* bad : {".", "..", "a/b", "/report"}) EXPECT_NE("", report::ReportNameProblem(bad)) << bad;
    for (const char* good : {"report", "отчет 1", ".hidden", "a.b"}) EXPECT_EQ("", report::ReportNameProblem(good));
    EXPECT_EQ("/w/report.xlsx", report::ReportPath("/w", "report"));

    testing::TempDir dir;
    std::string error;
    const std::string missing = dir.Path() + "/no-such-folder/r.xlsx";
    EXPECT_FALSE(report::WriteWorkbook(report::TReport{}, missing, error));
    EXPECT_NE(std::string::npos, error.find(missing));

    // A folder in the way of the file: nothing written, no temporary file left.
    const std::string blocked = dir.Path() + "/r.xlsx";
    fs::create_directory(blocked);
    fs::create_directory(blocked + "/x");
    error.clear();
    EXPECT_FALSE(report::WriteWorkbook(report::TReport{}, blocked, error));
    EXPECT_NE(std::string::npos, error.find(blocked));
    EXPECT_EQ(1, std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()));
}

}  // namespace
}  // namespace stanset
