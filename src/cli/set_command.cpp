#include "cli/set_command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <set>
#include <string_view>

#include "engine/exchange_snapshot.h"
#include "files/config_file.h"
#include "files/names_list.h"

namespace stanset::cli {

namespace {

std::pair<std::string, std::string> SplitFirst(const std::string& text) {
    const auto dot = text.find('.');
    if (dot == std::string::npos) return {text, {}};
    return {text.substr(0, dot), text.substr(dot + 1)};
}

// A record of a list is known by its entry label or number, as diff knows it.
std::string KeyOf(const TJson& record) {
    for (const char* key : {"Entry", "Number"}) {
        const auto it = record.find(key);
        if (it != record.end()) return it->is_string() ? it->get<std::string>() : it->dump();
    }
    return {};
}

// Whether a JSON text nests arrays and objects deeper than the limit, counted without
// parsing it (strings skipped), so that no deep value is ever built or walked.
bool NestsDeeperThan(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

// Nested objects flattened to dotted names: {"Trigger": {"DTMF_ON": 1}} -> "Trigger.DTMF_ON".
void Flatten(const TJson& object, const std::string& prefix, std::vector<std::pair<std::string, TJson>>& out) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string name = prefix.empty() ? it.key() : prefix + "." + it.key();
        if (it->is_object()) Flatten(*it, name, out);
        else out.emplace_back(name, *it);
    }
}

const TJson* Navigate(const TJson& record, const std::string& path) {
    const TJson* at = &record;
    std::string rest = path;
    while (!rest.empty()) {
        auto [head, tail] = SplitFirst(rest);
        if (!at->is_object()) return nullptr;
        const auto it = at->find(head);
        if (it == at->end()) return nullptr;
        at = &*it;
        rest = tail;
    }
    return at;
}

// The VALUE of an assignment read as the shape of the value it replaces.
bool Interpret(const TAssignment& a, bool wantText, TJson& out, std::string& error) {
    if (!a.raw) {
        out = a.json;
        return true;
    }
    const std::string& raw = *a.raw;
    if (wantText) {
        // Literal text, unless it is a JSON string in double quotes.
        if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') {
            const TJson parsed = TJson::parse(raw, nullptr, false);
            if (parsed.is_string()) {
                out = parsed;
                return true;
            }
        }
        out = raw;
        return true;
    }
    if (!ParseJsonText(raw, out, error)) {
        // Too deep, the assignment is named by its start: the rest is brackets.
        error = error.empty() ? a.source + ": \"" + raw + "\" is not a number or a JSON list"
                              : a.source.substr(0, 60) + (a.source.size() > 60 ? "…" : "") + ": " + error;
        return false;
    }
    return true;
}

// A number beyond what 64 bits hold: an unsigned JSON number above the largest signed one
// (which JSON would compare and read as a negative one), or a whole number JSON could keep
// only as a floating-point one; given back as it reads.
bool BeyondSixtyFourBits(const TJson& v, std::string& given) {
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        given = v.dump();
        return true;
    }
    if (!v.is_number_float()) return false;
    const double x = v.get<double>();
    if (!std::isfinite(x) || x != std::floor(x) || std::fabs(x) < 0x1p63) return false;
    char text[400];
    std::snprintf(text, sizeof text, "%.0f", x);
    given = text;
    return true;
}

// The same for a value or any number of a list.
bool HoldsNumberBeyondSixtyFourBits(const TJson& v, std::string& given) {
    if (!v.is_array()) return BeyondSixtyFourBits(v, given);
    return std::any_of(v.begin(), v.end(), [&](const TJson& x) { return BeyondSixtyFourBits(x, given); });
}

