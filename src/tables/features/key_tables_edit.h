// The rules of the system-phone key editor: the phones it lists, which key table a phone
// has, the texts a key takes and the console a table is attached to.
#pragma once

#include <string>
#include <vector>

#include "engine/editing.h"
#include "tables/features/key_tables.h"

namespace stanset {

struct TStaItem {
    int Number = 0;
    std::string Text;  // "204 (1034)"
};

// The key tables an edit can reach: the exchange's phones, at most the model's 45 records.
int KeyTablesShown(const TMainClass& e);
// The system phones of the port list, in its order.
std::vector<TStaItem> StaChoices(const TDataStream& d);
// The key table of a system phone, -1 when its index is outside the tables an edit reaches
// (an unknown model included).
int KeyTableOf(const TMainClass& e, int number);
// The phones a table can be attached to: every system phone but the selected one.
std::vector<TStaItem> ConsoleChoices(const TDataStream& d, int selected);
// "Нет привязки", or "Консоль привязана к " and the phone as the list shows it (its bare
// number when no port carries it).
std::string ConsoleCaption(const TDataStream& d, int binding);

// A typed key: the RD notice, then the refusal, as the window shows them; accepted, the
// text goes into its place without its spaces, as it was checked, and the table keeps its
// 48 keys.
struct TKeyStore {
    TCheck Notice;
    TCheck Refused;
};
TKeyStore StoreKeyText(TMainClass& e, TDataStream& d, int table, int key, const std::string& text);
// -1 takes the binding away; any other number must be a system phone other than the
// table's own, as the console list offers them. The binding held is always kept.
TCheck StoreConsoleBinding(TMainClass& e, TDataStream& d, int table, int binding);
// What closing the window does: every table encoded. -1 when a key read from the exchange
// could not be encoded (the window says "Error 3").
int CloseKeyTables(TMainClass& e, TDataStream& d);

}  // namespace stanset
