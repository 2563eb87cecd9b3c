// Spreadsheet files as the tables travel in them: awkward cells both ways.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/csv.h"

namespace stanset {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Keeps only the cells of each row, so one EXPECT_EQ compares a whole table while line numbers are
// checked apart.
Rows CellsOf(const TCsvText& t) {
    Rows out;
    for (const TCsvRow& r : t.Rows) out.push_back(r.Cells);
    return out;
}

TEST(Csv, ReadsWhatSpreadsheetsWrite) {
    struct Case {
        const char* what;
        std::string bytes;
        char separator;
        Rows rows;
        // The source line on which each row starts; a quoted cell spanning a line break makes the
        // next row skip a number, so the second case expects 1, 2, 3, 5.
        std::vector<int> lines;
    };
    // Each case gives the separator ReadCsv is expected to detect by itself, since none is passed
    // in.
    const Case cases[] = {
        {"a mark, CRLF and an empty last column", "\xEF\xBB\xBFNumber;Name\r\n205;\r\n", ';', {{"Number", "Name"}, {"205", ""}}, {1, 2}},
        {"separators, quotes and a line break inside quotes",
         "Entry;Comment\n070;\"Поставщик; \"\"Альфа\"\"\"\n071;\"две\nстроки\"\n072;x\n", ';',
         {{"Entry", "Comment"}, {"070", "Поставщик; \"Альфа\""}, {"071", "две\nстроки"}, {"072", "x"}}, {1, 2, 3, 5}},
        {"Windows-1251", std::string("Name\n\xC8\xE2\xE0\xED\xEE\xE2\n"), ';', {{"Name"}, {"Иванов"}}, {1, 2}},
        {"commas, a decimal point, no final line break", "Parameter,Value\nT18,0.25", ',',
         {{"Parameter", "Value"}, {"T18", "0.25"}}, {1, 2}},
        {"tabs, and blank lines left out", "Number\tPriority\n\n201\t3\r\n\r\n", '\t', {{"Number", "Priority"}, {"201", "3"}}, {1, 3}},
        {"a semicolon wins over a comma inside the header's names", "Name;Comment, note\nx;y\n", ';',
         {{"Name", "Comment, note"}, {"x", "y"}}, {1, 2}},
        {"a quoted empty last cell", "Name\n\"\"", ';', {{"Name"}, {""}}, {1, 2}},
    };
    for (const Case& c : cases) {
        TCsvText t;
        std::string error;
        // The assertion stops at the first case that fails to parse, because its rows would mean
        // nothing; the case name and error text are printed.
        ASSERT_TRUE(ReadCsv(c.bytes, t, error)) << c.what << ": " << error;
        EXPECT_EQ(t.Separator, c.separator) << c.what;
        EXPECT_EQ(CellsOf(t), c.rows) << c.what;
        std::vector<int> lines;
        for (const TCsvRow& r : t.Rows) lines.push_back(r.Line);
        EXPECT_EQ(lines, c.lines) << c.what;
    }
}

TEST(Csv, RefusesAnOpenQuoteAndAnEmptyFile) {
    TCsvText t;
    std::string error;
    EXPECT_FALSE(ReadCsv("Name\n\"open\n\nstill open\n", t, error));
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    // A file with only the leading mark and one line end has no rows and must be refused with a
    // message.
    EXPECT_FALSE(ReadCsv("\xEF\xBB\xBF\r\n", t, error));
    EXPECT_FALSE(error.empty());
}

TEST(Csv, WritesCellsThatReadBackAsTheyWere) {
    const std::vector<std::string> cells{"070", "a;b", "say \"hi\"", "two\r\nlines", " padded", "", "Иванов"};
    // Cells holding the separator, a quote, a line break or a leading space are quoted with inner
    // quotes doubled; the empty and plain cells stay bare, and the line ends in CRLF.
    const std::string line = CsvLine(cells);
    EXPECT_EQ(line, "070;\"a;b\";\"say \"\"hi\"\"\";\"two\r\nlines\";\" padded\";;Иванов\r\n");
    TCsvText t;
    std::string error;
    // Reading the written line back must give the same seven cells, which needs the separator
    // detected as a semicolon.
    ASSERT_TRUE(ReadCsv(line, t, error)) << error;
    ASSERT_EQ(t.Rows.size(), 1u);
    EXPECT_EQ(t.Rows[0].Cells, cells);
}

}  // namespace
}  // namespace stanset