// The JSON value as the declared type; false when it has another shape.
bool ToFieldValue(const TJson& v, TFieldType type, TFieldValue& out) {
    switch (type) {
        case TFieldType::Number:
            if (!v.is_number_integer()) return false;
            out = v.get<std::int64_t>();
            return true;
        case TFieldType::Text:
            if (!v.is_string()) return false;
            out = v.get<std::string>();
            return true;
        case TFieldType::Decimal:
            if (!v.is_number()) return false;
            out = v.get<double>();
            return true;
        case TFieldType::NumberList: {
            if (!v.is_array()) return false;
            std::vector<std::int64_t> list;
            for (const TJson& x : v) {
                if (!x.is_number_integer()) return false;
                list.push_back(x.get<std::int64_t>());
            }
            out = std::move(list);
            return true;
        }
        case TFieldType::TextList: {
            if (!v.is_array()) return false;
            std::vector<std::string> list;
            for (const TJson& x : v) {
                if (!x.is_string()) return false;
                list.push_back(x.get<std::string>());
            }
            out = std::move(list);
            return true;
        }
    }
    return false;
}

const char* TypeText(TFieldType type) {
    switch (type) {
        case TFieldType::Number: return "a whole number";
        case TFieldType::Text: return "a text";
        case TFieldType::NumberList: return "a list of numbers";
        case TFieldType::Decimal: return "a number";
        case TFieldType::TextList: return "a list of texts";
    }
    return "";
}

const TCliTable* TableNamed(const std::string& name) {
    for (const TCliTable& t : kCliTables)
        if (name == t.name) return &t;
    return nullptr;
}

// "KeyText.5": the fifth text of the declared list of texts KeyText.
struct TListElement {
    int field = -1;
    std::size_t at = 0;
};

TListElement ElementOf(const TTableFields& fields, const std::string& name) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot + 1 == name.size() || name.size() - dot > 4) return {};
    const std::string digits = name.substr(dot + 1);
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits[0] == '0') return {};
    const int index = fields.FieldIndex(name.substr(0, dot));
    if (index < 0 || fields.Fields()[static_cast<std::size_t>(index)].Type != TFieldType::TextList) return {};
    return {index, static_cast<std::size_t>(std::stoi(digits) - 1)};
}

struct TStaged {
    std::vector<std::string> sources;
    TFieldChanges changes;
};

// A value a table prints but another table owns: it changes only with its owner's, to the
// same value.
struct TPrintedField {
    const char* table;
    const char* field;
    const char* owner;
};
constexpr TPrintedField kPrintedFields[] = {{"lines", "ProgramNumber", "prognumbers"}};

struct TMirrored {
    std::string source;
    std::string key;
    const TPrintedField* printed;
    TJson value;
};

// What the file holds, as dump prints it, only as far as the assignments look: a table of
// one record whole, a list of records record by record, each made once (a dump of every
// record of every table for each command cost more than the rules).
class THeldView {
public:
    THeldView(const TMainClass& e, const TDataStream& d, const TRWFileStatus& status, const TSelection& held)
        : e_(e), d_(d), status_(status), held_(held), c_(EditContextOf(e)) {}

    struct TFound {
        bool held = false;              // the file holds the table
        bool list = false;              // a list of records, known by a key
        const TJson* value = nullptr;   // the record (null: no record of that key)
    };

    TFound Find(const std::string& table, const std::string& key) {
        if (table == "identity") {
            if (identity_.is_null()) identity_ = IdentityJson(status_);
            return {true, false, &identity_};
        }
        const TCliTable* t = TableNamed(table);
        if (!t || !held_[t->index]) return {};
        const TTableFields* fields = FieldsOf(t->index);
        if (fields && !fields->OneRecord()) {
            const auto cached = records_.find({table, key});
            if (cached != records_.end()) return {true, true, &cached->second};
            // The record of the number the key reads as, when it prints that key; else a search.
            int number = -1;
            try {
                number = std::stoi(key);
            } catch (const std::exception&) {
            }
            const std::vector<int> numbers = fields->Numbers(c_, d_);
            if (std::find(numbers.begin(), numbers.end(), number) != numbers.end()) {
                TJson r = DeclaredRecord(*fields, c_, d_, number);
                if (KeyOf(r) == key) return {true, true, &(records_[{table, key}] = std::move(r))};
            }
            return {true, true, InList(Whole(*t), key)};
        }
        const TJson& whole = Whole(*t);
        if (!whole.is_array()) return {true, false, &whole};
        return {true, true, InList(whole, key)};
    }

private:
    const TJson& Whole(const TCliTable& t) {
        const auto cached = tables_.find(t.name);
        if (cached != tables_.end()) return cached->second;
        TSelection only{};
        only[t.index] = true;
        return tables_[t.name] = DumpConfiguration(e_, d_, status_, only)[t.name];
    }
    static const TJson* InList(const TJson& list, const std::string& key) {
        const auto it = std::find_if(list.begin(), list.end(), [&](const TJson& r) { return KeyOf(r) == key; });
        return it == list.end() ? nullptr : &*it;
    }

