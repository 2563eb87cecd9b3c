/*
 * Moves the direction tables between the exchange's raw blocks in e.Directions and the decoded
 * line numbers in d.Directions. ReadDirectionTables and WriteDirectionTables pass the blocks over
 * the link, DecodeDirectionTables turns each block's entry bytes into subscriber numbers for the
 * exchange model, and EncodeDirectionTables does the reverse and marks the table changed. Every
 * loop stops at TableCount, the lesser of the declared direction count and the blocks held.
 * NormaliseDirectionRow and StoreDirectionTable work on cell text, and the directions namespace
 * copies the raw blocks to and from a file image.
 */
#include "tables/features/directions.h"

#include <algorithm>

#include "engine/main_class.h"
#include "files/file_image.h"
#include "link/codecs.h"

namespace stanset {

namespace {

// A zero byte ends a row; any other byte is the 1-based line number of one entry.
constexpr std::uint8_t kRowEnd = 0;

// Bounding by BlockCount keeps every loop inside the blocks actually allocated, even when the
// identity declares more tables.
int TableCount(const TMainClass& e) {
    return std::min<int>(e.Identity.DirectionCount, e.Directions.BlockCount());
}

// The number of a cell is its first three characters; a cell that holds none is empty.
int CellNumber(const std::string& cell) {
    if (cell.empty()) return 0;
    // Cell "205 (1034)" gives "205" and so 205; text that does not convert gives 0, the same as an
    // empty place.
    try {
        return StrToInt(std::string_view(cell).substr(0, 3));
    } catch (const EConvertError&) {
        return 0;
    }
}

// The entry byte of a subscriber, or 0 when the number names no line of this model.
std::uint8_t EntryOf(const std::string& model, std::int32_t number) {
    // Zero and negative numbers are empty places and encode as the row-end byte.
    if (number < 1) return 0;
    try {
        const int b = NumberToLineIndex(std::to_string(number), model);
        // Only indices 1..255 fit an entry byte without colliding with the row-end byte 0;
        // anything else, or a number the model cannot convert, counts as no line.
        return b >= 1 && b <= 255 ? static_cast<std::uint8_t>(b) : 0;
    } catch (const EConvertError&) {
        return 0;
    }
}

}  // namespace

// The lambda handed to ReadTable zeroes every block and its count. kNoLink comes back unchanged
// with BlocksRead untouched; any other result marks n blocks as read, a negative one is still
// returned, and a non-negative one becomes 0.
int ReadDirectionTables(TMainClass& e) {
    const int n = TableCount(e);
    const int r = e.Link.ReadTable(rows::Directions, e.Directions, n, [&] {
        for (int i = 0; i < n; ++i) {
            auto block = e.Directions.Block(i);
            std::fill(block.begin(), block.end(), 0);
            e.Directions.Counts[i] = 0;
        }
    });
    if (r == kNoLink) return r;
    e.Directions.BlocksRead = n;
    return r < 0 ? r : 0;
}

// A table with no blocks counts as written (0), while a missing link is reported as kNoBlocks;
// other negative results pass through and non-negative ones become 0.
int WriteDirectionTables(TMainClass& e) {
    const int r = e.Link.WriteTable(rows::Directions, e.Directions, TableCount(e));
    if (r == kNoBlocks) return 0;
    if (r == kNoLink) return kNoBlocks;
    return r < 0 ? r : 0;
}

void DecodeDirectionTables(TMainClass& e, TDataStream& d) {
    // Reset first, so tables at or beyond n stay empty after decoding.
    d.Directions = DirectionTables{};
    const std::string& model = e.Identity.Model;
    const int n = TableCount(e);
    for (int i = 0; i < n; ++i) {
        DirectionTables::Table& table = d.Directions.Tables[i];
        int row = 0;
        int place = 0;
        // Bytes after the last row are ignored, and so is anything past Counts, to the extent
        // Payload stops there. Example: bytes 3,7,0,2 put line indices 2 and 6 in row 0 and index
        // 1 in row 1.
        for (std::uint8_t b : e.Directions.Payload(i)) {
            if (row >= DirectionTables::kRows) break;
            if (b == kRowEnd) {
                ++row;
                place = 0;
                continue;
            }
            // The byte is 1-based and LineIndexToNumber takes the 0-based index, hence b - 1.
            table[row][place] = LineIndexToNumber(model, b - 1);
            // A full row has no end byte: the next byte belongs to the next row.
            if (++place == DirectionTables::kPlaces) {
                ++row;
                place = 0;
            }
        }
    }
}

// Each block is rebuilt from zeros. A row writes its entries up to the first empty place and that
// place's 0 as the end byte, so {205,206,0,0,0} takes three bytes, a full row takes kPlaces bytes
// with no end byte, and an empty row takes one 0. A number EntryOf cannot place also yields 0 and
// ends the row there, dropping the places after it.
void EncodeDirectionTables(TMainClass& e, TDataStream& d) {
    const std::string& model = e.Identity.Model;
    const int n = TableCount(e);
    for (int i = 0; i < n; ++i) {
        auto block = e.Directions.Block(i);
        std::fill(block.begin(), block.end(), 0);
        std::size_t length = 0;
        for (const DirectionTables::Row& row : d.Directions.Tables[i]) {
            for (int place = 0; place < DirectionTables::kPlaces; ++place) {
                const std::uint8_t b = EntryOf(model, row[place]);
                block[length++] = b;
                if (b == kRowEnd) break;
            }
        }
        // The count includes the end bytes, so every row adds at least one byte.
        e.Directions.Counts[i] = static_cast<std::uint16_t>(length);
    }
    // Held from now on, or a save after clearing would leave the edits out.
    e.Directions.BlocksRead = n;
    e.MarkChanged(kTabDirections);
}

void ClearDirectionTables(TMainClass& e) { e.Directions.Clear(); }

// Two bubble passes on cell text. The first moves empty cells rightward; the second swaps
// neighbouring filled cells whose CellNumber is out of order. Example: "", "207 (…)", "", "205
// (…)" becomes "207", "205", "", "" and then "205", "207", "", "". Repeating each pass kPlaces
// times completes it for rows of up to kPlaces + 1 cells.
void NormaliseDirectionRow(TDirectionRowCells& row) {
    constexpr int kPasses = DirectionTables::kPlaces;
    for (int pass = 0; pass < kPasses; ++pass)
        for (std::size_t p = 0; p + 1 < row.size(); ++p)
            if (row[p].empty()) std::swap(row[p], row[p + 1]);
    for (int pass = 0; pass < kPasses; ++pass)
        for (std::size_t p = 0; p + 1 < row.size(); ++p)
            if (!row[p].empty() && !row[p + 1].empty() && CellNumber(row[p + 1]) < CellNumber(row[p]))
                std::swap(row[p], row[p + 1]);
}

// An out-of-range table is ignored silently. Only d is changed; nothing is encoded here.
void StoreDirectionTable(TDataStream& d, int table, const TDirectionCells& cells) {
    if (table < 0 || table >= DirectionTables::kTables) return;
    DirectionTables::Table& t = d.Directions.Tables[table];
    t = DirectionTables::Table{};
    for (int row = 0; row < DirectionTables::kRows; ++row) {
        // Rows below the first row whose first cell is empty are not read, and within a row
        // reading stops at the first empty cell.
        if (cells[row][0].empty()) break;
        for (int place = 0; place < DirectionTables::kPlaces && !cells[row][place].empty(); ++place)
            t[row][place] = CellNumber(cells[row][place]);
    }
}

namespace directions {

void CopyToFileImage(const TMainClass& e, TFileImage& image) {
    // Only BlocksRead blocks go into the image, so nothing is written before a read or an encode.
    PutRecordList(image, e.Directions, e.Directions.BlocksRead);
}

bool CopyFromFileImage(TMainClass& e, const TFileImage& image) {
    // The result is TakeRecordList's, and at most TableCount blocks are taken.
    return TakeRecordList(image, e.Directions, TableCount(e));
}

}  // namespace directions

}  // namespace stanset
