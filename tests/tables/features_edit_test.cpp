// The rules of the system-wide settings and time settings editors, which the windows and
// stanset-cli set share: mode times, the steps of a time value, its text, and confirms
// that keep what the person did not touch.
#include <gtest/gtest.h>

#include <vector>

#include "engine/data_stream.h"
#include "engine/main_class.h"
#include "support/fake_line.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"
#include "tables/features/all_sys_edit.h"
#include "tables/features/time_settings_edit.h"

namespace stanset {
namespace {

using Bytes = std::vector<std::uint8_t>;

// An engine with no exchange behind it, of a chosen model, firmware and time unit.
struct Offline {
    // Only identity fields are set. The time unit is the number of seconds that one count of a
    // mode time stands for, as the system-settings cases show.
    explicit Offline(const char* model = "KVT700-1", const char* version = "24,7", int timeUnit = 6) {
        e.Identity.Model = model;
        e.Identity.Version = version;
        e.Identity.TimeUnit = static_cast<std::uint8_t>(timeUnit);
    }
    // Writes bytes into block 0 and sets its count, so decoding sees exactly these bytes.
    static void Put(TRawImage& raw, const Bytes& bytes) {
        std::copy(bytes.begin(), bytes.end(), raw.Block(0).begin());
        raw.Counts[0] = static_cast<std::uint16_t>(bytes.size());
    }
    // The bytes the image holds, cut to its count.
    static Bytes Held(const TRawImage& raw) { return {raw.Payload(0).begin(), raw.Payload(0).end()}; }

    testing::TempDir dir;
    testing::RecordingUI ui;
    testing::FakeLine line;
    // Built after dir, ui and line, which its initializer uses, because members are constructed in
    // declaration order.
    TMainClass e{ui, {.workDir = dir.Path(), .device = {}, .line = &line}};
    TDataStream d{dir.Path()};
};

// ---- system-wide settings ----------------------------------------------------------------------

TEST(ModeTime, TextsAndTheLatestTimeTheBlockHolds) {
    // Times need two-digit hours under 24 and two-digit minutes, with two-digit seconds optional.
    // Spaces, other separators and trailing text are refused. For an accepted time the typed text
    // is a prefix of its ModeTimeText.
    struct Case {
        const char* text;
        bool ok;
        TTimeOfDay time;
    } cases[] = {
        {"07:30:05", true, {7, 30, 5}}, {"07:30", true, {7, 30, 0}}, {"23:59:59", true, {23, 59, 59}},
        {"00:00:00", true, {0, 0, 0}},  {"24:00:00", false, {}},     {"7:30", false, {}},
        {"07:60", false, {}},           {"07:30:5", false, {}},      {"", false, {}},
        {" 7:30:00", false, {}},        {"07-30-00", false, {}},     {"07:30:05x", false, {}},
    };
    for (const Case& c : cases) {
        TTimeOfDay t{1, 2, 3};
        EXPECT_EQ(ParseModeTime(c.text, t), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(t, c.time) << c.text;
            EXPECT_EQ(ModeTimeText(t).substr(0, std::string(c.text).size()), c.text);
        }
    }
    // The latest time is 65535 counts times the unit, capped at 23:59:59. With unit 1 that is
    // 65535 s, which is 18:12:15; with unit 2 it is 131070 s, past a day.
    EXPECT_EQ(LatestModeTime(6), (TTimeOfDay{23, 59, 59}));
    EXPECT_EQ(LatestModeTime(2), (TTimeOfDay{23, 59, 59}));
    EXPECT_EQ(LatestModeTime(1), (TTimeOfDay{18, 12, 15}));  // 65535 s
}

// The day-mode count is little-endian in bytes 1 and 2, and the night-mode count in bytes 3 and 4.
// 0x4E20 is 20000 counts, or 120000 s at unit 6, shown past midnight as 09:20:00. The edited
// 07:30:05 is 27005 s, or 4500.8 counts, stored truncated as 4500 (0x1194). The untouched night
// count stays 20000, and the bytes past the five are dropped.
TEST(AllSysConfirm, TruncatesTouchedTimesKeepsUntouchedCountsAndWritesFiveBytes) {
    Offline o;
    // Night mode at count 20000 (beyond midnight: shown as 09:20:00), two bytes past the five.
    o.Put(o.e.AllSys, {0x01, 0x58, 0x02, 0x20, 0x4E, 0x77, 0x88});
    DecodeSystemSettings(o.e, o.d);
    ASSERT_EQ(o.d.AllSys.NightModeStart, (TTimeOfDay{9, 20, 0}));

    TAllSys edited = o.d.AllSys;
    edited.ToneDialling = 1;
    edited.DayModeStart = {7, 30, 5};
    ASSERT_FALSE(StoreAllSys(o.e, o.d, edited));
    EXPECT_EQ(Offline::Held(o.e.AllSys), (Bytes{0x05, 0x94, 0x11, 0x20, 0x4E}));  // 4500; 20000 kept
    EXPECT_TRUE(o.e.Changed[kTabAllSys]);
    EXPECT_EQ(o.d.AllSys.DayModeStart, (TTimeOfDay{7, 30, 5}));
}

// With unit 1, 20:00:00 would need 72000 counts, more than 16 bits. The refusal names the latest
// time and changes neither the data, the block nor the changed flag. 18:12:15 is exactly 0xFFFF.
TEST(AllSysConfirm, ATimeTheCountsCannotReachIsRefusedWithNothingChanged) {
    Offline o("KVT700-1", "24,7", 1);
    o.Put(o.e.AllSys, {0x00, 0x10, 0x00, 0x20, 0x00});
    DecodeSystemSettings(o.e, o.d);
    const TAllSys before = o.d.AllSys;

    TAllSys late = before;
    late.NightModeStart = {20, 0, 0};
    const TCheck refused = StoreAllSys(o.e, o.d, late);
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->Message.find("18:12:15"), std::string::npos) << refused->Message;
    EXPECT_EQ(o.d.AllSys.NightModeStart, before.NightModeStart);
    EXPECT_EQ(Offline::Held(o.e.AllSys), (Bytes{0x00, 0x10, 0x00, 0x20, 0x00}));
    EXPECT_FALSE(o.e.Changed[kTabAllSys]);

