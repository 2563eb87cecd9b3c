// The program-number editor's rules: keys typed into a program-number cell, the checks
// before storing, and the store itself.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/editing.h"
#include "tables/features/program_numbers.h"

namespace stanset {

class TUserInteraction;

// What a key typed into a program-number cell does.
struct TProgramNumberKey {
    enum TAction { Take, Drop, Empty } Action = Drop;
    TCheck Refusal;  // with Empty: the message the person sees
};

// `text` is what stays of the cell once a selection is replaced, `at` where the key goes;
// `others` are the program numbers of the other rows. Digits only; an empty cell takes only
// "1", four characters no more; a number another row holds empties the cell. Enter and
// backspace are taken.
TProgramNumberKey ProgramNumberKey(std::string_view text, std::size_t at, char key,
                                   std::span<const std::string> others);

// A cell whose text does not begin with "1" is emptied while it is edited.
std::string ProgramNumberCellText(std::string text);

// A program number a person or a script enters: "", or "1" followed by one to three digits.
TCheck CheckProgramNumber(const std::string& pn);

// Two lines with one program number: the refusal, else empty.
TCheck CheckDuplicateProgramNumbers(std::span<const std::string> numbers);

// The program numbers of the ports the editor shows (subscriber lines and system phones).
std::vector<std::string> ShownProgramNumbers(const TDataStream& d);

// The editor's store: blanks removed, numbers of one character reported and emptied (the
// rows show that), then duplicates or a changed number the entry cannot hold refuse the
// whole store. Otherwise names and numbers go to the model and the table is encoded.
// False when nothing was stored; the messages go to `ui`.
bool StoreProgramNumberRows(TMainClass& e, TDataStream& d, std::vector<TProgramNumberRow>& rows,
                            TUserInteraction& ui);

}  // namespace stanset
