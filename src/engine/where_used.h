// Where a line, a trunk or a group is used: every record and field that names it, found
// from what each field declares it refers to (engine/fields.h), never from a list of places.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/fields.h"

namespace stanset {

struct TWherePlace {
    TTableIndex Table;
    int Record = 0;     // the number the table's fields know the record by
    std::string Key;    // the record as a dump prints it ("205", "070"); empty for a table of one record
    std::string Field;  // "CallString", "KeyText[2]"; empty for the record itself
    friend bool operator==(const TWherePlace&, const TWherePlace&) = default;
};

// The name a dump gives the table ("lines", "stakeys").
const char* TableKeyName(int table);

// "lines 205", "groups 12 CallString", "allsys DayModeStart".
std::string PlaceText(const TWherePlace& place);

// "line", "trunk", "group" to their kind; TRefKind::None for any other word.
TRefKind RefKindOf(const std::string& word);

// Every place of the tables flagged that names the line, trunk or group of this number:
// the records of its own first, then the fields that name it, each in the tables' order.
// A port (an intercom's attachment) counts for a line and for a trunk of its number.
std::vector<TWherePlace> WhereUsed(const TEditContext& c, const TDataStream& d,
                                   const std::array<bool, kTableCount>& tables, TRefKind kind, int number);

// The parsers the declarations name. A number dialled inside the exchange: a line ("205"),
// a program number ("123", the line that holds it), a group ("710").
std::vector<TRefTarget> ParseDialledNumber(const TEditContext& c, const TDataStream& d, const std::string& text);
// A system phone's key: a dialled number, or a trunk ("SL202"; "SL02" for trunk 202).
std::vector<TRefTarget> ParseKeyText(const TEditContext& c, const TDataStream& d, const std::string& text);

}  // namespace stanset
