/*
 * Turns a loaded exchange configuration into JSON, and compares two such JSON dumps line by line.
 * A fixed table maps each command-line table name to a table index and to a selection flag in
 * TDataStream. ParseTables builds a selection from a comma list, and ApplySelection copies it into
 * those flags. DumpConfiguration writes an identity object plus one entry per selected table:
 * tables with declared fields become record arrays through DeclaredTable, and flash becomes length
 * plus hex bytes. DiffConfigurations walks two dumps recursively and emits one text line per
 * changed value, addressed by table, record key and dotted field path.
 */
#include "cli/config_json.h"

#include <algorithm>
#include <sstream>

#include "engine/fields.h"
#include "files/config_file.h"
#include "link/codecs.h"

namespace stanset::cli {

// clang-format off
const std::array<TCliTable, kTableCount> kCliTables{{
    {"lines",        kTabLines,        &TDataStream::SelLines},
    {"trunks",       kTabTrunks,       &TDataStream::SelTrunks},
    {"groups",       kTabGroups,       &TDataStream::SelGroups},
    {"directions",   kTabDirections,   &TDataStream::SelDirections},
    {"allsys",       kTabAllSys,       &TDataStream::SelAllSys},
    {"intercoms",    kTabIntercoms,    &TDataStream::SelIntercoms},
    {"ggs",          kTabGGS,          &TDataStream::SelGGS},
    {"redirects",    kTabRedirects,    &TDataStream::SelRedirects},
    {"flash",        kTabFlash,        &TDataStream::SelFlash},
    {"commonbook",   kTabCommonBook,   &TDataStream::SelCommonBook},
    {"groupbooks",   kTabGroupBooks,   &TDataStream::SelGroupBooks},
    {"prognumbers",  kTabProgNumbers,  &TDataStream::SelProgNumbers},
    {"conferences",  kTabQuickConf,    &TDataStream::SelQuickConf},
    {"stakeys",      kTabSTAKeys,      &TDataStream::SelSTAKeys},
    {"timesettings", kTabTimeSettings, &TDataStream::SelTimeSettings},
    {"bwbooks",      kTabBWBooks,      &TDataStream::SelBWBooks},
}};
// clang-format on

TSelection AllTables() {
    TSelection all;
    all.fill(true);
    return all;
}

// Builds into a local selection and writes the out parameter only on success, so a failed parse
// leaves the caller's selection untouched. Names match exactly, with no trimming or case folding.
// "lines,ggs" sets two flags, a repeated name just sets its flag again, and "lines,,ggs" fails on
// the empty piece.
bool ParseTables(const std::string& list, TSelection& selection, std::string& error) {
    TSelection chosen{};
    std::stringstream in(list);
    std::string name;
    bool any = false;
    while (std::getline(in, name, ',')) {
        const auto it = std::find_if(kCliTables.begin(), kCliTables.end(),
                                     [&](const TCliTable& t) { return name == t.name; });
        if (it == kCliTables.end()) {
            error = name.empty() ? "an empty table name in --tables" : "unknown table \"" + name + "\"";
            return false;
        }
        chosen[it->index] = true;
        any = true;
    }
    // getline yields no trailing empty piece, so "lines," would pass the loop; this catches it. An
    // empty list yields no pieces at all and leaves any false.
    if (!any || (!list.empty() && list.back() == ',')) {
        error = "an empty table name in --tables";
        return false;
    }
    selection = chosen;
    return true;
}

void ApplySelection(const TSelection& selection, TDataStream& data) {
    // Every table's flag is assigned, so unselected tables are cleared as well as selected ones
    // set.
    for (const TCliTable& t : kCliTables) data.*t.selected = selection[t.index];
}

// Tries the alternatives in order; whatever reaches the final get must be the integer list, or
// std::get throws std::bad_variant_access.
TJson ValueJson(const TFieldValue& v) {
    if (const auto* n = std::get_if<std::int64_t>(&v)) return *n;
    if (const auto* t = std::get_if<std::string>(&v)) return *t;
    if (const auto* x = std::get_if<double>(&v)) return *x;
    if (const auto* l = std::get_if<std::vector<std::string>>(&v)) return *l;
    return std::get<std::vector<std::int64_t>>(v);
}

void PutField(TJson& record, const std::string& name, TJson value) {
    // "Trigger.DTMF_ON" sits in the object "Trigger".
    TJson* at = &record;
    std::string::size_type from = 0;
    // Each dot-separated prefix enters or creates a nested object through operator[]. For
    // "Trigger.DTMF_ON", at becomes &record["Trigger"], and "DTMF_ON" is assigned there; a name
    // without a dot is set at top level.
    for (auto dot = name.find('.'); dot != std::string::npos; dot = name.find('.', from)) {
        at = &(*at)[name.substr(from, dot - from)];
        from = dot + 1;
    }
    (*at)[name.substr(from)] = std::move(value);
}

TJson DeclaredRecord(const TTableFields& fields, const TEditContext& c, const TDataStream& d, int number) {
    TJson r = TJson::object();
    const auto& info = fields.Fields();
    // Values lines up index by index with Fields(). An empty value is skipped, so the field is
    // absent from the record rather than null.
    const auto values = fields.Values(c, d, number);
    for (std::size_t k = 0; k < info.size(); ++k)
        if (values[k]) PutField(r, info[k].Name, ValueJson(*values[k]));
    return r;
}

TJson DeclaredTable(const TTableFields& fields, const TEditContext& c, const TDataStream& d) {
    TJson out = TJson::array();
    for (int number : fields.Numbers(c, d)) {
        TJson r = DeclaredRecord(fields, c, d, number);
        // A one-record table returns its first record as a bare object; if Numbers is empty it
        // still returns an empty array.
        if (fields.OneRecord()) return r;
        out.push_back(std::move(r));
    }
    return out;
}

namespace {

// Two uppercase digits per byte, high nibble first: {0x1F, 0xA0} gives "1FA0".
std::string Hex(std::span<const std::uint8_t> bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
    return out;
}

class TDumper {
public:
    TDumper(const TMainClass& e, const TDataStream& d) : e_(e), d_(d), model_(e.Identity.Model) {}

