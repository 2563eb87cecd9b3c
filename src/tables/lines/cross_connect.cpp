/*
 * Implements the cross-connection of two ports. Listed and ListedPort pick the ports a mode
 * offers. NameIndex maps a port number to its names-file entry, and CrossItems builds the list
 * rows from both. CheckCrossConnect gathers every refusal first; only then does CrossConnect
 * exchange the names, swap the table records, and encode the affected tables.
 */
#include "tables/lines/cross_connect.h"

#include "engine/data_stream.h"
#include "engine/main_class.h"
#include "files/names_list.h"
#include "link/codecs.h"
#include "tables/features/program_numbers.h"
#include "tables/features/program_numbers_edit.h"
#include "tables/lines/groups.h"
#include "tables/lines/groups_edit.h"
#include "tables/lines/subscriber_lines.h"
#include "tables/lines/trunk_lines.h"

namespace stanset {

namespace {

const TNameFile kPorts{TNameKind::Ports};

// Lines mode takes kPortLine and kPortSTA ports, trunks mode takes kPortTrunk ports, and a null
// port is never listed.
bool Listed(const TPortPtr& p, TCrossMode mode) {
    if (!p) return false;
    return mode == TCrossMode::Lines ? p->Kind == kPortLine || p->Kind == kPortSTA : p->Kind == kPortTrunk;
}

// Returns the first listed port with that number, or null.
TPort* ListedPort(const TDataStream& d, int number, TCrossMode mode) {
    for (const TPortPtr& p : d.Ports)
        if (Listed(p, mode) && p->Number == number) return p.get();
    return nullptr;
}

// The port names by the connected model's numbering.
int NameIndex(const TEditContext& c, int number) {
    // NumberToLineIndex counts from one, hence the -1; a number it cannot convert gives -1 instead
    // of the exception.
    try {
        return NumberToLineIndex(std::to_string(number), c.Model) - 1;
    } catch (const EConvertError&) {
        return -1;
    }
}

TCheck ExchangeNames(const TEditContext& c, TNamesList& names, int p, int q) {
    const int a = NameIndex(c, p), b = NameIndex(c, q);
    // If either port has no names entry, both names stay as they are and no refusal results.
    if (a < 0 || b < 0) return {};
    const std::string na = names.NameOf(kPorts, a), nb = names.NameOf(kPorts, b);
    // A nonzero result from either store refuses the exchange.
    if (names.StoreName(kPorts, a, nb) != 0 || names.StoreName(kPorts, b, na) != 0)
        return Refuse("Не могу записать имена портов.", "Ошибка");
    return {};
}

}  // namespace

std::vector<TCrossItem> CrossItems(const TMainClass& e, const TDataStream& d, const TNamesList& names,
                                   TCrossMode mode) {
    const TEditContext c = EditContextOf(e);
    std::vector<TCrossItem> out;
    for (const TPortPtr& p : d.Ports) {
        if (!Listed(p, mode)) continue;
        const std::string number = std::to_string(p->Number);
        const int index = NameIndex(c, p->Number);
        const std::string name = index >= 0 ? names.NameOf(kPorts, index) : std::string();
        // Port 201 with program number 123 and name X gives "201  (123) X"; a trunk 202 named X
        // gives "202   X".
        out.push_back({p->Number, mode == TCrossMode::Lines ? number + "  (" + p->Line.ProgramNumber + ") " + name
                                                           : number + "   " + name});
    }
    return out;
}

TCheck CheckCrossConnect(const TMainClass& e, const TDataStream& d, TCrossMode mode, int p, int q) {
    const TEditContext c = EditContextOf(e);
    const bool lines = mode == TCrossMode::Lines;
    // Only the ports the lists offer.
    const TPort* ports[] = {ListedPort(d, p, mode), ListedPort(d, q, mode)};
    // Each number must have an index in the model and a listed port; the first number that fails
    // is the one named in the refusal.
    for (int k = 0; k < 2; ++k) {
        const int number = k == 0 ? p : q;
        const int index = lines ? LineOfNumber(c, number) : TrunkOfNumber(c, number);
        if (index < 0 || !ports[k])
            return Refuse(std::to_string(number) + (lines ? " is no line" : " is no trunk") + " of the exchange");
    }
    // For the same port twice, or for trunks, nothing more is checked; the program-number test
    // applies only when two distinct lines swap.
    if (p == q || !lines) return {};
    // A program number moved to another entry must fit it, or it would stay in the model
    // and never reach the exchange.
    for (const TPort* port : ports)
        if (CheckProgramNumber(port->Line.ProgramNumber))
            return Refuse("Программный номер " + port->Line.ProgramNumber + " линии " + std::to_string(port->Number) +
                              " не может быть перенесен: после 1 допускается от одной до трёх цифр.",
                          "Ошибка");
    return {};
}

TCheck CrossConnect(TMainClass& e, TDataStream& d, TNamesList& names, TCrossMode mode, int p, int q) {
    // Every refusal comes before any change. Equal numbers are still checked, so an invalid number
    // is refused even when p equals q.
    if (TCheck r = CheckCrossConnect(e, d, mode, p, q)) return r;
    if (p == q) return {};
    const TEditContext c = EditContextOf(e);
    // The names are exchanged before any record, so a refusal here leaves the tables untouched.
    if (TCheck r = ExchangeNames(c, names, p, q)) return r;

    if (mode == TCrossMode::Trunks) {
        TSL& x = d.Trunks[static_cast<std::size_t>(TrunkOfNumber(c, p))];
        TSL& y = d.Trunks[static_cast<std::size_t>(TrunkOfNumber(c, q))];
        // The blocking belongs to the trunk's index, not to its settings.
        const int bx = x.BlockedWith, by = y.BlockedWith;
        std::swap(x, y);
        x.BlockedWith = bx;
        y.BlockedWith = by;
        EncodeTrunkLines(e, d);
        return {};
    }

    TAL& x = d.Lines[static_cast<std::size_t>(LineOfNumber(c, p))];
    TAL& y = d.Lines[static_cast<std::size_t>(LineOfNumber(c, q))];
    // When the groups differ, each number is taken out of its own group's call string; a group
    // index outside 0 to kSlots is skipped.
    if (x.GroupIndex != y.GroupIndex) {
        for (auto [group, number] : {std::pair{x.GroupIndex, p}, std::pair{y.GroupIndex, q}})
            if (group >= 0 && group < groups::kSlots) RemoveFromCallString(d.Groups[static_cast<std::size_t>(group)], number);
    }
    // The copy keeps x's settings, because x is overwritten before y receives them.
    const TAL copy = x;
    CopyLineSettings(x, y);
    CopyLineSettings(y, copy);
    // The program numbers live on the ports, so they are swapped separately; the check guaranteed
    // both ports exist.
    std::swap(ListedPort(d, p, mode)->Line.ProgramNumber, ListedPort(d, q, mode)->Line.ProgramNumber);
    // This branch encodes the subscriber lines, the groups and the program numbers; the trunk
    // branch encodes only the trunk lines.
    EncodeSubscriberLines(e, d);
    EncodeGroups(e, d);
    EncodeProgramNumbers(e, d);
    return {};
}

}  // namespace stanset
