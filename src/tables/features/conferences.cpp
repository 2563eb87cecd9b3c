/*
 * Moves the quick-conference table between the link, the engine's raw slots, the data stream's
 * decoded records and a file image. ReadConferenceParams must run first: parameter byte 0 gives
 * the record count, capped at maxRecords, and byte 2 gives the entry size. Every other function
 * here reads both values. ReadConferences and WriteConferences move e.QuickConf over the link.
 * DecodeConferences turns slot bytes, which are 1-based line indexes, into member numbers in
 * d.Conferences. EncodeConferences does the reverse and marks the table changed. The conferences
 * namespace saves slots to a file image and loads them back as p, m and entries per record.
 */
#include "tables/features/conferences.h"

#include <algorithm>
#include <vector>

#include "engine/main_class.h"
#include "files/file_image.h"
#include "link/codecs.h"

namespace stanset {

namespace {

// The parameter block.
constexpr int kRecordsAt = 0;
// Index of the entry size within ConfParams.
constexpr int kEntrySizeAt = 2;
// The one entry size this system interprets: the member's 1-based line number.
constexpr int kByteEntries = 1;
// Decoding skips bytes above this value.
constexpr int kMaxLineByte = 150;
// p = m + 1 must fit its byte.
constexpr int kMaxMembers = 254;

int Records(const TMainClass& e) { return std::min<int>(e.ConfParams[kRecordsAt], TQuickConfCommand::maxRecords); }
int EntrySize(const TMainClass& e) { return e.ConfParams[kEntrySizeAt]; }

// Never more bytes than the slot holds: for example, 10 entries of size 1 give 10 bytes, but never
// more than Data.size().
std::size_t EntryBytes(const TConferenceSlot& slot, int entrySize) {
    return std::min<std::size_t>(static_cast<std::size_t>(slot.Entries) * entrySize, slot.Data.size());
}

// Only the first three characters are parsed, so "205 (1034)" gives 205; a prefix that does not
// convert gives 0.
int ItemNumber(const std::string& item) {
    try {
        return StrToInt(std::string_view(item).substr(0, 3));
    } catch (const EConvertError&) {
        return 0;
    }
}

}  // namespace

int ReadConferenceParams(TMainClass& e) {
    // Zeroed first, so a failed read leaves every parameter at 0.
    e.ConfParams.fill(0);
    TRawImage params(1, static_cast<int>(e.ConfParams.size()));
    const int r = e.Link.ReadTable(rows::ConfParams, params, 1);
    if (r < 0) return r;
    std::copy_n(params.Bytes.begin(), e.ConfParams.size(), e.ConfParams.begin());
    return 0;
}

int ReadConferences(TMainClass& e) {
    const int records = Records(e);
    // With no records the slots are cleared and the link is not touched.
    if (records == 0) {
        ClearConferences(e);
        return kNoBlocks;
    }
    // A link lost before the read leaves the conferences held before.
    if (e.Link.CheckLink() < 0) return kNoLink;
    ClearConferences(e);
    for (int i = 0; i < records; ++i) {
        if (e.Link.ReadConference(i, EntrySize(e), e.QuickConf[i]) < 0) {
            // A timeout clears every slot, so no partly read table remains.
            ClearConferences(e);
            return kTimeOut;
        }
    }
    return 0;
}

int WriteConferences(TMainClass& e) {
    const int records = Records(e);
    if (records == 0) return kNoBlocks;
    if (e.Link.CheckLink() < 0) return kNoLink;
    // On a timeout, the records before it have already been written.
    for (int i = 0; i < records; ++i)
        if (e.Link.WriteConference(i, EntrySize(e), e.QuickConf[i]) < 0) return kTimeOut;
    return 0;
}

void DecodeConferences(TMainClass& e, TDataStream& d) {
    // Reset first, so absent records and every record under another entry size decode as empty.
    d.Conferences.fill(ConferenceRecord{});
    if (EntrySize(e) != kByteEntries) return;
    for (int i = 0; i < Records(e); ++i) {
        const TConferenceSlot& slot = e.QuickConf[i];
        if (slot.Present == 0) continue;
        ConferenceRecord& record = d.Conferences[i];
        const std::size_t entries = EntryBytes(slot, kByteEntries);
        for (std::size_t j = 0; j < entries; ++j) {
            const int b = slot.Data[j];
            if (b < 1 || b > kMaxLineByte) continue;
            // The byte is 1-based and the lookup is 0-based; numbers below 1 are dropped.
            const int number = LineIndexToNumber(e.Identity.Model, b - 1);
            if (number >= 1) record.Member[record.MemberCount++] = number;
        }
    }
}

void EncodeConferences(TMainClass& e, TDataStream& d) {
    if (EntrySize(e) == kByteEntries) {
        for (int i = 0; i < Records(e); ++i) {
            const ConferenceRecord& record = d.Conferences[i];
            TConferenceSlot& slot = e.QuickConf[i];
            // The slot is reset, so bytes past the last written entry are zero.
            slot = TConferenceSlot{};
            const int members = std::clamp(record.MemberCount, 0, kMaxMembers);
            int m = 0;
            for (int j = 0; j < members; ++j) {
                if (record.Member[j] < 1) continue;
                try {
                    const int b = NumberToLineIndex(std::to_string(record.Member[j]), e.Identity.Model);
                    // A number that fails to convert, or whose index falls outside 1 to 255, is
                    // dropped, so m can be smaller than members.
                    if (b >= 1 && b <= 255) slot.Data[m++] = static_cast<std::uint8_t>(b);
                } catch (const EConvertError&) {
                }
            }
            slot.Entries = static_cast<std::uint8_t>(m);
            // For example, 3 members that all convert give Entries 3 and Present 4.
            slot.Present = static_cast<std::uint8_t>(m + 1);
        }
    }
    // The table is marked changed even when the entry size was not 1 and the slots were left as
    // they were.
    e.MarkChanged(kTabQuickConf);
}

void ClearConferences(TMainClass& e) { e.QuickConf.fill(TConferenceSlot{}); }

void StoreConference(TDataStream& d, int index, std::span<const std::string> items) {
    // An index outside the records is ignored.
    if (index < 0 || index >= static_cast<int>(d.Conferences.size())) return;
    ConferenceRecord& record = d.Conferences[index];
    record = ConferenceRecord{};
    // Items beyond the record's capacity are dropped.
    const std::size_t count = std::min(items.size(), record.Member.size());
    record.MemberCount = static_cast<std::int32_t>(count);
    for (std::size_t j = 0; j < count; ++j) record.Member[j] = ItemNumber(items[j]);
}

namespace conferences {

// Per record: p, m and the m entries.
void CopyToFileImage(const TMainClass& e, TFileImage& image) {
    std::vector<std::uint8_t> out;
    const int entrySize = EntrySize(e);
    for (int i = 0; i < Records(e); ++i) {
        const TConferenceSlot& slot = e.QuickConf[i];
        // A record longer than its slot would make the reader refuse the whole file: keep
        // the entries that fit, and a count that says so.
        const int slotEntries = entrySize > 0 ? static_cast<int>(slot.Data.size()) / entrySize : 255;
        // With entry size 2 and a 64-byte slot, at most 32 entries fit, so an Entries of 40 is
        // written as 32. With entry size 0 no bytes follow the count.
        const int entries = std::min<int>(slot.Entries, slotEntries);
        out.push_back(slot.Present);
        out.push_back(static_cast<std::uint8_t>(entries));
        out.insert(out.end(), slot.Data.begin(), slot.Data.begin() + static_cast<long>(entries) * entrySize);
    }
    image.Assign(out);
}

// As the record lists: records missing at the end come out empty, bytes behind the last
// record are ignored.
bool CopyFromFileImage(TMainClass& e, const TFileImage& image) {
    const auto bytes = image.Payload();
    const int records = Records(e);
    const std::size_t entrySize = EntrySize(e);
    std::array<TConferenceSlot, TQuickConfCommand::maxRecords> slots{};
    std::size_t at = 0;
    // Reading stops when the bytes run out; the records still unread stay zeroed.
    for (int i = 0; i < records && at < bytes.size(); ++i) {
        // A cut-off header or entry list refuses the whole file, and e stays unchanged.
        if (at + 2 > bytes.size()) return false;
        const std::size_t n = bytes[at + 1] * entrySize;
        if (n > slots[i].Data.size() || at + 2 + n > bytes.size()) return false;
        slots[i].Present = bytes[at];
        slots[i].Entries = bytes[at + 1];
        std::copy_n(bytes.begin() + static_cast<long>(at) + 2, n, slots[i].Data.begin());
        at += 2 + n;
    }
    // Slots are copied into the engine only after every record has been parsed.
    std::copy_n(slots.begin(), records, e.QuickConf.begin());
    return true;
}

}  // namespace conferences

}  // namespace stanset
