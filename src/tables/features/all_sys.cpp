/*
 * Converts the single system-settings block between its raw bytes and the TAllSys fields of the
 * data stream. Offset 0 is a flag byte whose bits map to eight fields through kFlags. Offsets 1
 * and 3 each hold a 16-bit count of time units for the day and night mode starts. Read and Write
 * move the block over the link, and CopyTo/FromFileImage move it to and from a file image. Decode
 * only reads the block, while Encode rewrites it, sets its count to 5 and marks the table changed.
 */
#include "tables/features/all_sys.h"

#include <algorithm>

#include "engine/main_class.h"
#include "tables/features/flash.h"

namespace stanset {

namespace {

constexpr int kFlagsOffset = 0;
constexpr int kDayStartOffset = 1;
constexpr int kNightStartOffset = 3;
constexpr int kBlockLength = 5;

struct TFlagBit {
    std::uint8_t TAllSys::*field;
    int bit;
};

// Decode and encode walk the same table, so a bit always maps to the same field in both
// directions.
constexpr TFlagBit kFlags[] = {
    {&TAllSys::UniformTrunkLoad, 0},       {&TAllSys::IncomingBilling, 1},    {&TAllSys::ToneDialling, 2},
    {&TAllSys::NoLocalOutgoingBilling, 3}, {&TAllSys::NoPhoneProgramming, 4}, {&TAllSys::AutoEraseBilling, 5},
    {&TAllSys::DisaTrunkSignal, 6},        {&TAllSys::ZeroTrunkPrefix, 7},
};

struct TTimeField {
    TTimeOfDay TAllSys::*field;
    int offset;
};

constexpr TTimeField kTimes[] = {
    {&TAllSys::DayModeStart, kDayStartOffset},
    {&TAllSys::NightModeStart, kNightStartOffset},
};

// Only bytes within both the held count and the capacity are read. For example, a block holding 1
// byte decodes both times as 0.
std::uint8_t ByteAt(const TRawImage& raw, int i) {
    const int held = std::min<int>(raw.Counts[0], raw.Capacity);
    return i < held ? raw.Block(0)[static_cast<std::size_t>(i)] : 0;
}

}  // namespace

// An exchange that reports 0 means 6 seconds; an engine never identified has 0 as well.
unsigned ModeTimeUnit(const TMainClass& e) { return e.Identity.TimeUnit ? e.Identity.TimeUnit : 6; }

int ReadSystemSettings(TMainClass& e) { return e.Link.ReadTable(rows::AllSys, e.AllSys, 1); }

int WriteSystemSettings(TMainClass& e) {
    const int r = e.Link.WriteTable(rows::AllSys, e.AllSys, 1);
    // A missing link reports 0, other negative results pass through unchanged, and any other
    // result becomes 1.
    return r == kNoLink ? 0 : r < 0 ? r : 1;
}

void DecodeSystemSettings(TMainClass& e, TDataStream& d) {
    const std::uint8_t flags = ByteAt(e.AllSys, kFlagsOffset);
    for (const TFlagBit& f : kFlags) d.AllSys.*f.field = static_cast<std::uint8_t>(TestBit(flags, f.bit));
    const unsigned unit = ModeTimeUnit(e);
    for (const TTimeField& t : kTimes) {
        // The count is widened to 64 bits before scaling, so 65535 units times any unit cannot
        // overflow. For example, a count of 100 with a 6 s unit gives 600 s.
        const std::uint16_t n = MakeWord(ByteAt(e.AllSys, t.offset), ByteAt(e.AllSys, t.offset + 1));
        d.AllSys.*t.field = SecondsToTime(std::uint64_t{n} * unit);
    }
}

void EncodeSystemSettings(TMainClass& e, const TDataStream& d) {
    auto block = e.AllSys.Block(0);
    std::uint8_t flags = 0;
    for (const TFlagBit& f : kFlags)
        if (d.AllSys.*f.field) SetBit(flags, f.bit);
    block[kFlagsOffset] = flags;
    const unsigned unit = ModeTimeUnit(e);
    for (const TTimeField& t : kTimes) {
        const TTimeOfDay& time = d.AllSys.*t.field;
        // Truncated to whole time units; a count the 16 bits cannot hold is clamped.
        const std::int64_t n = TimeToSeconds(time.hour, time.minute, time.second) / std::int64_t{unit};
        // With a 1 s unit, 23:59:59 is 86399 units; that exceeds 16 bits and is stored as 65535.
        const auto word = static_cast<std::uint16_t>(std::clamp<std::int64_t>(n, 0, 0xFFFF));
        SplitWord(word, block[static_cast<std::size_t>(t.offset)], block[static_cast<std::size_t>(t.offset) + 1]);
    }
    // Claims the whole block even if a read returned fewer bytes, so all five written bytes count.
    e.AllSys.Counts[0] = kBlockLength;
    e.MarkChanged(kTabAllSys);
}

void ClearSystemSettings(TMainClass& e) { e.AllSys.Clear(); }

namespace allsys {
void CopyToFileImage(const TMainClass& e, TFileImage& image) { singleblock::CopyToFileImage(e.AllSys, image); }
bool CopyFromFileImage(TMainClass& e, const TFileImage& image) {
    return singleblock::CopyFromFileImage(e.AllSys, image);
}
}  // namespace allsys

}  // namespace stanset
