// The tables as spreadsheet files and back: one CSV file a table, its columns the fields
// the table declares (named as set names them), imported through set's own rules.
#pragma once

#include <string>
#include <vector>

#include "cli/config_json.h"
#include "cli/set_command.h"

namespace stanset::cli {

// Whether a table has a CSV file: every table with declared fields (not the flash).
bool CsvTable(TTableIndex table);

// The table's file: a byte-order mark, ";" between cells, a decimal comma, CRLF.
std::string ExportCsv(const TMainClass& e, const TDataStream& d, TTableIndex table);

// The columns that a spreadsheet must be told to read as text, or it drops their leading
// zeros: "commonbook: Entry, Number".
std::vector<std::string> TextColumns(const TMainClass& e, const TDataStream& d, const TSelection& tables);

struct TCsvInput {
    std::string name;   // as messages name the file; its stem may name the table
    std::string bytes;
    int table = -1;  // a TTableIndex when the caller knows the table (a book's window)
};

struct TCsvCells {
    // "FILE:ROW:COLUMN: message", ROW the file's line (the header is 1), COLUMN from 1.
    std::vector<std::string> errors;
    // One per cell that differs from the model, sources "FILE:ROW:COLUMN", each row's cells
    // in the order the table declares its fields.
    std::vector<TAssignment> assignments;
    TSelection tables{};  // the tables the files hold
};

// The files read against the model: which table each holds, which cells change, and every
// cell that cannot be taken as it stands.
TCsvCells CsvAssignments(const TMainClass& e, const TDataStream& d, const TSelection& held,
                         const std::vector<TCsvInput>& files);

// An import into the model a window shows, in two steps: what it would change, worked out
// on a copy, then the same changes into the model itself.
struct TCsvPreview {
    std::vector<std::string> errors;   // nothing may be applied while there are any
    std::vector<std::string> changes;  // "commonbook 070 Number: 84951234567 -> 84951234568", names included
    std::vector<TAssignment> assignments;
    TSelection tables{};
};
// held: the tables the model holds (a table not read refuses its file).
TCsvPreview PreviewCsv(const TMainClass& e, const TDataStream& d, const TSelection& held,
                       const std::vector<TCsvInput>& files);
// The preview's assignments into the model, names into its names list; the refusal (none
// when the model is as the preview found it) leaves the model as it may be, so a caller
// applies only what PreviewCsv accepted on the same model.
std::vector<std::string> ApplyPreview(TMainClass& e, TDataStream& d, const TSelection& held, const TCsvPreview& preview);

}  // namespace stanset::cli
