/*
 * Supports editing the system settings. kFlagInfo pairs each flag field with a name and a caption.
 * LatestModeTime, ParseModeTime and ModeTimeText bound, read and print mode times as HH:MM or
 * HH:MM:SS. StoreAllSys accepts an edited TAllSys only if each changed time fits a 16-bit count of
 * the current time unit, then encodes it through EncodeSystemSettings. Afterwards it puts back the
 * raw bytes of any time left unchanged, so that time keeps exactly the count the block held rather
 * than one re-derived from the decoded time.
 */
#include "tables/features/all_sys_edit.h"

#include <algorithm>
#include <cstdio>

#include "engine/data_stream.h"
#include "engine/main_class.h"

namespace stanset {

// clang-format off
const std::array<allsys::TFlagInfo, 8> allsys::kFlagInfo{{
    {&TAllSys::UniformTrunkLoad,       "UniformTrunkLoad",       "Равномерная загрузка СЛ"},
    {&TAllSys::IncomingBilling,        "IncomingBilling",        "Глобальное разрешение тарификации входящих соединений"},
    {&TAllSys::ToneDialling,           "ToneDialling",           "Глобальное разрешение тонального набора"},
    {&TAllSys::NoLocalOutgoingBilling, "NoLocalOutgoingBilling", "Глобальный запрет тарификации немеждугородних исходящих соединений"},
    {&TAllSys::NoPhoneProgramming,     "NoPhoneProgramming",     "Запрет программирования с ТА основным способом (с версии 20.1)"},
    {&TAllSys::AutoEraseBilling,       "AutoEraseBilling",       "Разрешение автоматического стирания старых записей тарификации (с версии 23.1)"},
    {&TAllSys::DisaTrunkSignal,        "DisaTrunkSignal",        "Глобальное разрешение подачи сигнала в СЛ при включении DISA (с 23.5)"},
    {&TAllSys::ZeroTrunkPrefix,        "ZeroTrunkPrefix",        "Цифра МГ - 0,  международная связь - 00 (иначе 8, 10)"},
}};
// clang-format on

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int64_t kMaxCount = 0xFFFF;

struct TModeTime {
    TTimeOfDay TAllSys::*Field;
    const char* Name;
    int Offset;  // of its count in the block
};
constexpr TModeTime kModeTimes[] = {{&TAllSys::DayModeStart, "DayModeStart", 1},
                                    {&TAllSys::NightModeStart, "NightModeStart", 3}};

std::int64_t SecondsOf(const TTimeOfDay& t) { return TimeToSeconds(t.hour, t.minute, t.second); }

}  // namespace

// A unit of 0 is treated as 1 here. With unit 6, 65536*6 exceeds a day, so the limit is 86399 s
// (23:59:59). With unit 1 it is 65535 s (18:12:15).
TTimeOfDay LatestModeTime(unsigned timeUnit) {
    const std::int64_t unit = timeUnit ? timeUnit : 1;
    // The last second before the count after the largest one.
    const std::int64_t last = std::min(kSecondsPerDay, (kMaxCount + 1) * unit) - 1;
    return SecondsToTime(static_cast<std::uint64_t>(last));
}

// Only two-digit fields are accepted, and seconds default to 0. For example, "7:30" fails on
// length, and "07:30" gives 07:30:00. On failure, out is left as it was.
bool ParseModeTime(const std::string& text, TTimeOfDay& out) {
    if (text.size() != 5 && text.size() != 8) return false;
    auto two = [&](std::size_t at) {
        const char a = text[at], b = text[at + 1];
        return a >= '0' && a <= '9' && b >= '0' && b <= '9' ? (a - '0') * 10 + (b - '0') : -1;
    };
    if (text[2] != ':' || (text.size() == 8 && text[5] != ':')) return false;
    const int h = two(0), m = two(3), s = text.size() == 8 ? two(6) : 0;
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return false;
    out = {h, m, s};
    return true;
}

std::string ModeTimeText(const TTimeOfDay& t) {
    char text[16];
    // The modulo keeps every field to at most two digits, or a sign and one digit, so the text
    // fits the buffer.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour % 100, t.minute % 100, t.second % 100);
    return text;
}

TCheck StoreAllSys(TMainClass& e, TDataStream& d, const TAllSys& edited) {
    const unsigned unit = ModeTimeUnit(e);
    const TTimeOfDay latest = LatestModeTime(unit);
    for (const TModeTime& t : kModeTimes) {
        const TTimeOfDay& time = edited.*t.Field;
        // An unchanged time is not checked, so a held value beyond the current limit is still
        // accepted.
        if (time == d.AllSys.*t.Field) continue;
        // The refusal happens before anything is modified, so the stream and block stay as they
        // were.
        if (time.hour < 0 || time.minute < 0 || time.second < 0 || SecondsOf(time) > SecondsOf(latest))
            return Refuse(std::string(t.Name) + ": " + ModeTimeText(time) + " does not fit the block (the latest is " +
                          ModeTimeText(latest) + " with a time unit of " + std::to_string(unit) + " s)");
    }
    // The counts of the times left as they were, as the block holds them.
    const int held = std::min<int>(e.AllSys.Counts[0], e.AllSys.Capacity);
    const auto block = e.AllSys.Block(0);
    // Saved before encoding, because EncodeSystemSettings overwrites these bytes. Bytes beyond the
    // held count are saved as 0.
    std::array<std::array<std::uint8_t, 2>, std::size(kModeTimes)> kept{};
    for (std::size_t i = 0; i < std::size(kModeTimes); ++i)
        for (int b = 0; b < 2; ++b) {
            const int at = kModeTimes[i].Offset + b;
            kept[i][static_cast<std::size_t>(b)] = at < held ? block[static_cast<std::size_t>(at)] : 0;
        }
    const TAllSys before = d.AllSys;
    d.AllSys = edited;
    EncodeSystemSettings(e, d);
    for (std::size_t i = 0; i < std::size(kModeTimes); ++i) {
        const TModeTime& t = kModeTimes[i];
        // Only times equal to what the stream held before get their saved bytes back; changed
        // times keep the freshly encoded count.
        if (edited.*t.Field != before.*t.Field) continue;
        for (int b = 0; b < 2; ++b) block[static_cast<std::size_t>(t.Offset + b)] = kept[i][static_cast<std::size_t>(b)];
    }
    return {};
}

}  // namespace stanset
