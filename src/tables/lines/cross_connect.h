// The cross-connection of two lines or two trunks: names, settings and program numbers
// change places, as if the two subscribers had been rewired.
#pragma once

#include <string>
#include <vector>

#include "engine/editing.h"

namespace stanset {

class TNamesList;

enum class TCrossMode { Lines, Trunks };

struct TCrossItem {
    int Number = 0;
    std::string Text;  // "201  (123) Name" or "202   Name"
};

// The items of both lists, in port-list order: lines and system phones, or trunks, named by
// the connected model's numbering, as the exchange moves them.
std::vector<TCrossItem> CrossItems(const TMainClass& e, const TDataStream& d, const TNamesList& names,
                                   TCrossMode mode);

// Exchanges ports p and q: their port names, then for trunks the records but the blocking,
// for lines the settings (the call strings losing them when the groups differ) and the
// program numbers; the tables are encoded. p equal to q changes nothing. A number that
// is no line (or trunk) of the exchange, or a program number the other port's entry cannot
// hold, is refused and nothing changes.
TCheck CrossConnect(TMainClass& e, TDataStream& d, TNamesList& names, TCrossMode mode, int p, int q);
// CrossConnect's refusals alone, before anything (a names file) is touched.
TCheck CheckCrossConnect(const TMainClass& e, const TDataStream& d, TCrossMode mode, int p, int q);

}  // namespace stanset
