// Each table's fields declared once: the name a script and a dump use, the shape of the
// value, whether an editor changes it, and how a new value goes through the editor's
// rules. The command-line tool's dump, diff and set all read these declarations.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/editing.h"
#include "engine/main_class.h"
#include "files/names_list.h"

namespace stanset {

enum class TFieldType { Number, Text, NumberList, Decimal, TextList };
using TFieldValue =
    std::variant<std::int64_t, std::string, std::vector<std::int64_t>, double, std::vector<std::string>>;

// What a field's value names, for the search of where a number is used. Every field but a
// decimal one declares it, "nothing" included, so that a new field cannot be forgotten.
enum class TRefKind : std::uint8_t {
    Undeclared,
    None,
    Line,   // a subscriber line or a system phone
    Trunk,
    Group,
    Port,   // a port by its number: the line or the trunk of that number
    Parsed, // a text that its parser reads (a key "SL202", "710", "205")
};

// How a number held is turned into the number of what it names.
enum class TRefForm : std::uint8_t {
    Number,      // the directory number itself
    GroupIndex,  // 0-19 for groups 10-29; anything else is no group
    StaIndex,    // a system phone's index + 1, as its key table is numbered
};

struct TRefTarget {
    TRefKind Kind;
    int Number;
    friend bool operator==(const TRefTarget&, const TRefTarget&) = default;
};

// A text's targets; empty when it names no line, trunk or group.
using TRefParser = std::vector<TRefTarget> (*)(const TEditContext&, const TDataStream&, const std::string&);

struct TFieldRef {
    TRefKind Kind = TRefKind::Undeclared;
    TRefForm Form = TRefForm::Number;
    // The record's own number: the place found is the record itself.
    bool Key = false;
    // Entries of a list at or past the value of this field do not count.
    std::string CountField{};
    // Counts only in a record whose field of this name holds WhenValue (a redirect's target
    // where the line can be redirected).
    std::string WhenField{};
    std::int64_t WhenValue = 0;
    TRefParser Parse = nullptr;  // for Parsed
};

// The declarations' words for references.
namespace refs {
inline TFieldRef Nothing() { return {TRefKind::None}; }
inline TFieldRef To(TRefKind kind, TRefForm form = TRefForm::Number) { return {kind, form}; }
inline TFieldRef Own(TRefKind kind, TRefForm form = TRefForm::Number) { return {kind, form, true}; }
inline TFieldRef Counted(TRefKind kind, std::string countField) {
    return {kind, TRefForm::Number, false, std::move(countField)};
}
inline TFieldRef When(TRefKind kind, std::string field, std::int64_t value) {
    return {kind, TRefForm::Number, false, {}, std::move(field), value};
}
inline TFieldRef Parsed(TRefParser parser, std::string countField = {}) {
    return {TRefKind::Parsed, TRefForm::Number, false, std::move(countField), {}, 0, parser};
}
}  // namespace refs

struct TFieldInfo {
    std::string Name;  // "Priority"; a field of a group of fields is "Trigger.DTMF_ON"
    TFieldType Type;
    bool Editable;     // some window changes it
    bool OmitEmpty;    // an empty text is left out of a dump (names)
    TFieldRef Ref{};   // what its value names
};

// A name that goes to the names list once every value of a command is accepted.
struct TNameChange {
    TNameFile File;
    int Index;
    std::string Name;
};

using TFieldChanges = std::vector<std::pair<int, TFieldValue>>;  // field index, new value

class TTableFields {
public:
    virtual ~TTableFields() = default;
    virtual TTableIndex Table() const = 0;
    virtual const std::vector<TFieldInfo>& Fields() const = 0;
    // A table of one record (record number 0): dumped as that record, not as a list.
    virtual bool OneRecord() const { return false; }
    // The records in dump order, by the number a dump prints.
    virtual std::vector<int> Numbers(const TEditContext& c, const TDataStream& d) const = 0;
    // One value per field; empty for a field left out of this record.
    virtual std::vector<std::optional<TFieldValue>> Values(const TEditContext& c, const TDataStream& d,
                                                           int number) const = 0;
    // False for a record no window reaches (a line number whose port is a trunk, say).
    virtual bool Reachable(const TEditContext& c, const TDataStream& d, int number) const = 0;
    // The changes to one record, checked together and stored as the record's window stores
    // them (encoding included); names are handed back instead of stored.
    virtual TCheck Apply(TMainClass& e, TDataStream& d, int number, const TFieldChanges& changes,
                         std::vector<TNameChange>& names) const = 0;
    // A rule over the whole table (no two records alike), once every changed record of a
    // command is stored; it also encodes what only the whole table encodes.
    virtual TCheck Finish(TMainClass&, TDataStream&) const { return {}; }

    // The index of a field by name, -1 when there is none.
    int FieldIndex(const std::string& name) const;
};

// The declarations of a table, or null for a table whose fields are not declared yet.
const TTableFields* FieldsOf(TTableIndex table);

}  // namespace stanset
