// The rules of editing the time settings: the values the "+" and "-" steps reach, which
// rows count as changed, how a value is shown and typed, and what a confirm stores.
#pragma once

#include <string>

#include "engine/editing.h"
#include "tables/features/time_settings.h"

namespace stanset {

// The largest value the block holds: 65535 eighths of a second.
constexpr double kLargestTimeValue = 65535 / 8.0;

// Whether the editor offers parameter k: T34 with quick conferences on a "KVT", T35 from
// firmware 24,4.
bool TimeParameterOffered(const TEditContext& c, int k);

// Parameter k's default in seconds.
double TimeDefault(const TTimeSettings& t, int k);
// The row is drawn red and bold: its value is not its default.
bool TimeValueChanged(const TTimeSettings& t, int k);

// The values a parameter takes are its grid: one to ten steps, k x Step, within what the
// block holds.

// The nearest grid point above (direction +1) or below (-1) the value, on the grid or off
// it; false, leaving `value` as it was, when there is none that way.
bool StepTimeValue(const TTimeSettings& t, int k, int direction, float& value);

// A value as the grid shows it: fixed, two decimals, at most four significant digits,
// with a decimal comma ("100,10" for 100.125 s).
std::string TimeValueText(double seconds);
// A typed value: a decimal comma or point; false for anything else.
bool ParseTimeValue(const std::string& text, double& out);

// A value given for parameter k as a whole (a script, a typed cell), checked against the
// record the model holds: the parameter must be offered and the value on its grid, or the
// value the parameter holds there.
TCheck CheckTimeValue(const TEditContext& c, const TTimeSettings& t, int k, double value);

// The values as the window confirms them, encoded. The values are the numbers the window
// holds, not the texts it shows, so that an untouched value goes back as it came.
void StoreTimeSettings(TMainClass& e, TDataStream& d, const TTimeSettings& edited);

}  // namespace stanset