    const TMainClass& e_;
    const TDataStream& d_;
    const TRWFileStatus& status_;
    const TSelection& held_;
    const TEditContext c_;
    TJson identity_;
    std::map<std::string, TJson> tables_;
    std::map<std::pair<std::string, std::string>, TJson> records_;
};

}  // namespace

bool PrintedElsewhere(const std::string& table, const std::string& field) {
    return std::any_of(std::begin(kPrintedFields), std::end(kPrintedFields),
                       [&](const TPrintedField& p) { return table == p.table && field == p.field; });
}

bool ParseJsonText(const std::string& text, TJson& out, std::string& error) {
    if (NestsDeeperThan(text, kMaxJsonDepth)) {
        error = "JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels (a dump nests at most 4)";
        return false;
    }
    error.clear();
    out = TJson::parse(text, nullptr, false);
    return !out.is_discarded();
}

bool ParseAssignment(const std::string& text, TAssignment& out, std::string& error) {
    const auto eq = text.find('=');
    const auto [table, path] = SplitFirst(eq == std::string::npos ? text : text.substr(0, eq));
    if (eq == std::string::npos || table.empty() || path.empty() || path.back() == '.') {
        error = "\"" + text + "\": an assignment is TABLE.NUMBER.FIELD=VALUE or TABLE.FIELD=VALUE";
        return false;
    }
    out = TAssignment{text, table, path, text.substr(eq + 1), {}};
    return true;
}

bool PatchAssignments(const TJson& patch, std::vector<TAssignment>& out, std::string& error) {
    if (!patch.is_object()) {
        error = "a patch is a JSON object in the shape of dump's output";
        return false;
    }
    for (auto t = patch.begin(); t != patch.end(); ++t) {
        auto add = [&](const std::string& prefix, const TJson& record) {
            std::vector<std::pair<std::string, TJson>> fields;
            Flatten(record, "", fields);
            for (auto& [name, value] : fields) {
                const std::string path = prefix.empty() ? name : prefix + "." + name;
                out.push_back({t.key() + "." + path + " (patch)", t.key(), path, std::nullopt, std::move(value)});
            }
        };
        if (t->is_object()) {
            add({}, *t);
        } else if (t->is_array()) {
            for (const TJson& record : *t) {
                const std::string key = record.is_object() ? KeyOf(record) : std::string();
                if (key.empty()) {
                    error = "patch: every record of \"" + t.key() + "\" needs the Number (or Entry) dump prints";
                    return false;
                }
                add(key, record);
            }
        } else {
            error = "patch: \"" + t.key() + "\" is neither a record nor a list of records";
            return false;
        }
    }
    return true;
}

bool PatchFromText(const std::string& text, std::vector<TAssignment>& out, std::string& error) {
    TJson patch;
    if (!ParseJsonText(text, patch, error)) {
        if (error.empty()) error = "the patch is not JSON";
        return false;
    }
    return PatchAssignments(patch, out, error);
}

