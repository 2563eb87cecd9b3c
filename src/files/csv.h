// Comma-separated files as spreadsheets write and read them: the bytes of a table's rows
// and back, with the habits of the Russian locale (";" and a byte-order mark).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace stanset {

struct TCsvRow {
    int Line = 0;  // the file's line the row starts on, from 1
    std::vector<std::string> Cells;
};

struct TCsvText {
    char Separator = ';';
    bool FromCp1251 = false;
    std::vector<TCsvRow> Rows;  // the header first; blank lines left out
};

// UTF-8 with or without a byte-order mark, or Windows-1251 when the bytes are no UTF-8;
// the separator (";", "," or a tab) is the one the first row holds most of. Quoted cells
// may hold separators, doubled quotes and line breaks; CRLF and LF both end a row. False
// with the reason (and its line) for a quote left open or a file with no header.
bool ReadCsv(std::string_view bytes, TCsvText& out, std::string& error);

// One row as a line ending in CRLF: a cell is quoted when it holds the separator, a quote,
// a line break or spaces at its ends.
std::string CsvLine(const std::vector<std::string>& cells, char separator = ';');

// What a file written for spreadsheets starts with.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

}  // namespace stanset
