/*
 * Moves the common book between the link, the engine's block table e.CommonBook, a file image and
 * the decoded d.CommonBook. Decoding unpacks block b into entries kBookBlockEntries * b onward.
 * Encoding writes at most Count entries, capped at kCommonBookEntries, filling the blocks in order
 * and storing each block's byte size in Counts.
 */
#include "phonebooks/common_book.h"

#include <algorithm>
#include <span>

#include "engine/main_class.h"
#include "files/file_image.h"
#include "phonebooks/book_numbers.h"

namespace stanset {

int ReadCommonBook(TMainClass& e) {
    return ReadBookImage(e.Link, rows::CommonBook, e.CommonBook, kCommonBookBlocks);
}

int WriteCommonBook(TMainClass& e) { return e.Link.WriteTable(rows::CommonBook, e.CommonBook, kCommonBookBlocks); }

void DecodeCommonBook(TMainClass& e, TDataStream& d) {
    // d.CommonBook is created on first decode and then reset, so no entry from an earlier decode
    // remains.
    if (!d.CommonBook) d.CommonBook = std::make_unique<TGlobalExtNum>();
    TGlobalExtNum& book = *d.CommonBook;
    book = TGlobalExtNum{};
    std::span<std::string> numbers(book.Numbers);
    for (int b = 0; b < kCommonBookBlocks; ++b)
        UnpackBookBlock(BookPayload(e.CommonBook, b), numbers.subspan(kBookBlockEntries * b, kBookBlockEntries));
}

void EncodeCommonBook(TMainClass& e, const TDataStream& d) {
    e.MarkChanged(kTabCommonBook);
    e.CommonBook.Clear();
    const TGlobalExtNum empty;
    // A null d.CommonBook encodes as an empty book.
    const TGlobalExtNum& book = d.CommonBook ? *d.CommonBook : empty;
    const int count = std::min<int>(book.Count, kCommonBookEntries);
    for (int b = 0; b < kCommonBookBlocks; ++b) {
        TBookBlockWriter block(e.CommonBook.Block(b), kBookEntryBytes);
        const int first = b * static_cast<int>(kBookBlockEntries);
        // For example, a Count of kBookBlockEntries + 2 fills block 0, puts 2 entries in block 1,
        // and leaves every later block without entries.
        for (int i = first; i < std::min(count, first + static_cast<int>(kBookBlockEntries)); ++i)
            block.Append(book.Numbers[i]);
        e.CommonBook.Counts[b] = static_cast<std::uint16_t>(block.Size());
    }
}

void ClearCommonBook(TMainClass& e) { e.CommonBook.Clear(); }

namespace commonbook {

void CopyToFileImage(const TMainClass& e, TFileImage& image) {
    PutRecordList(image, e.CommonBook, kCommonBookBlocks);
}

bool CopyFromFileImage(TMainClass& e, const TFileImage& image) {
    return TakeRecordList(image, e.CommonBook, kCommonBookBlocks);
}

}  // namespace commonbook

}  // namespace stanset
