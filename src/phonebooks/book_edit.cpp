/*
 * Checks and stores the numbers typed into the three phone-book windows. A store checks only the
 * numbers that differ from those held, writes the changed ones upper-cased into the record, and
 * then has the book encoded. The check runs over every number before any is written, so a refused
 * store leaves the record as it was.
 */
#include "phonebooks/book_edit.h"

#include <algorithm>

#include "engine/data_stream.h"
#include "engine/main_class.h"

namespace stanset {

std::string NormaliseBookNumber(std::string_view typed) {
    std::string out(typed);
    for (char& c : out)
        if (c == 'p' || c == 'a' || c == 't') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

TCheck CheckBookEdit(std::span<const std::string> held, std::span<const std::string> numbers,
                     std::size_t maxLength) {
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        // An entry beyond held is always checked; the first complaint ends the check with the
        // editors' caption.
        if (i < held.size() && numbers[i] == held[i]) continue;
        if (const char* complaint = CheckBookNumbers(numbers.subspan(i, 1), maxLength))
            return Refuse(complaint, kBookErrorCaption);
    }
    return {};
}

namespace {

// The shown entries into the record's slots; a number left as held keeps its spelling.
TCheck StoreNumbers(std::span<std::string> slots, std::span<const std::string> numbers, std::size_t maxLength) {
    // Numbers past the shown slots are ignored, and slots past the given numbers stay as they are.
    const std::size_t n = std::min(slots.size(), numbers.size());
    if (TCheck r = CheckBookEdit(slots.first(n), numbers.first(n), maxLength)) return r;
    for (std::size_t i = 0; i < n; ++i)
        if (numbers[i] != slots[i]) slots[i] = NormaliseBookNumber(numbers[i]);
    return {};
}

}  // namespace

int CommonBookShown(const TDataStream& d) {
    if (!d.CommonBook) return 0;
    return std::min<int>(d.CommonBook->Count, kCommonBookEntries);
}

int GroupBookShown(const TDataStream& d, int book) {
    if (book < 0 || book >= kGroupBooks) return 0;
    return std::min<int>(d.GroupBooks[static_cast<std::size_t>(book)].Count, kGroupBookEntries);
}

TCheck StoreCommonBookEdit(TMainClass& e, TDataStream& d, std::span<const std::string> numbers) {
    // Without a common book there is nothing to store, and the store counts as accepted.
    if (!d.CommonBook) return {};
    const std::span<std::string> slots(d.CommonBook->Numbers.data(), static_cast<std::size_t>(CommonBookShown(d)));
    if (TCheck r = StoreNumbers(slots, numbers, kBookNumberLength)) return r;
    EncodeCommonBook(e, d);
    return {};
}

TCheck StoreGroupBookEdit(TMainClass& e, TDataStream& d, int book, std::span<const std::string> numbers) {
    // A book number outside 0 .. kGroupBooks-1 is refused before any record is touched.
    if (book < 0 || book >= kGroupBooks) return Refuse("no group book " + std::to_string(book));
    auto& record = d.GroupBooks[static_cast<std::size_t>(book)];
    const std::span<std::string> slots(record.Numbers.data(), static_cast<std::size_t>(GroupBookShown(d, book)));
    if (TCheck r = StoreNumbers(slots, numbers, kBookNumberLength)) return r;
    EncodeGroupBooks(e, d);
    return {};
}

TCheck StoreBWBookEdit(TMainClass& e, TDataStream& d, std::span<const std::string> numbers) {
    // Unlike the other books, every slot of the black and white book is taken, whatever its count.
    const std::span<std::string> slots(d.BWBook.Numbers.data(), kBWEntries);
    if (TCheck r = StoreNumbers(slots, numbers, kBWNumberLength)) return r;
    EncodeBWBook(e, d);
    return {};
}

}  // namespace stanset