TSetOutcome ApplyAssignments(TMainClass& e, TDataStream& d, const TRWFileStatus& status, const TSelection& held,
                             const std::vector<TAssignment>& assignments) {
    TSetOutcome result;
    // The message names the assignments refused, then the reason.
    auto fail = [&](TSetOutcome::Code code, std::vector<std::string> sources, std::string reason) {
        result.code = code;
        for (const std::string& x : sources) result.message += (result.message.empty() ? "" : ", ") + x;
        result.message += (result.message.empty() ? "" : ": ") + reason;
        result.sources = std::move(sources);
        result.reason = std::move(reason);
        return result;
    };
    const TEditContext c = EditContextOf(e);
    THeldView view(e, d, status, held);

    // Changed values by table, record (in order of first mention) and field.
    std::map<int, std::vector<std::pair<int, TStaged>>> staged;
    std::vector<TMirrored> mirrored;

    for (const TAssignment& a : assignments) {
        const bool identity = a.table == "identity";
        const TCliTable* table = identity ? nullptr : TableNamed(a.table);
        if (!identity && !table) return fail(TSetOutcome::NotEditable, {a.source}, "no table \"" + a.table + "\"");
        // The record the assignment names, and the field inside it.
        std::string key, field;
        std::tie(key, field) = SplitFirst(a.path);
        const THeldView::TFound found = view.Find(a.table, key);
        if (!found.held) return fail(TSetOutcome::NotEditable, {a.source}, "the file holds no table " + a.table);
        if (!found.list) {
            key.clear();
            field = a.path;
        } else if (!found.value || field.empty()) {
            return fail(TSetOutcome::NotEditable, {a.source}, a.table + " has no record " + key);
        }
        const TJson* record = found.value;

        const TTableFields* fields = table ? FieldsOf(table->index) : nullptr;
        int index = fields ? fields->FieldIndex(field) : -1;
        // One text of a list of texts, "KeyText.5", from 1, as a spreadsheet's column holds it.
        const TListElement element = fields && index < 0 ? ElementOf(*fields, field) : TListElement{};
        if (element.field >= 0) {
            index = element.field;
            field = fields->Fields()[static_cast<std::size_t>(index)].Name;
        }
        // A declared field left out of the dump (an empty name) counts as empty.
        const TJson* current = Navigate(*record, field);
        if (index < 0 && (!current || current->is_object()))
            return fail(TSetOutcome::NotEditable, {a.source}, a.table + " has no field " + field);

        const bool text = element.field >= 0 ||
                          (index >= 0 ? fields->Fields()[static_cast<std::size_t>(index)].Type == TFieldType::Text
                                      : current->is_string());
        TJson value;
        std::string error;
        if (!Interpret(a, text, value, error)) return fail(TSetOutcome::NotEditable, {}, error);
        if (std::string given; HoldsNumberBeyondSixtyFourBits(value, given)) {
            // A number written on its own is given back exactly as written.
            if (a.raw && value.is_number()) {
                const auto first = a.raw->find_first_not_of(" \t\n"), last = a.raw->find_last_not_of(" \t\n");
                given = a.raw->substr(first, last + 1 - first);
            }
            return fail(TSetOutcome::Refused, {a.source}, field + ": " + given + " is out of range");
        }
        if (element.field >= 0) {
            // The whole list with one text replaced: the list as staged so far, else as held.
            std::vector<std::string> list;
            if (current && current->is_array())
                for (const TJson& x : *current) list.push_back(x.is_string() ? x.get<std::string>() : std::string());
            const int number = found.list ? std::atoi(key.c_str()) : 0;
            for (const auto& [n, s] : staged[table->index])
                if (n == number)
                    for (const auto& [f, v] : s.changes)
                        if (f == index) list = std::get<std::vector<std::string>>(v);
            if (!value.is_string()) return fail(TSetOutcome::NotEditable, {a.source}, field + " holds texts");
            if (element.at >= list.size())
                return fail(TSetOutcome::Refused, {a.source}, field + " holds " + std::to_string(list.size()) + " texts");
            list[element.at] = value.get<std::string>();
            value = list;
        }
        // What the file holds needs no rule, unless an earlier assignment changed the record:
        // then the record as staged so far decides.
        const bool unchanged = value == (current ? *current : TJson(std::string()));

        if (index < 0) {
            if (unchanged) continue;
            return fail(TSetOutcome::NotEditable, {a.source}, a.table + "." + field + " is not editable");
        }
        const auto printed = std::find_if(std::begin(kPrintedFields), std::end(kPrintedFields),
                                          [&](const TPrintedField& p) { return a.table == p.table && field == p.field; });
        if (printed != std::end(kPrintedFields)) {
            if (!unchanged) mirrored.push_back({a.source, key, printed, value});
            continue;
        }
        const TFieldInfo& info = fields->Fields()[static_cast<std::size_t>(index)];
        int number = 0;  // the one record of a table that is no list
        try {
            if (found.list) number = std::stoi(key);
        } catch (const std::exception&) {
            return fail(TSetOutcome::NotEditable, {a.source}, a.table + " has no record " + key);
        }
        auto& records = staged[table->index];
        auto it = std::find_if(records.begin(), records.end(), [&](const auto& r) { return r.first == number; });
        if (unchanged && (it == records.end() || !info.Editable)) continue;
        if (!info.Editable || !fields->Reachable(c, d, number))
            return fail(TSetOutcome::NotEditable, {a.source}, a.table + " " + key + " " + field +
                                                      " is not editable" + (info.Editable ? " (no window reaches this record)" : ""));
        TFieldValue typed;
        if (!ToFieldValue(value, info.Type, typed))
            return fail(TSetOutcome::NotEditable, {a.source}, field + " takes " + TypeText(info.Type));

        if (it == records.end()) it = records.insert(records.end(), {number, TStaged{}});
        it->second.sources.push_back(a.source);
        it->second.changes.emplace_back(index, std::move(typed));
    }

    for (const TMirrored& m : mirrored) {
        const TCliTable* owner = TableNamed(m.printed->owner);
        const TTableFields& fields = *FieldsOf(owner->index);
        const int field = fields.FieldIndex(m.printed->field);
        TFieldValue typed;
        bool agrees = false;
        if (ToFieldValue(m.value, fields.Fields()[static_cast<std::size_t>(field)].Type, typed)) {
            for (const auto& [number, s] : staged[owner->index])
                if (std::to_string(number) == m.key)
                    for (const auto& [f, v] : s.changes) agrees = agrees || (f == field && v == typed);
        }
        if (!agrees)
            return fail(TSetOutcome::NotEditable, {m.source}, std::string(m.printed->table) + "." + m.printed->field +
                                                      " is set as " + m.printed->owner + "." + m.key + "." +
                                                      m.printed->field);
    }

    // Each record as its window confirms it: all its changes at once; then the rules over
    // the whole table.
    for (auto& [table, records] : staged) {
        const TTableFields& fields = *FieldsOf(static_cast<TTableIndex>(table));
        std::vector<std::string> all;
        for (auto& [number, s] : records) {
            const std::vector<std::string>& sources = s.sources;
            const std::size_t named = result.names.size();
            if (TCheck refused = fields.Apply(e, d, number, s.changes, result.names))
                return fail(TSetOutcome::Refused, sources, refused->Message);
            // A name goes to the names files only when they can hold it, as in the windows.
            for (std::size_t k = named; k < result.names.size(); ++k)
                if (TCheck refused = CheckName(result.names[k].Name))
                    return fail(TSetOutcome::Refused, sources, refused->Message);
            all.insert(all.end(), sources.begin(), sources.end());
        }
        if (records.empty()) continue;
        if (TCheck refused = fields.Finish(e, d)) return fail(TSetOutcome::Refused, all, refused->Message);
    }

    // A name that two tables print (a port under lines and trunks) has one owner.
    for (std::size_t i = 0; i < result.names.size(); ++i)
        for (std::size_t j = i + 1; j < result.names.size(); ++j) {
            const TNameChange &x = result.names[i], &y = result.names[j];
            if (x.File.Kind == y.File.Kind && x.File.Book == y.File.Book && x.Index == y.Index && x.Name != y.Name)
                return fail(TSetOutcome::Refused, {}, "two different names for one port: \"" + x.Name + "\" and \"" +
                                                      y.Name + "\"");
        }
    return result;
}

