// The rules of editing the phone books, shared by the three windows and by scripts: the
// key filter, the check on storing, upper-casing, and what a store does to the book.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "engine/editing.h"
#include "phonebooks/book_numbers.h"
#include "phonebooks/bw_books.h"
#include "phonebooks/common_book.h"
#include "phonebooks/group_books.h"

namespace stanset {

// The editors' caption for both refusals.
inline constexpr const char* kBookErrorCaption = "Ошибка";

// p, a and t stored as P, A and T; anything else as typed.
std::string NormaliseBookNumber(std::string_view typed);

// The numbers of a book as a window is about to store them: a number equal to the held
// one is not checked (what the exchange or a file holds stays as it is), a changed one
// must fit maxLength and the dialling alphabet. numbers and held have one slot per entry.
TCheck CheckBookEdit(std::span<const std::string> held, std::span<const std::string> numbers,
                     std::size_t maxLength);

// "Внести данные" of each window: the numbers checked as above, then stored (upper-cased
// where changed) and the book encoded, even when nothing but a comment changed. A refusal
// stores nothing. numbers holds one text per entry shown (30, 20 or 60).
TCheck StoreCommonBookEdit(TMainClass& e, TDataStream& d, std::span<const std::string> numbers);
TCheck StoreGroupBookEdit(TMainClass& e, TDataStream& d, int book, std::span<const std::string> numbers);
// The black and white book is checked as the others are, with its 8 characters: a longer
// number would run into the next entries, so it is refused rather than cut.
TCheck StoreBWBookEdit(TMainClass& e, TDataStream& d, std::span<const std::string> numbers);

// The entries a window shows and stores: the record's count, at most what the book has.
int CommonBookShown(const TDataStream& d);
int GroupBookShown(const TDataStream& d, int book);

// The sections of the black and white book as dumps and scripts name them.
inline constexpr const char* kBWSectionNames[kBWSections] = {"white 1", "white 2", "white 3",
                                                             "white 4", "white 5", "black"};

}  // namespace stanset
