// One line's (or trunk's) settings onto many: the assignments set would take, target by
// target, so that each target goes through the line panel's (or trunk grid's) rules.
#pragma once

#include <string>
#include <vector>

#include "cli/set_command.h"

namespace stanset::cli {

// What a line's copy takes; never its number, name, direct call or program number.
enum TCopyPart : unsigned {
    kCopyTriggers = 1,      // the triggers with their own flags, but the intercoms'
    kCopyClosedTrunks = 2,  // SLOff with SLOffOwn
    kCopyPriority = 4,
    kCopyGGS = 8,
    kCopyIntercoms = 16,    // Df01-Df04 with their own flags
    kCopyAll = 31,
};

// "triggers,closed-trunks,priority,ggs,intercoms"; false with the reason.
bool ParseCopyParts(const std::string& text, unsigned& parts, std::string& error);
// "201-229, 240" in the order given, each number once; false with the reason, and in
// badItem the item that is no number or range (empty when the text names none).
bool ParseNumberRanges(const std::string& text, std::vector<int>& numbers, std::string& error,
                       std::string* badItem = nullptr);

// The fields a copy of lines (the parts) or of trunks (every setting but the blocking
// partner) takes, in the order the table declares them.
std::vector<std::string> CopiedFields(bool trunks, unsigned parts);

// Every target (but the source itself) given the source's values, sources "lines 207:
// Priority". False with the reason when the source or a target is no record a window
// reaches.
bool CopyAssignments(const TMainClass& e, const TDataStream& d, bool trunks, int from, const std::vector<int>& to,
                     unsigned parts, std::vector<TAssignment>& out, std::string& error);

struct TCopyOutcome {
    std::string error;                  // the request names no record (CopyAssignments' reason)
    std::vector<std::string> refusals;  // every target refused, "lines 207: Priority: …"
    bool Stored() const { return error.empty() && refusals.empty(); }
};

// The copy into the model, all or nothing: tried on copies first, so that every refused
// target is named and, with any refusal, the model stays as it was. `held`: the tables the
// model holds.
TCopyOutcome CopyIntoModel(TMainClass& e, TDataStream& d, const TSelection& held, bool trunks, int from,
                           const std::vector<int>& to, unsigned parts);

}  // namespace stanset::cli