TEveryRefusal ApplyNamingEveryRefusal(const std::function<TModelRef()>& fresh, const std::vector<TAssignment>& assignments) {
    constexpr std::size_t kMaxErrors = 100;
    TEveryRefusal out;
    // A source "FILE:ROW:COLUMN" belongs to the row "FILE:ROW".
    auto rowOf = [](const std::string& source) {
        const auto colon = source.rfind(':');
        return colon == std::string::npos ? source : source.substr(0, colon);
    };
    std::map<std::string, std::string> fieldOf;  // source -> field, to name the cell a record's refusal is about
    for (const TAssignment& a : assignments) {
        const auto dot = a.path.find('.');
        fieldOf[a.source] = dot == std::string::npos ? a.path : a.path.substr(dot + 1);
    }
    std::set<std::string> dropped;
    while (out.errors.size() < kMaxErrors) {
        const TModelRef m = fresh();
        std::vector<TAssignment> tried;
        for (const TAssignment& a : assignments)
            if (!dropped.count(rowOf(a.source))) tried.push_back(a);
        TSetOutcome r = ApplyAssignments(*m.engine, *m.data, *m.status, m.held, tried);
        if (r.code == TSetOutcome::Accepted) {
            if (out.errors.empty()) out.names = std::move(r.names);
            return out;
        }
        if (out.code != TSetOutcome::NotEditable) out.code = r.code;
        if (r.sources.size() <= 1) {
            out.errors.push_back(r.message);
        } else {
            // A record's rule refused several cells together: the cell its reason names, else
            // the first one refused on its own, else the first.
            auto blamed = std::find_if(r.sources.begin(), r.sources.end(), [&](const std::string& s) {
                const std::string& f = fieldOf[s];
                return !f.empty() && r.reason.find(f.substr(0, f.find('.'))) != std::string::npos;
            });
            for (auto s = r.sources.begin(); blamed == r.sources.end() && s != r.sources.end() && s - r.sources.begin() < 20; ++s) {
                const auto a = std::find_if(assignments.begin(), assignments.end(),
                                            [&](const TAssignment& x) { return x.source == *s; });
                const TModelRef alone = fresh();
                if (a != assignments.end() &&
                    ApplyAssignments(*alone.engine, *alone.data, *alone.status, alone.held, {*a}).code != TSetOutcome::Accepted)
                    blamed = s;
            }
            out.errors.push_back((blamed == r.sources.end() ? r.sources.front() : *blamed) + ": " + r.reason);
        }
        if (r.sources.empty()) return out;
        for (const std::string& s : r.sources) dropped.insert(rowOf(s));
    }
    out.errors.push_back("… more than " + std::to_string(kMaxErrors) + " refusals; the first shown");
    return out;
}

TEveryRefusal TryOnCopies(const TMainClass& e, const TDataStream& d, const TSelection& held,
                          const std::vector<TAssignment>& assignments, std::unique_ptr<TScratchEngine>& last) {
    std::array<TTableImage, kTableCount> images;
    std::array<const TTableImage*, kTableCount> tables{};
    for (int t = 0; t < kTableCount; ++t) {
        if (!held[static_cast<std::size_t>(t)]) continue;
        images[static_cast<std::size_t>(t)] = TakeTable(e, t, 0);
        tables[static_cast<std::size_t>(t)] = &images[static_cast<std::size_t>(t)];
    }
    const TRWFileStatus status{};
    return ApplyNamingEveryRefusal(
        [&] {
            last = std::make_unique<TScratchEngine>(e);
            last->Decode(e, tables, d);
            last->Data().NamesList = std::make_shared<TNamesList>(d.NamesList->InMemory());
            return TModelRef{&last->Engine(), &last->Data(), &status, held};
        },
        assignments);
}

}  // namespace stanset::cli
