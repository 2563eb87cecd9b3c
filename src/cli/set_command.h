// stanset-cli set: assignments and JSON patches applied through the editors' own rules.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/config_json.h"

namespace stanset {

struct TRWFileStatus;
class TScratchEngine;

namespace cli {

struct TAssignment {
    std::string source;  // as the person wrote it, for messages
    std::string table;
    std::string path;    // "205.DirectCall", "10.KeyText.5", or "FIELD" for a table of one record
    std::optional<std::string> raw;  // a command-line VALUE, read by the field's type
    TJson json;                      // a value from a patch
};

// The deepest a patch or a value may nest arrays and objects; a dump nests at most 4.
constexpr int kMaxJsonDepth = 8;

// A JSON text parsed. False when it is no JSON (error empty) or, without parsing it, when
// it nests deeper than kMaxJsonDepth (error says so).
bool ParseJsonText(const std::string& text, TJson& out, std::string& error);

// "TABLE.NUMBER.FIELD=VALUE" or "TABLE.FIELD=VALUE"; false with a reason otherwise.
bool ParseAssignment(const std::string& text, TAssignment& out, std::string& error);
// Any subset of a dump, in the dump's shape, as assignments in its order.
bool PatchAssignments(const TJson& patch, std::vector<TAssignment>& out, std::string& error);
// The text of a --json file as assignments: ParseJsonText, then PatchAssignments.
bool PatchFromText(const std::string& text, std::vector<TAssignment>& out, std::string& error);

// A field a table prints that another table owns (a line's ProgramNumber): set only
// through its owner.
bool PrintedElsewhere(const std::string& table, const std::string& field);

struct TSetOutcome {
    enum Code { Accepted = 0, Refused = 1, NotEditable = 2 };
    Code code = Accepted;
    std::string message;               // the sources refused, then the reason
    std::vector<std::string> sources;  // the assignments refused, as their source names them
    std::string reason;
    std::vector<TNameChange> names;  // to be stored once everything is accepted
};

// Checks every assignment against the loaded configuration and applies the changed values
// through the tables' declared fields. On a refusal the model may hold part of the changes:
// the caller writes nothing then.
TSetOutcome ApplyAssignments(TMainClass& e, TDataStream& d, const TRWFileStatus& status, const TSelection& held,
                             const std::vector<TAssignment>& assignments);

// A model as it was before an edit, made anew for each attempt.
struct TModelRef {
    TMainClass* engine = nullptr;
    TDataStream* data = nullptr;
    const TRWFileStatus* status = nullptr;
    TSelection held{};
};

struct TEveryRefusal {
    TSetOutcome::Code code = TSetOutcome::Accepted;
    std::vector<std::string> errors;  // every refusal, the source first
    std::vector<TNameChange> names;   // once accepted
};

// The assignments through ApplyAssignments, all or nothing, with every refusal named, not
// only the first: a refused row (the sources up to their last ':', "lines.csv:5") is left
// out and the rest tried again on a fresh model. Accepted, the last model fresh gave holds
// the result.
TEveryRefusal ApplyNamingEveryRefusal(const std::function<TModelRef()>& fresh, const std::vector<TAssignment>& assignments);

// ApplyNamingEveryRefusal on copies of the held tables of a model a window shows, their names
// in memory only: the model stays as it is. `last` keeps the last copy tried.
TEveryRefusal TryOnCopies(const TMainClass& e, const TDataStream& d, const TSelection& held,
                          const std::vector<TAssignment>& assignments, std::unique_ptr<TScratchEngine>& last);

}  // namespace cli
}  // namespace stanset
