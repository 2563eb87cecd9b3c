// The tables as spreadsheet files and back: one CSV file a table, its columns the fields
// the table declares (named as set names them), imported through set's own rules.
#pragma once

#include <functional>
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

// A model as it was before an import, made anew for each attempt.
struct TModelRef {
    TMainClass* engine = nullptr;
    TDataStream* data = nullptr;
    const TRWFileStatus* status = nullptr;
    TSelection held{};
};

struct TCsvApplied {
    TSetOutcome::Code code = TSetOutcome::Accepted;
    std::vector<std::string> errors;  // every refusal, the cell first
    std::vector<TNameChange> names;   // once accepted
};

// The assignments through set's rules; a refused row is left out and the rest tried again
// on a fresh model, so that every refusal is named, not only the first. Accepted, the last
// model fresh gave holds the result.
TCsvApplied ApplyCsv(const std::function<TModelRef()>& fresh, const std::vector<TAssignment>& assignments);

}  // namespace stanset::cli
