/*
 * Derives from the exchange's model and firmware version which tables are read and written, and
 * formats the billing buffer's fill as the main window shows it.
 */
#include "link/status.h"

#include <cmath>
#include <cstdio>

#include "link/codecs.h"

namespace stanset {

TTableVerRWFlags MakeTableVerRWFlags(const std::string& model, const std::string& version) {
    // Each version flag is set when CompareVersions gives a nonzero result against the named
    // version; fields not assigned here keep the defaults of TTableVerRWFlags.
    auto from = [&version](const char* v) { return CompareVersions(version, v) != 0; };
    TTableVerRWFlags f;
    f.LinesFrom24_3 = from("24,3");
    f.From24_4 = from("24,4");
    f.AutoDialFrom24_3 = from("24,3");
    // Quick conferences are offered only when the model text has no "RD" in it.
    f.HasQuickConf = model.find("RD") == std::string::npos;
    f.GroupsFrom24_3 = from("24,3");
    f.HasBWBooks = from("24,4");
    f.HasTimeDefaults = from("23,8");
    f.HasSTAKeys = from("23,8");
    return f;
}

std::string BillingFillText(std::uint16_t used, std::uint16_t total, bool& ok) {
    ok = total != 0;
    const float free = ok ? 100.0f - static_cast<float>(used) / static_cast<float>(total) * 100.0f : 0.0f;
    // Three significant digits, two decimals, with the decimal comma of a Russian desktop.
    double shown = free;
    // Zero is skipped because log10(0) has no finite value; e.g. free 87.53 gives floor(log10) 1,
    // scale 10, and 875.3 rounds to 87.5, printed as "87,50".
    if (shown != 0.0) {
        const double scale = std::pow(10.0, 3 - static_cast<int>(std::floor(std::log10(std::fabs(shown)))) - 1);
        shown = std::round(shown * scale) / scale;
    }
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2f", shown);
    for (char* p = buf; *p; ++p)
        if (*p == '.') *p = ',';
    return std::to_string(used) + " из " + std::to_string(total) + ". Свободно " + buf + "%";
}

}  // namespace stanset
