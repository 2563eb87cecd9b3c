// The rules of the redirect editor: the matrix of each model, what a cell shows, which
// texts a cell takes and what OK stores.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/editing.h"
#include "tables/features/redirects.h"

namespace stanset {

// The matrix of a model, chosen by its exact name; no data cells for any other model.
struct TRedirectGrid {
    int Rows = 0;     // data rows
    int Columns = 0;  // data columns
    int FirstNumber = 200;

    int Cells() const { return Rows * Columns; }
    int RowHeader(int row) const { return FirstNumber + 10 * row; }
};
TRedirectGrid RedirectGridOf(const std::string& model);

// "-----" for a cell that cannot be redirected.
inline constexpr const char* kNoRedirect = "-----";

// The cell of a line index: "-----" for a line that cannot be redirected (or none behind
// the cell), "207(1034)" for a redirected line, a target no port carries as its bare
// number, empty when not redirected.
std::string RedirectCellText(const TDataStream& d, int index);

// Opening a cell's edit box: refused with the window's warning on a "-----" cell.
TCheck RedirectCellOpens(const TDataStream& d, int index);

// A typed text: valid when its first three characters are the number of a subscriber
// line or a system phone. Refused with "Введен неправильный номер." unless it is empty
// (an empty text is refused without a word).
struct TRedirectText {
    int Number = 0;  // valid: the line's number
    TCheck Refused;
};
TRedirectText CheckRedirectText(const TDataStream& d, const std::string& text);
// What Enter in the edit box puts into the cell: "207(1034)".
std::string RedirectShownText(const TDataStream& d, int number);

// OK: each edited cell (by line index) stored, a valid text as its number, anything else
// as not redirected; cells left alone keep their entries as they were, then the table is
// encoded.
void StoreRedirectCells(TMainClass& e, TDataStream& d, const std::vector<std::optional<std::string>>& edited);

// A script's target for one line: 0 takes the redirection away, any other number must be
// a subscriber line or system phone; a "-----" line refuses with the window's warning.
// Stored and encoded.
TCheck StoreRedirectTarget(TMainClass& e, TDataStream& d, int index, int target);

}  // namespace stanset