    late.NightModeStart = {18, 12, 15};
    ASSERT_FALSE(StoreAllSys(o.e, o.d, late));
    EXPECT_EQ(Offline::Held(o.e.AllSys), (Bytes{0x00, 0x10, 0x00, 0xFF, 0xFF}));
}

// ---- time settings ---------------------------------------------------------------------------------

TEST(TimeParameters, OfferedByModelAndFirmware) {
    // Parameters 0 to 23 are always offered. In these cases 24 is offered only to KVT models and
    // 25 only with firmware 24,7. Nothing outside 0 to 25 is offered.
    struct Case {
        const char* model;
        const char* version;
        bool t34, t35;
    } cases[] = {
        {"KVT700-1", "24,7", true, true}, {"KVT250", "23,8", true, false}, {"RD16", "24,7", false, true},
        {"RD32", "23,8", false, false},   {"C", "24,7", false, true},  // quick conferences, but no "KVT"
    };
    for (const Case& k : cases) {
        Offline o(k.model, k.version);
        const TEditContext c = EditContextOf(o.e);
        EXPECT_TRUE(TimeParameterOffered(c, 0) && TimeParameterOffered(c, 23)) << k.model;
        EXPECT_EQ(TimeParameterOffered(c, 24), k.t34) << k.model << " " << k.version;
        EXPECT_EQ(TimeParameterOffered(c, 25), k.t35) << k.model << " " << k.version;
        EXPECT_FALSE(TimeParameterOffered(c, 26) || TimeParameterOffered(c, -1));
    }
}

// The grid is one to ten steps, k x Step, within the block; "+" and "-" move to the nearest
// grid point that way, from a value on the grid or off it.
TEST(TimeValues, StepsMoveAlongTheGridOfOneToTenSteps) {
    // Only parameter 3's step is set. With a step of 1023.75 s the grid ends at 8 steps, 8190 s,
    // and a zero step allows no move at all.
    struct Case {
        float step, value;
        int direction;
        bool taken;
        float after;
    } cases[] = {
        {5, 45, +1, true, 50},   {5, 50, +1, false, 50},  {5, 10, -1, true, 5},      {5, 5, -1, false, 5},
        {5, 22, +1, true, 25},   {5, 22, -1, true, 20},   {5, 22.125f, +1, true, 25}, {5, 24.875f, -1, true, 20},
        {5, 3, +1, true, 5},     {5, 3, -1, false, 3},    {5, 0, +1, true, 5},        {5, 52, +1, false, 52},
        {5, 52, -1, true, 50},   {5, 100, +1, false, 100}, {5, 100, -1, true, 50},
        {0.25f, 0.125f, +1, true, 0.25f}, {0.25f, 0.375f, -1, true, 0.25f},
        {1023.75f, 7166.25f, +1, true, 8190.0f},
        {1023.75f, 8190.75f, +1, false, 8190.75f},  // 9 steps are more than 16 bits of eighths
        {1023.75f, 8190.75f, -1, true, 8190.0f},
        {0, 0, +1, false, 0},
    };
    for (const Case& k : cases) {
        TTimeSettings t;
        t.Step[3] = k.step;
        float value = k.value;
        // A step that is not taken leaves the value as it was, whether on the grid or off it.
        EXPECT_EQ(StepTimeValue(t, 3, k.direction, value), k.taken) << k.step << " " << k.value;
        EXPECT_EQ(value, k.after) << k.step << " " << k.value;
    }
}

// Texts use a decimal comma with two places and, in these cases, at most four significant digits:
// 100.125 gives 100,10 and 15356.25 gives 15360,00. Typed values may use a comma or a point and
// outer spaces. Signs, exponents, units and extra separators are refused.
TEST(TimeValues, TextsWithTheDecimalCommaAndTypedValues) {
    const std::pair<double, const char*> shown[] = {
        {20, "20,00"},        {20.125, "20,13"},    {100.125, "100,10"}, {1000.5, "1001,00"},
        {3000, "3000,00"},    {0.125, "0,13"},      {0, "0,00"},         {8191.875, "8192,00"},
        {15356.25, "15360,00"},
    };
    for (const auto& [seconds, text] : shown) EXPECT_EQ(TimeValueText(seconds), text) << seconds;

    const std::pair<const char*, double> typed[] = {{"20,5", 20.5}, {"20.5", 20.5}, {"20", 20}, {" 7,25 ", 7.25}};
    for (const auto& [text, seconds] : typed) {
        double v = -1;
        EXPECT_TRUE(ParseTimeValue(text, v)) << text;
        EXPECT_EQ(v, seconds) << text;
    }
    for (const char* bad : {"", ",", "2,0,0", "abc", "-5", "1e3", "20 s"}) {
        double v = 0;
        EXPECT_FALSE(ParseTimeValue(bad, v)) << bad;
    }
}

// The default is DefaultSteps times Step, 3 x 10 = 30 s here. Any other value, 0 included, counts
// as changed.
TEST(TimeValues, ChangedMeansNotTheDefaultAsANumber) {
    TTimeSettings t;
    t.Step[0] = 10;
    t.DefaultSteps[0] = 3;
    for (auto [value, changed] : {std::pair{30.0f, false}, {30.125f, true}, {0.0f, true}, {20.0f, true}}) {
        t.Value[0] = value;
        EXPECT_EQ(TimeValueChanged(t, 0), changed) << value;
    }
    // 1000.125 s and its 1000 s default look alike in the grid but differ.
    t.Step[1] = 250;
    t.DefaultSteps[1] = 4;
    t.Value[1] = 1000.125f;
    // Both show as 1000,00, the default being 4 x 250.
    EXPECT_EQ(TimeValueText(t.Value[1]), TimeValueText(TimeDefault(t, 1)));
    EXPECT_TRUE(TimeValueChanged(t, 1));
}

// Each value is checked against parameter k's grid while 33 s is held. A refusal's message must
// contain the given piece. A value equal to the held one is taken even off the grid, and RD16 has
// no parameter 24.
TEST(TimeValues, TypedAndScriptedValuesLieOnTheGridOrAreHeld) {
    struct Case {
        const char* model;
        int k;
        float step;
        double value;
        const char* refusal;  // empty: taken
    } cases[] = {
        {"KVT700-1", 0, 5, 25, ""},          {"KVT700-1", 0, 5, 5, ""},           {"KVT700-1", 0, 5, 50, ""},
        {"KVT700-1", 0, 5, 22, "22 с"},      {"KVT700-1", 0, 5, 4.875, "сетку"},  {"KVT700-1", 0, 5, 50.125, "сетку"},
        {"KVT700-1", 0, 5, 55, "от 5 до 50"}, {"KVT700-1", 0, 5, 0, "сетку"},     {"KVT700-1", 0, 5, 20.05, "сетку"},
        {"KVT700-1", 0, 0.25, 2.5, ""},      {"KVT700-1", 0, 0.25, 2.625, "кратные 0,25"},
        {"KVT700-1", 3, 1023.75, 8190, ""},  {"KVT700-1", 3, 1023.75, 8191.875, "сетку"},
        {"KVT700-1", 0, 0, 5, "нет шага"},
        {"KVT700-1", 0, 5, 33, ""},  // the value held, off the grid, is kept
        {"RD16", 24, 5, 25, "no parameter T34"},
    };
    for (const Case& k : cases) {
        Offline o(k.model, "24,7");
        TTimeSettings t;
        t.Step[static_cast<std::size_t>(k.k)] = k.step;
        t.Value[static_cast<std::size_t>(k.k)] = 33;
        const TCheck r = CheckTimeValue(EditContextOf(o.e), t, k.k, k.value);
        if (!*k.refusal) {
            EXPECT_FALSE(r) << k.value << ": " << r->Message;
        } else {
            ASSERT_TRUE(r) << k.value;
            EXPECT_NE(r->Message.find(k.refusal), std::string::npos) << r->Message;
        }
    }
}

// A confirm with nothing touched gives the block back byte for byte, values the grid
// shows rounded (100.125 s as "100,10", 1000.5 s as "1001,00") included.
TEST(TimeValues, AnUntouchedConfirmKeepsTheBlock) {
    // Block 0 holds one little-endian count of eighths per parameter. 801 is 100.125 s and 8004 is
    // 1000.5 s, both shown rounded, and 65535 is the largest count. Storing the decoded settings
    // unchanged must give the same bytes back, even though the texts differ; the table is flagged
    // changed either way.
    for (const char* model : {"KVT700-1", "RD16"}) {
        Offline o(model, "24,7");
        Bytes block;
        for (int k = 0; k < kTimeParameters; ++k) {
            const std::uint16_t eighths = k == 0 ? 801 : k == 1 ? 8004 : k == 2 ? 65535 : static_cast<std::uint16_t>(8 * k + 3);
            block.push_back(static_cast<std::uint8_t>(eighths & 0xFF));
            block.push_back(static_cast<std::uint8_t>(eighths >> 8));
        }
        Offline::Put(o.e.TimeSettings, block);
        DecodeTimeSettings(o.e, o.d);
        ASSERT_EQ(TimeValueText(o.d.TimeSettings.Value[0]), "100,10");
        ASSERT_EQ(TimeValueText(o.d.TimeSettings.Value[1]), "1001,00");

        StoreTimeSettings(o.e, o.d, o.d.TimeSettings);
        EXPECT_EQ(Offline::Held(o.e.TimeSettings), block) << model;
        EXPECT_TRUE(o.e.Changed[kTabTimeSettings]);
    }
}

}  // namespace
}  // namespace stanset
