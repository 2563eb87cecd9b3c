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

struct TFieldInfo {
    std::string Name;  // "Priority"; a field of a group of fields is "Trigger.DTMF_ON"
    TFieldType Type;
    bool Editable;     // some window changes it
    bool OmitEmpty;    // an empty text is left out of a dump (names)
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
