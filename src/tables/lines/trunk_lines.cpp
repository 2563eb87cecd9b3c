/*
 * Converts the trunk table between the exchange's raw blocks and the per-trunk TSL records.
 * ReadTrunkLines and WriteTrunkLines move the raw blocks over the link, DecodeTrunkLines turns
 * each block into a record, EncodeTrunkLines writes the records back into the blocks and marks the
 * table changed, and ResetTrunkLines fills every block with a default. Every flag is decoded and
 * encoded through the one kTrunkFlags table, so both directions use the same byte and bit, and
 * bits the table does not list are left as they were. Read, write, decode, encode and the file
 * copies cover only the first TrunkSlots blocks, while reset covers all of them.
 */
#include "tables/lines/trunk_lines.h"

#include <algorithm>
#include <cctype>
#include <span>

#include "engine/main_class.h"
#include "files/file_image.h"
#include "link/codecs.h"

namespace stanset {

namespace {

// The trunk block.
constexpr int kFlags0 = 0;
constexpr int kFlags1 = 1;
constexpr int kDayTable = 2;
constexpr int kNightTable = 3;
constexpr int kMGDigit = 4;
constexpr int kType = 5;
constexpr int kAutoDial = 6;
// The auto-dial number takes bytes 6 to 9, which is why the next field starts at byte 10.
constexpr int kAutoDialBytes = 4;
constexpr int kFlags10 = 10;
constexpr int kBlockedWith = 11;
// Encode sets the count of every block it writes to this value. A block with a shorter count reads
// its missing trailing fields as 0.
constexpr int kBlockLength = 12;

constexpr std::uint8_t kDigitZero = 10;    // byte 4 for the long-distance digit 0
// With count 5 this decodes as all flags off, both tables -1, MGDigit 8, SLType 1, an empty
// auto-dial and BlockedWith -1.
constexpr std::uint8_t kResetBlock[] = {0, 0, 0, 0, 8};
// Larger texts cannot be directory numbers, and would overflow the numbering arithmetic.
constexpr int kMaxNumber = 99999;

// Always flags are read and written on every firmware. B flags are read and written only when
// From24_4 is set, and are otherwise left untouched in both the block and the record.
enum class TGate : std::uint8_t { Always, B };

// field is the TSL member, byte is its offset in the block, and bit is its position in that byte.
struct TTrunkFlag {
    std::uint8_t TSL::*field;
    int byte;
    int bit;
    TGate gate;
};

// Bit 5 of byte 0 and bits 3-7 of byte 10 belong to the exchange and are kept.
constexpr TTrunkFlag kTrunkFlags[] = {
    {&TSL::Dir01, kFlags0, 0, TGate::Always},
    {&TSL::Dir02, kFlags0, 1, TGate::Always},
    {&TSL::Dir03, kFlags0, 2, TGate::Always},
    {&TSL::Dir04, kFlags0, 3, TGate::Always},
    {&TSL::Dir05, kFlags0, 4, TGate::Always},
    {&TSL::OutgoingCall, kFlags0, 6, TGate::Always},
    {&TSL::Dir9, kFlags0, 7, TGate::Always},
    {&TSL::AutoOFFSL, kFlags1, 0, TGate::Always},
    {&TSL::FAX, kFlags1, 1, TGate::Always},
    {&TSL::TarINCall, kFlags1, 2, TGate::Always},
    {&TSL::ToneDial, kFlags1, 3, TGate::Always},
    {&TSL::ReplacementSignal, kFlags1, 4, TGate::Always},
    {&TSL::RetreatInCall, kFlags1, 5, TGate::Always},
    {&TSL::DISA, kFlags1, 6, TGate::Always},
    {&TSL::NotInterCityTar, kFlags1, 7, TGate::Always},
    {&TSL::OFFDISAForRetreatSignal, kFlags10, 0, TGate::Always},
    {&TSL::SignalToSLForDISA, kFlags10, 1, TGate::Always},
    {&TSL::ActivePauseAfter8, kFlags10, 2, TGate::B},
};

// Auto-dial characters beyond the digits, and the hex digit of their nibble.
struct TDialChar {
    char shown;
    char hex;
};
// Decode maps each hex letter back to its shown character, and encode maps the other way. Encode
// compares after upper-casing, so 'p' is stored like 'P'.
constexpr TDialChar kDialAlphabet[] = {{'*', 'B'}, {'#', 'C'}, {'P', 'D'}, {'A', 'E'}, {'T', 'F'}};

bool GateOpen(TGate gate, const TTableVerRWFlags& flags) { return gate == TGate::Always || flags.From24_4; }

// Both limits apply, so an identity naming more trunks than the image has blocks never indexes
// past the image.
int TrunkSlots(const TMainClass& e) { return std::min<int>(e.Identity.TrunkCount, e.Trunks.BlockCount()); }

// A block's bytes; those past its count are not part of it and read as 0.
class TBlockView {
public:
    TBlockView(const TRawImage& image, int i)
        : bytes_(image.Block(i).first(std::min<std::size_t>(image.Counts[i], image.Block(i).size()))) {}
    // Reads at or past the block's count return 0 rather than stale bytes.
    std::uint8_t operator[](int k) const { return k < static_cast<int>(bytes_.size()) ? bytes_[k] : 0; }

private:
    std::span<const std::uint8_t> bytes_;
};

// Clears the bytes from the count to the end of the block. A count larger than the block clears
// nothing.
void ZeroPastCount(TRawImage& image, int i) {
    auto block = image.Block(i);
    std::fill(block.begin() + std::min<std::size_t>(image.Counts[i], block.size()), block.end(), 0);
}

std::string DecodeAutoDial(const TBlockView& b) {
    std::uint8_t packed[kAutoDialBytes];
    int n = 0;
    // Collects bytes until one has a zero high nibble, at most four of them. A zero first byte
    // gives an empty string.
    while (n < kAutoDialBytes && (b[kAutoDial + n] >> 4) != 0) {
        packed[n] = b[kAutoDial + n];
        ++n;
    }
    std::string text = BcdToText(std::span<const std::uint8_t>(packed, n), 0);
    for (char& c : text)
        for (const TDialChar& d : kDialAlphabet)
            if (c == d.hex) c = d.shown;
    return text;
}

// Writes all four auto-dial bytes from a zeroed buffer, so any bytes the text does not fill are 0.
void EncodeAutoDial(const std::string& dial, std::span<std::uint8_t> block) {
    std::string hex = dial;
    for (char& c : hex) {
        const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (const TDialChar& d : kDialAlphabet)
            if (up == d.shown) c = d.hex;
    }
    std::uint8_t packed[kAutoDialBytes] = {};
    TextToBcd(hex, packed, false);
    std::copy(std::begin(packed), std::end(packed), block.begin() + kAutoDial);
}

std::uint8_t TableByte(std::int32_t table) {
    // Only 1-255 fit the byte; anything else would wrap onto another table.
    return table >= 1 && table <= 255 ? static_cast<std::uint8_t>(table) : 0;
}

// Stores the partner's trunk index plus one, so that 0 can mean no partner. Only indices 0 to 254
// fit. A number that does not map to a trunk, or a number outside 1 to 99999, is stored as 0.
std::uint8_t BlockedWithByte(std::int32_t number, const std::string& model) {
    if (number <= 0 || number > kMaxNumber) return 0;
    const int t = NumberToTrunkIndex(std::to_string(number), model);
    return t >= 0 && t < 255 ? static_cast<std::uint8_t>(t + 1) : 0;
}

}  // namespace

int ReadTrunkLines(TMainClass& e) {
    const int m = TrunkSlots(e);
    // With no slots, a failed link check reports kNoLink, and a working link reports that there
    // are no blocks.
    if (m == 0) return e.Link.CheckLink() < 0 ? kNoLink : kNoBlocks;
    const int r = e.Link.ReadTable(rows::Trunks, e.Trunks, m);
    if (r < 0) return r;
    // A short block decodes its missing bytes from zeros, never from an older block.
    for (int t = 0; t < m; ++t) ZeroPastCount(e.Trunks, t);
    return 1;
}

int WriteTrunkLines(TMainClass& e) {
    const int m = TrunkSlots(e);
    // No trunks means nothing to write, which is no failure to report.
    if (m == 0) return e.Link.CheckLink() < 0 ? kNoLink : 1;
    const int r = e.Link.WriteTable(rows::Trunks, e.Trunks, m);
    return r < 0 ? r : 1;
}

void DecodeTrunkLines(TMainClass& e, TDataStream& d) {
    const TTableVerRWFlags flags = MakeTableVerRWFlags(e.Identity.Model, e.Identity.Version);
    const std::string& model = e.Identity.Model;
    // TrunkSlots is evaluated on every pass, and d.Trunks is indexed up to it without a bound
    // check of its own.
    for (int t = 0; t < TrunkSlots(e); ++t) {
        const TBlockView b(e.Trunks, t);
        TSL& sl = d.Trunks[t];
        for (const TTrunkFlag& f : kTrunkFlags)
            if (GateOpen(f.gate, flags)) sl.*f.field = static_cast<std::uint8_t>(TestBit(b[f.byte], f.bit));
        // A byte of 0 means no table and is shown as -1. Encode turns -1 back into 0 through
        // TableByte.
        sl.DayTable = b[kDayTable] ? b[kDayTable] : -1;
        sl.NightTable = b[kNightTable] ? b[kNightTable] : -1;
        const std::uint8_t digit = b[kMGDigit];
        // 0 reads as 8 and any value above 9 reads as 0. For example, kDigitZero (10) reads as 0,
        // and 5 reads as 5.
        sl.MGDigit = digit == 0 ? 8 : digit > 9 ? 0 : digit;
        // The byte stores SLType minus one, so bytes 0 to 3 give the types 1 to 4 that CheckTrunk
        // allows.
        sl.SLType = b[kType] + 1;
        sl.AutoDial = DecodeAutoDial(b);
        // The stored byte is the index plus one; 0 means no partner and is shown as -1.
        sl.BlockedWith = b[kBlockedWith] ? TrunkIndexToNumber(model, b[kBlockedWith] - 1) : -1;
    }
}

void EncodeTrunkLines(TMainClass& e, const TDataStream& d) {
    const TTableVerRWFlags flags = MakeTableVerRWFlags(e.Identity.Model, e.Identity.Version);
    const std::string& model = e.Identity.Model;
    for (int t = 0; t < TrunkSlots(e); ++t) {
        // Clears the bytes past the old count first, so bytes this code does not set cannot carry
        // leftovers from an older, longer block into the new length.
        ZeroPastCount(e.Trunks, t);
        const auto block = e.Trunks.Block(t);
        const TSL& sl = d.Trunks[t];
        for (const TTrunkFlag& f : kTrunkFlags) {
            if (!GateOpen(f.gate, flags)) continue;
            // Only the listed bits are set or cleared, which is what keeps the exchange's own bits
            // intact.
            if (sl.*f.field) SetBit(block[f.byte], f.bit);
            else ClearBit(block[f.byte], f.bit);
        }
        block[kDayTable] = TableByte(sl.DayTable);
        block[kNightTable] = TableByte(sl.NightTable);
        // Every value but 1-9 would read back as 0 or 8; write the digit 0 for all of them.
        block[kMGDigit] = sl.MGDigit >= 1 && sl.MGDigit <= 9 ? static_cast<std::uint8_t>(sl.MGDigit) : kDigitZero;
        block[kType] = static_cast<std::uint8_t>(sl.SLType - 1);
        EncodeAutoDial(sl.AutoDial, block);
        block[kBlockedWith] = BlockedWithByte(sl.BlockedWith, model);
        // Every encoded block becomes full length, however short it was when it was read.
        e.Trunks.Counts[t] = kBlockLength;
    }
    // The table is marked changed on every encode, even when no value differs.
    e.MarkChanged(kTabTrunks);
}

void ResetTrunkLines(TMainClass& e) {
    e.Trunks.Clear();
    for (int t = 0; t < e.Trunks.BlockCount(); ++t) {
        // Copies the default into the start of each block after Clear. Bytes past the five default
        // bytes lie beyond the count and read as 0.
        std::copy(std::begin(kResetBlock), std::end(kResetBlock), e.Trunks.Block(t).begin());
        e.Trunks.Counts[t] = std::size(kResetBlock);
    }
}

namespace trunks {

// Only the first TrunkSlots records go to the file image. The return value of the copy back tells
// whether the image supplied them.
void CopyToFileImage(const TMainClass& e, TFileImage& image) { PutRecordList(image, e.Trunks, TrunkSlots(e)); }

bool CopyFromFileImage(TMainClass& e, const TFileImage& image) { return TakeRecordList(image, e.Trunks, TrunkSlots(e)); }

}  // namespace trunks

}  // namespace stanset
