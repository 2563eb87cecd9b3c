// The rules of editing the direction tables: what the drop-down offers, how a place's
// cell reads, and what a changed place does to its table.
#pragma once

#include <string>
#include <vector>

#include "engine/editing.h"
#include "tables/features/directions.h"

namespace stanset {

// The tables the editor lists: the exchange's count, at most the slots there are.
int DirectionTableCount(const TMainClass& e);

// The numbers the drop-down offers, in port-list order: subscriber lines and system phones.
std::vector<int> DirectionChoices(const TDataStream& d);

// A place as its cell shows it: "205 (1034)", empty brackets for a number no port has,
// "" for an empty place.
std::string DirectionCellText(const TDataStream& d, int number);

// A list item: the 1-based number with two digits at least, two spaces, the name.
std::string DirectionListItem(int number, const std::string& name);

// Empty places to the end of the row, then the filled ones in ascending order.
void NormaliseDirectionNumbers(DirectionTables::Row& row);

// The shown table stored as the editor stores it after a change: every row normalised,
// rows below a row with an empty first place dropped, then all tables encoded. A number
// the drop-down does not offer is refused unless the table held it already (a script can
// name any number; the window offers only its list). The caller passes the table as it
// was shown, so that the refusal concerns only what changed.
TCheck StoreDirectionRows(TMainClass& e, TDataStream& d, int table, const DirectionTables::Table& shown);

// One place chosen in the window: the new number (0 empties it) into the shown table,
// then the store above. The shown table follows what was stored.
TCheck ChangeDirectionPlace(TMainClass& e, TDataStream& d, int table, DirectionTables::Table& shown, int row,
                            int place, int number);

}  // namespace stanset
