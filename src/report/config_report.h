// The configuration report: fifteen sheets computed from the model, then written as one
// .xlsx workbook. The content is built in memory first so that the window, the command-line
// tool and the tests get the same workbook.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/main_class.h"
#include "engine/table_gate.h"
#include "link/codecs.h"

namespace stanset::report {

constexpr int kSheets = 15;
constexpr int kOptionalSheets = 13;  // sheets 3-15; sheets 1 and 2 are always filled

extern const std::array<const char*, kSheets> kSheetNames;
// The table each optional sheet shows, sheet 3 first.
extern const std::array<TTableIndex, kOptionalSheets> kSheetTables;

// The tables each sheet's content is decoded from, sheet 1 first. The line sheets and the
// redirects count on the port kinds that intercoms and loudspeaker channels set; a number
// shown with its program number needs that table too.
inline constexpr std::array<TTableSet, kSheets> kSheetNeeds{
    TTableSet{0},
    TableSet({kTabLines, kTabIntercoms, kTabGGS, kTabProgNumbers}),
    TableSet({kTabLines, kTabIntercoms, kTabGGS, kTabProgNumbers}),
    TableSet({kTabTrunks}),
    TableSet({kTabGroups}),
    TableSet({kTabDirections, kTabProgNumbers}),
    TableSet({kTabAllSys}),
    TableSet({kTabIntercoms}),
    TableSet({kTabGGS}),
    TableSet({kTabRedirects, kTabIntercoms, kTabGGS}),
    TableSet({kTabCommonBook}),
    TableSet({kTabGroupBooks}),
    TableSet({kTabQuickConf, kTabProgNumbers}),
    TableSet({kTabTimeSettings}),
    TableSet({kTabBWBooks}),
};

// Tables the model cannot vouch for, and why. A sheet that needs one is left out of the
// workbook: an empty or stale table would pass for the exchange's.
struct TTableGaps {
    std::array<bool, kTableCount> NotRead{};    // the last read of it did not complete
    std::array<bool, kTableCount> NotInFile{};  // the file the model came from holds no section for it
};

// 0-based column of a spreadsheet column name ("A" 0, "AD" 29).
constexpr int Col(const char* name) {
    int c = 0;
    for (; *name; ++name) c = c * 26 + (*name - 'A' + 1);
    return c - 1;
}

struct TCell {
    std::string Text;
    bool AsText = true;  // the text number format "@"; false for a plain value
    friend bool operator==(const TCell&, const TCell&) = default;
};

// A range drawn with a medium outline and thin inner lines; 0-based, inclusive.
struct TFrame {
    int C1, R1, C2, R2;
};

class TSheet {
public:
    // Addresses are 0-based column and row, as the sheet writers count them.
    void Text(int col, int row, std::string text) { Cells[{row, col}] = {std::move(text), true}; }
    void Value(int col, int row, std::string text) { Cells[{row, col}] = {std::move(text), false}; }
    // A later width of the same column replaces the earlier one.
    void Width(int col, double width) { Widths[col] = width; }
    void Height(int row, double height) { Heights[row] = height; }
    void Frame(int c1, int r1, int c2, int r2);
    // Null when the cell was never written.
    const TCell* At(int col, int row) const;
    bool Empty() const { return Cells.empty() && Frames.empty() && Widths.empty() && Heights.empty(); }

    std::map<std::pair<int, int>, TCell> Cells;  // by (row, column)
    std::map<int, double> Widths;
    std::map<int, double> Heights;
    std::vector<TFrame> Frames;
};

struct TReport {
    std::array<TSheet, kSheets> Sheets;
    std::array<bool, kSheets> LeftOut{};  // not in the workbook at all
};

// Which optional sheets are filled, sheet 3 first.
using TReportSelection = std::array<bool, kOptionalSheets>;

// Fills one sheet (0-based) from the model; now is the report's date and time.
void FillSheet(TReport& report, int sheet, const TMainClass& engine, const TDataStream& data, const TDateTime& now);
// Sheets 1 and 2 and the selected ones, leaving out those the gaps touch and saying so on
// sheet 1. sheetDone, when given, is called after sheet 2 and after each of the sheets 3-15.
TReport BuildReport(const TMainClass& engine, const TDataStream& data, const TReportSelection& selection,
                    const TTableGaps& gaps, const TDateTime& now, const std::function<void()>& sheetDone = {});
// A configuration whose every table is the exchange's.
TReport BuildReport(const TMainClass& engine, const TDataStream& data, const TReportSelection& selection,
                    const TDateTime& now);

// Whether the gaps leave the sheet (0-based) out.
bool SheetLeftOut(int sheet, const TTableGaps& gaps);
// The line sheet 1 ends with, naming the tables whose sheets are left out and why; empty when
// none is.
std::string LeftOutNote(const TTableGaps& gaps);

// "dd.MM.yyyy  H:mm:ss", one form whatever the locale.
std::string ReportDateTimeText(const TDateTime& t);
// Seconds with two decimals and a decimal comma.
std::string SecondsText(double seconds);

// Empty when the name can become a file name, else the message to show.
std::string ReportNameProblem(const std::string& name);
// <workDir>/<name>.xlsx
std::string ReportPath(const std::string& workDir, const std::string& name);

// Writes the workbook to path by way of a temporary file beside it, so that a failure
// leaves no half-written file and an existing one as it was. False with a message naming
// the file.
bool WriteWorkbook(const TReport& report, const std::string& path, std::string& error);

}  // namespace stanset::report
