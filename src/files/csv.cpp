/*
 * Reads a spreadsheet's bytes into rows of cells, and writes one row back as a line. ReadCsv first
 * strips a byte-order mark. It keeps the bytes as they are when ValidUtf8 accepts them and
 * otherwise converts them from Windows-1251. DetectSeparator then picks the separator from the
 * first row, and a single pass splits the text into cells and rows. CsvLine quotes only the cells
 * that need it.
 */
#include "files/csv.h"

#include <array>
#include <cstdint>

#include "link/text_encoding.h"

namespace stanset {

namespace {

// Lead bytes decide each sequence's length: below 0x80 is one byte, and 110xxxxx, 1110xxxx and
// 11110xxx start 2-, 3- and 4-byte sequences whose payload bits are gathered into cp. Any other
// lead, a stray continuation byte among them, rejects the text; empty text is valid.
bool ValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<std::uint8_t>(s[i]);
        int extra = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The last continuation byte, at i + extra, must lie inside the text, so a sequence cut
        // off at the end rejects it.
        if (i + static_cast<std::size_t>(extra) >= s.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto b = static_cast<std::uint8_t>(s[i + static_cast<std::size_t>(k)]);
            if ((b & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        // Overlong forms, surrogates and values past Unicode are no UTF-8 either.
        constexpr std::array<std::uint32_t, 4> kLeast{0, 0x80, 0x800, 0x10000};
        // kLeast holds the smallest value each length may encode: C0 80 decodes to 0, which is
        // below 0x80, so it is an overlong two-byte form.
        if (cp < kLeast[static_cast<std::size_t>(extra)] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

// The separator the header row holds most of, outside quotes; ";" when it holds none.
char DetectSeparator(std::string_view text) {
    int semicolons = 0, commas = 0, tabs = 0;
    bool quoted = false;
    for (const char c : text) {
        // Each quote flips the state, so a doubled quote inside a quoted cell flips twice and
        // stays quoted, and a line break inside quotes does not end the header.
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '\n' || c == '\r') break;
        semicolons += c == ';';
        commas += c == ',';
        tabs += c == '\t';
    }
    // Ties go to the semicolon: two commas and two semicolons give ';', and a tab wins only when
    // it is strictly ahead of both.
    if (tabs > semicolons && tabs > commas) return '\t';
    if (commas > semicolons) return ',';
    return ';';
}

}  // namespace

bool ReadCsv(std::string_view bytes, TCsvText& out, std::string& error) {
    out = {};
    std::string text;
    // The mark is removed before the check, since it is itself valid UTF-8 and would otherwise
    // open the header's first cell.
    if (bytes.starts_with(kUtf8Bom)) bytes.remove_prefix(kUtf8Bom.size());
    if (ValidUtf8(bytes)) {
        text = bytes;
    } else {
        // The whole text is taken as Windows-1251 once any part of it fails as UTF-8; FromCp1251
        // tells the caller which reading was used.
        text = Cp1251ToUtf8(std::string(bytes));
        out.FromCp1251 = true;
    }
    out.Separator = DetectSeparator(text);

    TCsvRow row;
    std::string cell;
    int line = 1;
    row.Line = 1;
    // quoted means an open quote now; wasQuoted means the current cell began with a quote;
    // rowQuoted means some cell of the row did, so a row of one empty quoted cell is kept.
    bool quoted = false, wasQuoted = false, rowQuoted = false;
    int quoteLine = 0;
    auto endCell = [&] {
        row.Cells.push_back(std::move(cell));
        cell.clear();
        rowQuoted = rowQuoted || wasQuoted;
        wasQuoted = false;
    };
    // A blank line is no row; a line holding "" is one empty cell.
    auto endRow = [&] {
        endCell();
        // endCell always pushes a cell, so Cells[0] exists here.
        if (row.Cells.size() > 1 || !row.Cells[0].empty() || rowQuoted) out.Rows.push_back(std::move(row));
        row = {};
        // line has already been counted up, so the next row starts on the following file line.
        row.Line = line;
        rowQuoted = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"') {
                // A doubled quote inside quotes is one literal quote: "a""b" gives a"b.
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    cell += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // Only LF is counted, so a CRLF inside a quoted cell counts as one line.
                if (c == '\n') ++line;
                cell += c;
            }
            continue;
        }
        // A quote opens quoting only as a cell's first character, and only once per cell. After
        // the closing quote, characters are appended plainly, so "ab"c gives abc, and a quote in
        // mid-cell stays as text.
        if (c == '"' && cell.empty() && !wasQuoted) {
            quoted = wasQuoted = true;
            quoteLine = line;
        } else if (c == out.Separator) {
            endCell();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;
        } else if (c == '\n' || c == '\r') {
            ++line;
            endRow();
        } else {
            cell += c;
        }
    }
    if (quoted) {
        // The line reported is where the quote opened, and the rows read so far are dropped.
        error = "line " + std::to_string(quoteLine) + ": a quote is opened and never closed";
        out.Rows.clear();
        return false;
    }
    // Flushes a last row with no line end. Text ending in a line break leaves no cell, no quote
    // and no cells, so no extra row is made.
    if (!cell.empty() || wasQuoted || !row.Cells.empty()) endRow();
    if (out.Rows.empty()) {
        error = "the file is empty: the first row must name the columns";
        return false;
    }
    return true;
}

// With ';', cells a, b;c and say "hi" give a;"b;c";"say ""hi""" and a CRLF. An empty cell is
// written as nothing, so a row of one empty cell becomes a blank line.
std::string CsvLine(const std::vector<std::string>& cells, char separator) {
    std::string line;
    for (std::size_t k = 0; k < cells.size(); ++k) {
        if (k) line += separator;
        const std::string& c = cells[k];
        const bool quote = c.find_first_of(std::string("\"\r\n") + separator) != std::string::npos ||
                           (!c.empty() && (c.front() == ' ' || c.back() == ' '));
        if (!quote) {
            line += c;
            continue;
        }
        line += '"';
        for (const char x : c) {
            if (x == '"') line += '"';
            line += x;
        }
        line += '"';
    }
    return line + "\r\n";
}

}  // namespace stanset
