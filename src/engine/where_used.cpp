/*
 * Finds every record and field that names a line, trunk or group by reading each flagged table
 * through its field declarations. Each field's TFieldRef gives the kind of number it holds, its
 * form, and optionally a parser for its text. WhereUsed walks the tables in index order and asks
 * each reachable record for its values. FieldsNaming turns every referring value into TRefTarget
 * entries through AddNumber or a parser, and Names compares them with the sought kind and number.
 * Key fields mark the record itself; other fields mark a use.
 */
#include "engine/where_used.h"

#include <algorithm>
#include <limits>

#include "engine/data_stream.h"
#include "link/codecs.h"
#include "tables/lines/groups.h"

namespace stanset {

namespace {

// In the order of the tables' selection boxes, as a dump names them.
constexpr std::array<const char*, kTableCount> kTableKeyNames{
    "lines",      "trunks",     "groups",      "directions",  "allsys",  "intercoms",    "ggs",    "redirects",
    "flash",      "commonbook", "groupbooks",  "prognumbers", "conferences", "stakeys", "timesettings", "bwbooks"};

std::string WithoutBlanks(const std::string& text) {
    std::string out;
    for (char ch : text)
        if (ch != ' ') out += ch;
    return out;
}

// A short run of digits as a number; -1 for anything else (an external number, a code).
int ShortNumber(const std::string& digits) {
    // Five digits at most, zeros included: "00205" gives 205, while "123456" or an empty string
    // give -1.
    if (digits.empty() || digits.size() > 5 || !AllDigits(digits)) return -1;
    return std::stoi(digits);
}

void AddNumber(const TFieldRef& ref, const TEditContext& c, std::int64_t n, std::vector<TRefTarget>& out) {
    // Numbers outside 0..99999 name nothing. A plain number must be positive. A group index below
    // groups::kSlots is shifted by groups::kFirstNumber, so index 0 names the first group number.
    // A station index becomes a phone number for the current model and is kept only when positive.
    if (n < 0 || n > 99999) return;
    const int v = static_cast<int>(n);
    switch (ref.Form) {
        case TRefForm::Number:
            if (v > 0) out.push_back({ref.Kind, v});
            break;
        case TRefForm::GroupIndex:
            if (v < groups::kSlots) out.push_back({ref.Kind, groups::kFirstNumber + v});
            break;
        case TRefForm::StaIndex:
            if (const int phone = v > 0 ? STAIndexToNumber(v, c.Model) : -1; phone > 0) out.push_back({ref.Kind, phone});
            break;
    }
}

std::vector<TRefTarget> TextTargets(const TFieldRef& ref, const TEditContext& c, const TDataStream& d,
                                    const std::string& text) {
    // A parser declared on the field takes the whole text; otherwise the text, spaces removed,
    // must be a short number and is read in the field's form.
    if (ref.Parse) return ref.Parse(c, d, text);
    std::vector<TRefTarget> out;
    if (const int n = ShortNumber(WithoutBlanks(text)); n >= 0) AddNumber(ref, c, n, out);
    return out;
}

bool Names(const std::vector<TRefTarget>& targets, TRefKind kind, int number) {
    return std::any_of(targets.begin(), targets.end(), [&](const TRefTarget& t) {
        // A Port target satisfies a search for either a Line or a Trunk of its number; every other
        // target must match kind and number exactly.
        const bool port = t.Kind == TRefKind::Port && (kind == TRefKind::Line || kind == TRefKind::Trunk);
        return t.Number == number && (t.Kind == kind || port);
    });
}

bool Refers(const TFieldRef& ref) { return ref.Kind != TRefKind::None && ref.Kind != TRefKind::Undeclared; }

std::optional<std::int64_t> NumberField(const TTableFields& fields, const std::vector<std::optional<TFieldValue>>& values,
                                        const std::string& name) {
    const int k = fields.FieldIndex(name);
    // nullopt when the field is not declared, its value was omitted, or it holds something other
    // than a number.
    if (k < 0 || !values[static_cast<std::size_t>(k)]) return std::nullopt;
    if (const auto* n = std::get_if<std::int64_t>(&*values[static_cast<std::size_t>(k)])) return *n;
    return std::nullopt;
}

// The record as a dump prints its key: a phone-book entry by its code, others by number.
std::string RecordKey(const TTableFields& fields, const std::vector<std::optional<TFieldValue>>& values, int number) {
    // A table of one record prints no key; otherwise the first of Entry and Number that has a
    // value wins, and failing both the record number is used.
    if (fields.OneRecord()) return {};
    for (const char* name : {"Entry", "Number"}) {
        const int k = fields.FieldIndex(name);
        if (k < 0 || !values[static_cast<std::size_t>(k)]) continue;
        const TFieldValue& v = *values[static_cast<std::size_t>(k)];
        if (const auto* text = std::get_if<std::string>(&v)) return *text;
        if (const auto* n = std::get_if<std::int64_t>(&v)) return std::to_string(*n);
    }
    return std::to_string(number);
}

// The fields of one record that name the number: the field's name, an element of a list of
// texts by its place ("KeyText[2]"); the record's own number as an empty name.
std::vector<std::string> FieldsNaming(const TTableFields& fields, const TEditContext& c, const TDataStream& d,
                                      const std::vector<std::optional<TFieldValue>>& values, TRefKind kind, int number,
                                      bool own) {
    std::vector<std::string> out;
    const auto& info = fields.Fields();
    for (std::size_t k = 0; k < info.size(); ++k) {
        const TFieldRef& ref = info[k].Ref;
        // own picks the key fields or the other fields; a value left out as empty is skipped.
        if (!Refers(ref) || ref.Key != own || !values[k]) continue;
        // A reference with a WhenField counts only when NumberField of that field compares equal
        // to WhenValue.
        if (!ref.WhenField.empty() && NumberField(fields, values, ref.WhenField) != ref.WhenValue) continue;
        std::size_t limit = std::numeric_limits<std::size_t>::max();
        // CountField caps the list elements read: a count of 3 checks elements 0..2, while a
        // missing or negative count gives 0, so none are checked; without a CountField the whole
        // list is read.
        if (!ref.CountField.empty()) limit = static_cast<std::size_t>(std::max<std::int64_t>(0, NumberField(fields, values, ref.CountField).value_or(0)));
        const std::string name = own ? std::string() : info[k].Name;
        const TFieldValue& v = *values[k];
        std::vector<TRefTarget> targets;
        if (const auto* n = std::get_if<std::int64_t>(&v)) {
            AddNumber(ref, c, *n, targets);
        } else if (const auto* text = std::get_if<std::string>(&v)) {
            targets = TextTargets(ref, c, d, *text);
        } else if (const auto* list = std::get_if<std::vector<std::int64_t>>(&v)) {
            for (std::size_t i = 0; i < std::min(limit, list->size()); ++i) AddNumber(ref, c, (*list)[i], targets);
        } else if (const auto* texts = std::get_if<std::vector<std::string>>(&v)) {
            // Each element is a place of its own: a key of a phone is found by its place.
            for (std::size_t i = 0; i < std::min(limit, texts->size()); ++i)
                if (Names(TextTargets(ref, c, d, (*texts)[i]), kind, number))
                    out.push_back(name + "[" + std::to_string(i) + "]");
            // Text lists have already pushed their matches element by element, so the whole-field
            // check below is skipped.
            continue;
        }
        if (Names(targets, kind, number)) out.push_back(name);
    }
    return out;
}

}  // namespace

const char* TableKeyName(int table) {
    return table >= 0 && table < kTableCount ? kTableKeyNames[static_cast<std::size_t>(table)] : "";
}

std::string PlaceText(const TWherePlace& place) {
    std::string out = TableKeyName(place.Table);
    if (!place.Key.empty()) out += " " + place.Key;
    if (!place.Field.empty()) out += " " + place.Field;
    return out;
}

TRefKind RefKindOf(const std::string& word) {
    if (word == "line") return TRefKind::Line;
    if (word == "trunk") return TRefKind::Trunk;
    if (word == "group") return TRefKind::Group;
    return TRefKind::None;
}

std::vector<TWherePlace> WhereUsed(const TEditContext& c, const TDataStream& d,
                                   const std::array<bool, kTableCount>& tables, TRefKind kind, int number) {
    std::vector<TWherePlace> own, used;
    if (kind != TRefKind::Line && kind != TRefKind::Trunk && kind != TRefKind::Group) return {};
    for (int t = 0; t < kTableCount; ++t) {
        const TTableFields* fields = tables[static_cast<std::size_t>(t)] ? FieldsOf(static_cast<TTableIndex>(t)) : nullptr;
        // A table FieldsOf does not describe, or whose fields declare no reference, is skipped
        // without loading any record.
        if (!fields) continue;
        const auto& info = fields->Fields();
        if (std::none_of(info.begin(), info.end(), [](const TFieldInfo& f) { return Refers(f.Ref); })) continue;
        for (int record : fields->Numbers(c, d)) {
            // A record no window reaches holds nothing the exchange acts on.
            if (!fields->Reachable(c, d, record)) continue;
            const auto values = fields->Values(c, d, record);
            const TWherePlace at{static_cast<TTableIndex>(t), record, RecordKey(*fields, values, record), {}};
            if (!FieldsNaming(*fields, c, d, values, kind, number, true).empty()) own.push_back(at);
            // Each naming field adds its own place, so a record using the number in two fields
            // appears twice among the uses.
            for (std::string& field : FieldsNaming(*fields, c, d, values, kind, number, false)) {
                used.push_back(at);
                used.back().Field = std::move(field);
            }
        }
    }
    // Own records come first, then uses, each in table order and then in the order Numbers returns
    // records.
    own.insert(own.end(), used.begin(), used.end());
    return own;
}

std::vector<TRefTarget> ParseDialledNumber(const TEditContext&, const TDataStream& d, const std::string& text) {
    const std::string t = WithoutBlanks(text);
    const int n = t.size() <= 4 ? ShortNumber(t) : -1;
    if (n < 0) return {};
    if (t.size() == 3 && (t[0] == '2' || t[0] == '3')) return {{TRefKind::Line, n}};
    if (t.size() == 3 && t[0] == '7' && (t[1] == '1' || t[1] == '2')) return {{TRefKind::Group, n - 700}};
    // Other text starting with 1 and at least two long is compared as text with each port's
    // program number; several matching ports give several lines, none gives an empty list.
    std::vector<TRefTarget> out;
    // A program number stands for the line that holds it.
    if (t[0] == '1' && t.size() >= 2)
        for (const TPortPtr& p : d.Ports)
            if (p && p->Line.ProgramNumber == t) out.push_back({TRefKind::Line, p->Number});
    return out;
}

std::vector<TRefTarget> ParseKeyText(const TEditContext& c, const TDataStream& d, const std::string& text) {
    const std::string t = WithoutBlanks(text);
    if (t.rfind("SL", 0) != 0) return ParseDialledNumber(c, d, t);
    // After SL, three digits name the trunk directly ("SL205" is trunk 205), two are offset by 200
    // ("SL05" is trunk 205), and any other length names nothing.
    const std::string digits = t.substr(2);
    const int n = ShortNumber(digits);
    // "SL02" is trunk 202 where the plan has two digits for it.
    if (digits.size() == 3 && n >= 0) return {{TRefKind::Trunk, n}};
    if (digits.size() == 2 && n >= 0) return {{TRefKind::Trunk, 200 + n}};
    return {};
}

}  // namespace stanset
