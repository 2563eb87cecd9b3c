/*
 * Applies the key editor's rules on top of the key-table codec. These rules cover which tables an
 * edit may reach, which system phones are listed, and how one key text or console binding is
 * checked and stored in TDataStream::STAButtons. Every store checks the table index against
 * KeyTablesShown before anything else. Closing re-encodes every table through EncodeKeyTables.
 */
#include "tables/features/key_tables_edit.h"

#include <algorithm>

#include "engine/data_stream.h"
#include "engine/main_class.h"
#include "link/codecs.h"

namespace stanset {

namespace {

bool InRange(const TMainClass& e, int table) { return table >= 0 && table < KeyTablesShown(e); }

// The message is 1-based: table 0 reads "no key table 1".
TCheck NoTable(int table) { return Refuse("no key table " + std::to_string(table + 1)); }

bool IsSta(const TDataStream& d, int number) {
    // Null port entries are skipped.
    return std::any_of(d.Ports.begin(), d.Ports.end(),
                       [&](const TPortPtr& p) { return p && p->Kind == kPortSTA && p->Number == number; });
}

}  // namespace

int KeyTablesShown(const TMainClass& e) {
    // A negative count gives 0; a count above the array gives the array size.
    return std::clamp<int>(e.Identity.STACount, 0, static_cast<int>(TDataStream{}.STAButtons.size()));
}

std::vector<TStaItem> StaChoices(const TDataStream& d) {
    std::vector<TStaItem> out;
    for (const TPortPtr& p : d.Ports)
        if (p && p->Kind == kPortSTA) out.push_back({p->Number, std::to_string(p->Number) + " (" + p->Line.ProgramNumber + ")"});
    return out;
}

int KeyTableOf(const TMainClass& e, int number) {
    // GetLogSTA maps the phone number to a 0-based table index, and anything outside the reachable
    // tables becomes -1.
    const int table = GetLogSTA(e.Identity.Model, number);
    return InRange(e, table) ? table : -1;
}

std::vector<TStaItem> ConsoleChoices(const TDataStream& d, int selected) {
    std::vector<TStaItem> out = StaChoices(d);
    // Removes every item carrying the selected number.
    std::erase_if(out, [&](const TStaItem& i) { return i.Number == selected; });
    return out;
}

std::string ConsoleCaption(const TDataStream& d, int binding) {
    if (binding == -1) return "Нет привязки";
    for (const TStaItem& i : StaChoices(d))
        if (i.Number == binding) return "Консоль привязана к " + i.Text;
    // A binding that no port carries any longer is still shown, as its bare number.
    return "Консоль привязана к " + std::to_string(binding);
}

// An out-of-range table or key is refused before the text is checked. A text can come back with
// both Notice and Refused set; a refused text leaves the table untouched.
TKeyStore StoreKeyText(TMainClass& e, TDataStream& d, int table, int key, const std::string& text) {
    if (!InRange(e, table)) return {{}, NoTable(table)};
    if (key < 0 || key >= kKeysPerTable) return {{}, Refuse("no key " + std::to_string(key + 1))};
    const TKeyTextCheck check = CheckKeyText(e.Identity.Model, text);
    TKeyStore out;
    if (check.Notice) out.Notice = Refuse(kKeyTextNotice, kKeyTextNoticeCaption);
    if (!check.Accepted) {
        out.Refused = Refuse(kKeyTextRefused, kKeyTextRefusedCaption);
        return out;
    }
    // Stored and shown as it was checked: without its spaces.
    std::string stored = text;
    std::erase(stored, ' ');
    TSTAButtonTable& t = d.STAButtons[static_cast<std::size_t>(table)];
    t.KeyText[static_cast<std::size_t>(key)] = stored;
    // Reset to 48 so that later loads and encodes cover every key.
    t.KeyCount = kKeysPerTable;
    return out;
}

TCheck StoreConsoleBinding(TMainClass& e, TDataStream& d, int table, int binding) {
    if (!InRange(e, table)) return NoTable(table);
    TSTAButtonTable& t = d.STAButtons[static_cast<std::size_t>(table)];
    // The checks run only for a new binding, so an existing binding is kept even if it no longer
    // names a system phone.
    if (binding != -1 && binding != t.ConsoleBinding) {
        if (!IsSta(d, binding)) return Refuse(std::to_string(binding) + " is no system phone");
        // The table's own phone is the number that its index + 1 maps to.
        if (binding == STAIndexToNumber(table + 1, e.Identity.Model))
            return Refuse(std::to_string(binding) + " is the table's own phone, which the console list never offers");
    }
    t.ConsoleBinding = binding;
    t.KeyCount = kKeysPerTable;
    return {};
}

int CloseKeyTables(TMainClass& e, TDataStream& d) { return EncodeKeyTables(e, d); }

}  // namespace stanset