    void AddName(TJson& record, TNameFile file, int index) const {
        // With no names list loaded, or an empty name, the record gets no "Name" key.
        if (!d_.NamesList) return;
        const std::string name = d_.NamesList->NameOf(file, index);
        if (!name.empty()) record["Name"] = name;
    }
    // Lines and trunks share the port names, by line index.
    void AddPortName(TJson& record, int number) const {
        int line = -1;
        try {
            // NumberToLineIndex counts from one, hence the minus one. A conversion failure is
            // swallowed and leaves -1, so no name is added.
            line = NumberToLineIndex(std::to_string(number), model_) - 1;
        } catch (const EConvertError&) {
        }
        if (line >= 0) AddName(record, TNameFile(TNameKind::Ports), line);
    }
    const TPort* PortOf(int number) const {
        // Linear search that skips null entries and returns nullptr when no port has the number.
        for (const TPortPtr& p : d_.Ports)
            if (p && p->Number == number) return p.get();
        return nullptr;
    }

    TJson Flash() const {
        const auto payload = e_.Flash.Payload(0);
        TJson r;
        // Length is the payload's byte count; Bytes holds twice as many hex characters.
        r["Length"] = payload.size();
        r["Bytes"] = Hex(payload);
        return r;
    }

    TJson Table(TTableIndex table) const {
        // Declared-field tables take precedence. Only flash has its own path; any other table
        // yields a default (null) TJson.
        if (const TTableFields* fields = FieldsOf(table)) return DeclaredTable(*fields, EditContextOf(e_), d_);
        switch (table) {
            case kTabFlash: return Flash();
            default: break;
        }
        return {};
    }

private:
    const TMainClass& e_;
    const TDataStream& d_;
    // Refers into the engine's identity, so the dumper must not outlive the engine it was built
    // from.
    const std::string& model_;
};

// ---- differences ---------------------------------------------------------------------

// A record in a list is known by its entry label or its number, else by its place.
std::string RecordKey(const TJson& record, std::size_t index) {
    // Entry is preferred over Number. A non-string key is dumped as JSON text, so 205 becomes
    // "205"; records with neither key, and non-objects, fall back to their position, such as "#3".
    if (record.is_object()) {
        for (const char* key : {"Entry", "Number"}) {
            const auto it = record.find(key);
            if (it != record.end()) return it->is_string() ? it->get<std::string>() : it->dump();
        }
    }
    return "#" + std::to_string(index);
}

bool IsRecordList(const TJson& v) {
    // An empty array is not a record list, so empty lists compare as plain lists.
    return v.is_array() && !v.empty() && std::all_of(v.begin(), v.end(), [](const TJson& x) { return x.is_object(); });
}

std::string ValueText(const TJson* v) {
    if (!v) return "(none)";
    // A record that came or went is named, not spelled out; its fields are the news.
    if (v->is_object()) return "(record)";
    if (v->is_string()) {
        const auto& s = v->get_ref<const std::string&>();
        // An empty string is shown as "" so it cannot be mistaken for missing text.
        return s.empty() ? "\"\"" : s;
    }
    // The replace handler keeps invalid UTF-8 in a string from throwing during dump.
    return v->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Where a value sits: "lines 205 Trigger.DTMF_ON". A table or a record is followed by a
// space, a field inside a field by a dot.
struct TPath {
    std::string text;
    bool spaced = true;
    TPath Field(const std::string& name) const { return {text + (spaced ? " " : ".") + name, false}; }
    TPath Record(const std::string& key) const { return {text + " " + key, true}; }
    TPath Place(std::size_t i) const { return {text + "[" + std::to_string(i) + "]", false}; }
};

void Diff(const TPath& path, const TJson* a, const TJson* b, std::vector<std::string>& out);

void DiffObjects(const TPath& path, const TJson& a, const TJson& b, std::vector<std::string>& out) {
    // A group of fields one side leaves out (comments all empty) differs field by field.
    static const TJson kNone = TJson::object();
    for (auto it = a.begin(); it != a.end(); ++it) {
        const auto other = b.find(it.key());
        if (other == b.end() && it->is_object()) DiffObjects(path.Field(it.key()), *it, kNone, out);
        else Diff(path.Field(it.key()), &it.value(), other == b.end() ? nullptr : &*other, out);
    }
    for (auto it = b.begin(); it != b.end(); ++it) {
        // Keys present on both sides were already handled by the first loop.
        if (a.find(it.key()) != a.end()) continue;
        if (it->is_object()) DiffObjects(path.Field(it.key()), kNone, *it, out);
        else Diff(path.Field(it.key()), nullptr, &it.value(), out);
    }
}

void DiffRecords(const TPath& path, const TJson& a, const TJson& b, std::vector<std::string>& out) {
    std::vector<std::pair<std::string, const TJson*>> left, right;
    // When keys repeat, find returns the first match, so later duplicates pair with that first
    // record.
    for (std::size_t i = 0; i < a.size(); ++i) left.emplace_back(RecordKey(a[i], i), &a[i]);
    for (std::size_t i = 0; i < b.size(); ++i) right.emplace_back(RecordKey(b[i], i), &b[i]);
    auto find = [](const auto& list, const std::string& key) -> const TJson* {
        for (const auto& [k, v] : list)
            if (k == key) return v;
        return nullptr;
    };
    for (const auto& [key, v] : left) Diff(path.Record(key), v, find(right, key), out);
    for (const auto& [key, v] : right)
        if (!find(left, key)) Diff(path.Record(key), nullptr, v, out);
}

void Diff(const TPath& path, const TJson* a, const TJson* b, std::vector<std::string>& out) {
    if (a && b && *a == *b) return;
    if (a && b && a->is_object() && b->is_object()) return DiffObjects(path, *a, *b, out);
    if (a && b && a->is_array() && b->is_array()) {
        // One record list on either side is enough to pair by key; non-object elements are then
        // keyed by position.
        if (IsRecordList(*a) || IsRecordList(*b)) return DiffRecords(path, *a, *b, out);
        // Lists of equal length compare place by place; anything else as a whole.
        if (a->size() == b->size()) {
            for (std::size_t i = 0; i < a->size(); ++i) Diff(path.Place(i), &(*a)[i], &(*b)[i], out);
            return;
        }
    }
    // Catches everything not handled above: a missing side, a type mismatch, differing scalars,
    // and plain lists of unequal length, which are printed whole.
    out.push_back(path.text + ": " + ValueText(a) + " -> " + ValueText(b));
}

}  // namespace

TJson IdentityJson(const TRWFileStatus& s) {
    TJson r;
    r["Model"] = s.Model;
    r["UnitCount"] = s.UnitCount;
    r["Version"] = s.Version;
    r["TrunkCount"] = s.TrunkCount;
    r["LineCount"] = s.LineCount;
    r["TimeUnit"] = s.TimeUnit;
    r["Serial"] = s.Serial;
    r["ExchangeName"] = s.ExchangeName;
    r["IntercomBlocks"] = s.IntercomBlocks;
    r["DirectionCount"] = s.DirectionCount;
    r["GGSBlocks"] = s.GGSBlocks;
    r["STACount"] = s.STACount;
    r["UnitFlags"] = s.UnitFlags;
    return r;
}

TJson DumpConfiguration(const TMainClass& engine, const TDataStream& data, const TRWFileStatus& status,
                        const TSelection& selection) {
    // Identity comes from status, not from the engine; table values come only from the dumper.
    const TDumper dumper(engine, data);
    TJson out;
    out["identity"] = IdentityJson(status);
    for (const TCliTable& t : kCliTables)
        if (selection[t.index]) out[t.name] = dumper.Table(t.index);
    return out;
}

std::vector<std::string> DiffConfigurations(const TJson& before, const TJson& after) {
    std::vector<std::string> out;
    // A table only one side holds is one line, not all its records.
    for (auto it = before.begin(); it != before.end(); ++it) {
        const auto other = after.find(it.key());
        // A table missing on one side becomes a single line rather than one line per record.
        if (other == after.end()) out.push_back(it.key() + ": (table) -> (none)");
        else Diff({it.key()}, &it.value(), &*other, out);
    }
    for (auto it = after.begin(); it != after.end(); ++it)
        if (before.find(it.key()) == before.end()) out.push_back(it.key() + ": (none) -> (table)");
    return out;
}

}  // namespace stanset::cli
