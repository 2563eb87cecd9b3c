/*
 * Answers where a line, trunk or group number is used in the held tables, either as one text line
 * per place or as an indented JSON array of Table, Record and Field objects. RunWhere finds the
 * places and prints them. Only when nothing is found does it check whether the number exists at
 * all, and it warns on err only if it does not. The return value tells found from not found.
 */
#include "cli/where_command.h"

#include "engine/where_used.h"
#include "tables/lines/groups.h"

namespace stanset::cli {

namespace {

// Whether the exchange has such a line, trunk or group at all.
bool Exists(const TEditContext& c, TRefKind kind, int number) {
    switch (kind) {
        case TRefKind::Line: return LineOfNumber(c, number) >= 0;
        case TRefKind::Trunk: return TrunkOfNumber(c, number) >= 0;
        // Any kind other than line or trunk counts as a group, and a group exists by its slot
        // range alone.
        default: return number >= groups::kFirstNumber && number < groups::kFirstNumber + groups::kSlots;
    }
}

TJson PlaceJson(const TWherePlace& place) {
    TJson r = TJson::object();
    r["Table"] = TableKeyName(place.Table);
    // The record as dump prints it: by number, or by its entry's code.
    if (!place.Key.empty()) r["Record"] = place.Key == std::to_string(place.Record) ? TJson(place.Record) : TJson(place.Key);
    if (!place.Field.empty()) r["Field"] = place.Field;
    return r;
}

}  // namespace

int RunWhere(const TMainClass& engine, const TDataStream& data, const TSelection& held, const std::string& kind,
             int number, bool json, std::ostream& out, std::ostream& err) {
    const TEditContext c = EditContextOf(engine);
    const TRefKind k = RefKindOf(kind);
    const auto places = WhereUsed(c, data, held, k, number);
    if (json) {
        TJson list = TJson::array();
        for (const TWherePlace& p : places) list.push_back(PlaceJson(p));
        // The replace handler substitutes invalid UTF-8 in names instead of throwing during the
        // dump.
        out << list.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    } else {
        for (const TWherePlace& p : places) out << PlaceText(p) << '\n';
    }
    out.flush();
    // An existing but unused number prints nothing to err and still returns kWhereNotFound.
    if (places.empty() && !Exists(c, k, number))
        err << "stanset-cli: " << number << " is no " << kind << " of this " << c.Model << '\n';
    return places.empty() ? kWhereNotFound : kWhereFound;
}

}  // namespace stanset::cli
