/*
 * Holds the program-number editor's rules: which keys a cell takes while it is typed, the checks
 * on one number and on the whole set, and the store that joins them. StoreProgramNumberRows runs
 * in a fixed order: PrepareProgramNumbers, then CheckProgramNumber on changed rows only, then
 * StoreProgramNumbers, then EncodeProgramNumbers. The blocks are therefore rebuilt from the model
 * just updated. IsShown picks the editor's ports (subscriber lines and system phones) both for
 * ShownProgramNumbers and for matching rows to ports.
 */
#include "tables/features/program_numbers_edit.h"

#include <algorithm>
#include <set>

#include "engine/data_stream.h"
#include "engine/main_class.h"
#include "engine/user_interaction.h"

namespace stanset {

namespace {

constexpr char kEnter = '\r';
constexpr std::size_t kMaxLength = 4;  // "1" and three digits
constexpr const char* kDuplicates = "Есть одинаковые  программные номера.";
constexpr const char* kOneDigit = "В программном номере должно быть не менее 2-х цифр, ошибочный номер будет стерт";

bool IsShown(const TPortPtr& p) { return p && (p->Kind == kPortLine || p->Kind == kPortSTA); }

}  // namespace

TProgramNumberKey ProgramNumberKey(std::string_view text, std::size_t at, char key,
                                   std::span<const std::string> others) {
    // Enter, newline and backspace are taken before the digit test, since none of them is a digit.
    if (key == kBackspace || key == kEnter || key == '\n') return {TProgramNumberKey::Take, {}};
    if (key < '0' || key > '9') return {};
    if (text.empty() && key != '1') return {};
    // Four characters is the limit, so "1034" takes no further key.
    if (text.size() >= kMaxLength) return {};
    std::string after(text);
    // A position past the end appends. Example: text "12", at 1, key '5' gives "152".
    after.insert(std::min(at, after.size()), 1, key);
    // The duplicate test uses the text as it would be after the key, and it empties the cell
    // rather than just dropping the key.
    if (std::find(others.begin(), others.end(), after) != others.end())
        return {TProgramNumberKey::Empty, Refuse(kDuplicates, "Ошибка")};
    return {TProgramNumberKey::Take, {}};
}

std::string ProgramNumberCellText(std::string text) {
    if (!text.empty() && text[0] != '1') text.clear();
    return text;
}

TCheck CheckProgramNumber(const std::string& pn) {
    if (pn.empty()) return {};
    // A single character gets its own message before the general rule is applied.
    if (pn.size() == 1) return Refuse(kOneDigit, "Ошибка");
    // "10", "1034" pass; "2034", "10345" and "1a" are refused.
    if (pn[0] != '1' || pn.size() > kMaxLength || !AllDigits(pn))
        return Refuse("Программный номер " + pn + " не может быть записан: после 1 допускается от одной до трёх цифр.",
                      "Ошибка");
    return {};
}

TCheck CheckDuplicateProgramNumbers(std::span<const std::string> numbers) {
    // The set holds views into `numbers`, so it is valid only while that span lives. Empty numbers
    // are skipped, so lines without a program number never count as duplicates.
    std::set<std::string_view> seen;
    for (const std::string& pn : numbers)
        if (!pn.empty() && !seen.insert(pn).second) return Refuse(kDuplicates, "Ошибка");
    return {};
}

std::vector<std::string> ShownProgramNumbers(const TDataStream& d) {
    std::vector<std::string> out;
    for (const TPortPtr& p : d.Ports)
        if (IsShown(p)) out.push_back(p->Line.ProgramNumber);
    return out;
}

bool StoreProgramNumberRows(TMainClass& e, TDataStream& d, std::vector<TProgramNumberRow>& rows,
                            TUserInteraction& ui) {
    if (!PrepareProgramNumbers(rows, ui)) return false;
    // A number read from the exchange that the entry cannot hold is stored back as it is;
    // only one the person changed is refused.
    for (const TProgramNumberRow& row : rows) {
        const TPort* held = nullptr;
        for (const TPortPtr& p : d.Ports)
            if (IsShown(p) && std::to_string(p->Number) == row.Number) held = p.get();
        // An unchanged number is not checked, so one read from the exchange that the entry cannot
        // hold is stored back as it is.
        if (held && held->Line.ProgramNumber == row.ProgramNumber) continue;
        if (TCheck refused = CheckProgramNumber(row.ProgramNumber)) {
            ui.Message(refused->Message, refused->Caption);
            return false;
        }
    }
    StoreProgramNumbers(e, d, rows);
    // The result of EncodeProgramNumbers is not looked at here.
    EncodeProgramNumbers(e, d);
    return true;
}

}  // namespace stanset
