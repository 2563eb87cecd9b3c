// stanset-cli where: every place a line, trunk or group is used, one per line in diff's
// words ("groups 12 CallString"), or as JSON.
#pragma once

#include <ostream>
#include <string>

#include "cli/config_json.h"

namespace stanset::cli {

constexpr int kWhereFound = 0;
constexpr int kWhereNotFound = 1;

// KIND is "line", "trunk" or "group"; the places go to out, a word on a number that is no
// such thing of the exchange to err. The tables searched are those held.
int RunWhere(const TMainClass& engine, const TDataStream& data, const TSelection& held, const std::string& kind,
             int number, bool json, std::ostream& out, std::ostream& err);

}  // namespace stanset::cli
