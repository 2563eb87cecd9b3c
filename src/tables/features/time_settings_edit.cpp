#include "tables/features/time_settings_edit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/data_stream.h"
#include "engine/main_class.h"

namespace stanset {

namespace {

constexpr int kT34 = 24;
constexpr int kT35 = 25;
constexpr int kStepsUp = 10;
constexpr int kSignificant = 4;

std::size_t At(int k) { return static_cast<std::size_t>(k); }

std::string Seconds(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", v);
    std::string out = text;
    for (char& ch : out)
        if (ch == '.') ch = ',';
    return out;
}

// How far a value may lie from a grid point and still count as on it (the values are
// eighths and the steps quarters of a second; only the division may round).
constexpr double kOnGrid = 1e-9;

// The most steps the grid has: ten, and never beyond what the block holds.
int TopStep(double step) { return static_cast<int>(std::min<double>(kStepsUp, std::floor(kLargestTimeValue / step))); }

}  // namespace

bool TimeParameterOffered(const TEditContext& c, int k) {
    if (k < 0 || k >= kTimeParameters) return false;
    if (k == kT34) return c.Flags.HasQuickConf && c.Kvt();
    if (k == kT35) return c.Flags.From24_4;
    return true;
}

double TimeDefault(const TTimeSettings& t, int k) {
    return static_cast<double>(t.DefaultSteps[At(k)]) * static_cast<double>(t.Step[At(k)]);
}

bool TimeValueChanged(const TTimeSettings& t, int k) {
    return static_cast<double>(t.Value[At(k)]) != TimeDefault(t, k);
}

bool StepTimeValue(const TTimeSettings& t, int k, int direction, float& value) {
    if (k < 0 || k >= kTimeParameters) return false;
    const double step = t.Step[At(k)];
    if (!(step > 0)) return false;  // nothing to move by
    // The nearest grid point in that direction, from a value on the grid or off it.
    const double steps = static_cast<double>(value) / step;
    const double top = TopStep(step);
    const double next = direction < 0 ? std::min(std::ceil(steps - kOnGrid) - 1, top)
                                      : std::max(std::floor(steps + kOnGrid) + 1, 1.0);
    if (next < 1 || next > top) return false;
    value = static_cast<float>(next * step);
    return true;
}

std::string TimeValueText(double seconds) {
    if (!std::isfinite(seconds)) return "0,00";
    // Four significant digits, and never more than two decimals; halves round away from 0.
    if (seconds != 0) {
        const int whole = static_cast<int>(std::floor(std::log10(std::fabs(seconds)))) + 1;
        const double scale = std::pow(10.0, std::max(whole - kSignificant, -2));
        seconds = std::round(seconds / scale) * scale;
    }
    char text[48];
    std::snprintf(text, sizeof text, "%.2f", seconds);
    std::string out = text;
    for (char& ch : out)
        if (ch == '.') ch = ',';
    return out;
}

bool ParseTimeValue(const std::string& text, double& out) {
    std::string s = text;
    const auto begin = s.find_first_not_of(' ');
    if (begin == std::string::npos) return false;
    s = s.substr(begin, s.find_last_not_of(' ') + 1 - begin);
    int separators = 0;
    for (char& ch : s) {
        if (ch == ',' || ch == '.') {
            ch = '.';
            ++separators;
        } else if (ch < '0' || ch > '9') {
            return false;
        }
    }
    if (separators > 1 || s == ".") return false;
    out = std::strtod(s.c_str(), nullptr);
    return std::isfinite(out);
}

TCheck CheckTimeValue(const TEditContext& c, const TTimeSettings& t, int k, double value) {
    if (k < 0 || k >= kTimeParameters) return Refuse("no time parameter " + std::to_string(k));
    const std::string label = kTimeParameterTable[At(k)].Label;
    if (!TimeParameterOffered(c, k)) return Refuse("this exchange's editor has no parameter " + label);
    // What the parameter holds stays, wherever it lies.
    if (value == static_cast<double>(t.Value[At(k)])) return {};
    const double step = t.Step[At(k)];
    if (!(step > 0))
        return Refuse(label + ": у параметра нет шага, значение " + Seconds(value) + " с установить нельзя", "Ошибка");
    const double steps = value / step;
    const double whole = std::round(steps);
    if (!std::isfinite(value) || std::fabs(steps - whole) > kOnGrid || whole < 1 || whole > TopStep(step))
        return Refuse(label + ": значение " + Seconds(value) + " с не входит в сетку шагов: допустимы значения, кратные " +
                          Seconds(step) + " с, от " + Seconds(step) + " до " + Seconds(TopStep(step) * step) + " с",
                      "Ошибка");
    return {};
}

void StoreTimeSettings(TMainClass& e, TDataStream& d, const TTimeSettings& edited) {
    d.TimeSettings.Value = edited.Value;
    EncodeTimeSettings(e, d);
}

}  // namespace stanset
