/*
 * Applies window and script edits to the decoded direction tables in TDataStream. DirectionChoices
 * and DirectionCellText draw on the port list for what the drop-down offers and how a place reads.
 * StoreDirectionRows checks the numbers, normalises each row, writes the table into d.Directions,
 * and then re-encodes all tables into the exchange blocks through EncodeDirectionTables.
 * ChangeDirectionPlace is the one-place path into it and hands the stored result back to the
 * caller's shown table.
 */
#include "tables/features/directions_edit.h"

#include <algorithm>
#include <cstdio>

#include "engine/data_stream.h"
#include "engine/main_class.h"

namespace stanset {

int DirectionTableCount(const TMainClass& e) {
    // A negative count gives 0 tables.
    return std::clamp<int>(e.Identity.DirectionCount, 0, DirectionTables::kTables);
}

std::vector<int> DirectionChoices(const TDataStream& d) {
    std::vector<int> out;
    for (const TPortPtr& p : d.Ports)
        if (p && (p->Kind == kPortLine || p->Kind == kPortSTA)) out.push_back(p->Number);
    return out;
}

std::string DirectionCellText(const TDataStream& d, int number) {
    // For a number held by several ports, the program number comes from the first one in the list.
    if (number < 1) return {};
    std::string program;
    for (const TPortPtr& p : d.Ports)
        if (p && p->Number == number) {
            program = p->Line.ProgramNumber;
            break;
        }
    return std::to_string(number) + " (" + program + ")";
}

std::string DirectionListItem(int number, const std::string& name) {
    char head[16];
    // "%02d" pads to two digits only: 7 gives "07  name" and 123 gives "123  name". Sixteen bytes
    // hold any int.
    std::snprintf(head, sizeof head, "%02d", number);
    return std::string(head) + "  " + name;
}

void NormaliseDirectionNumbers(DirectionTables::Row& row) {
    // Empties compare above every number, so one stable sort does both passes.
    std::stable_sort(row.begin(), row.end(), [](std::int32_t a, std::int32_t b) {
        // A filled number goes before an empty one; two filled ones compare by value; any pair
        // involving empties otherwise reports no order. Example: {0,207,0,205,0} sorts to
        // {205,207,0,0,0}.
        if (a < 1 || b < 1) return a >= 1 && b < 1;
        return a < b;
    });
}

TCheck StoreDirectionRows(TMainClass& e, TDataStream& d, int table, const DirectionTables::Table& shown) {
    // The bound is the exchange's table count, not the slot count, so a slot beyond the exchange's
    // tables is refused.
    if (table < 0 || table >= DirectionTableCount(e)) return Refuse("no direction table " + std::to_string(table + 1));
    const DirectionTables::Table& held = d.Directions.Tables[static_cast<std::size_t>(table)];
    const std::vector<int> choices = DirectionChoices(d);
    // A number already anywhere in the held table passes, whatever row or place it had.
    auto heldBefore = [&](int n) {
        for (const auto& row : held)
            if (std::find(row.begin(), row.end(), n) != row.end()) return true;
        return false;
    };
    // Everything is checked before anything changes, so a refusal leaves d and the blocks
    // untouched. Empty places (below 1) are not checked.
    for (const auto& row : shown)
        for (std::int32_t n : row)
            if (n >= 1 && !heldBefore(n) && std::find(choices.begin(), choices.end(), n) == choices.end())
                return Refuse(std::to_string(n) + " is no subscriber line or system phone of the exchange");

    DirectionTables::Table stored{};
    for (int r = 0; r < DirectionTables::kRows; ++r) {
        DirectionTables::Row row = shown[static_cast<std::size_t>(r)];
        NormaliseDirectionNumbers(row);
        // After sorting, a row is empty exactly when its first place is, and that row and every
        // row below it are left at zero.
        if (row[0] < 1) break;  // the exchange moves on only while rows are filled
        for (int p = 0; p < DirectionTables::kPlaces && row[static_cast<std::size_t>(p)] >= 1; ++p)
            stored[static_cast<std::size_t>(r)][static_cast<std::size_t>(p)] = row[static_cast<std::size_t>(p)];
    }
    d.Directions.Tables[static_cast<std::size_t>(table)] = stored;
    // Every table is re-encoded and the table is marked changed, not only the one edited.
    EncodeDirectionTables(e, d);
    return {};
}

TCheck ChangeDirectionPlace(TMainClass& e, TDataStream& d, int table, DirectionTables::Table& shown, int row,
                            int place, int number) {
    if (row < 0 || row >= DirectionTables::kRows || place < 0 || place >= DirectionTables::kPlaces)
        return Refuse("no such place");
    // Editing a copy leaves the caller's shown table unchanged on refusal; on success it is
    // replaced by the normalised stored table, so a number may move to another place.
    DirectionTables::Table edited = shown;
    edited[static_cast<std::size_t>(row)][static_cast<std::size_t>(place)] = number < 1 ? 0 : number;
    if (TCheck r = StoreDirectionRows(e, d, table, edited)) return r;
    shown = d.Directions.Tables[static_cast<std::size_t>(table)];
    return {};
}

}  // namespace stanset
