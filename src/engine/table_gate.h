// Which tables a window reads from the model and which it stores into, and the one gate
// that keeps a window shut while one of them was not read.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "engine/main_class.h"

namespace stanset {

using TTableSet = std::uint32_t;

constexpr TTableSet TableSet(std::initializer_list<TTableIndex> tables) {
    TTableSet set = 0;
    for (TTableIndex t : tables) set |= TTableSet{1} << t;
    return set;
}

constexpr bool Holds(TTableSet set, int table) { return (set >> table) & 1u; }

// Each editor window declares this as its static member `kTables`.
struct TWindowTables {
    TTableSet decodes = 0;
    TTableSet encodes = 0;
};

// The caption of a table's selection box ("Установки АЛ").
const char* TableCaption(int table);
// The captions of the flagged tables, joined with ", ".
std::string TableList(const std::array<bool, kTableCount>& tables);

// Empty when a window on these tables may open; else why not, naming the tables not read.
std::string NotReadRefusal(const TMainClass& e, const TWindowTables& window);
// "Не прочитаны: …" for the status bar; empty when every table is read.
std::string NotReadStatus(const TMainClass& e);

}  // namespace stanset
