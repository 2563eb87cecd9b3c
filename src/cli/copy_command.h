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
// "201-229, 240" in the order given, each number once; false with the reason.
bool ParseNumberRanges(const std::string& text, std::vector<int>& numbers, std::string& error);

// The fields a copy of lines (the parts) or of trunks (every setting but the blocking
// partner) takes, in the order the table declares them.
std::vector<std::string> CopiedFields(bool trunks, unsigned parts);

// Every target (but the source itself) given the source's values, sources "lines 207:
// Priority". False with the reason when the source or a target is no record a window
// reaches.
bool CopyAssignments(const TMainClass& e, const TDataStream& d, bool trunks, int from, const std::vector<int>& to,
                     unsigned parts, std::vector<TAssignment>& out, std::string& error);

}  // namespace stanset::cli
