/*
 * Speaks the exchange's link protocol over a TByteLine: echo probes, an identification that sets
 * LinkKey, and retried transactions for table blocks, board records, conference slots, the
 * key-table preamble and the clock. Payloads go XORed with LinkKey, behind a count and ahead of a
 * one-byte sum of the wire bytes; a write is acknowledged by 0. Silent attempts lead to a single
 * link pass, and a failed pass sets Dead, which ends the retry loops of every transaction but the
 * clock until CheckLink succeeds.
 */
#include "link/link.h"

#include <algorithm>

namespace stanset {

void TRawImage::Clear() {
    std::fill(Bytes.begin(), Bytes.end(), 0);
    std::fill(Counts.begin(), Counts.end(), 0);
    BlocksRead = 0;
}

bool TLink::ReadByte(std::uint8_t& b) {
    const int r = line_.ReadByteWithin(kByteTimeout);
    if (r < 0) return false;
    b = static_cast<std::uint8_t>(r);
    return true;
}

void TLink::WriteWire(std::uint8_t plain, unsigned& sum) {
    // The sum covers the bytes as sent: plain 0x12 with key 0x30 goes out as 0x22 and adds 0x22.
    const std::uint8_t wire = plain ^ LinkKey;
    line_.WriteByte(wire);
    sum += wire;
}

bool TLink::AwaitAck() { return line_.ReadByteWithin(kByteTimeout) == 0; }

bool TLink::SilentAttempt(int& silentRun) {
    // Called after an attempt brings no byte: the first returns false; the second resets the run
    // and makes one link pass. An echoed pass lets the caller keep trying; a failed one marks the
    // line dead and tells the caller to stop.
    if (++silentRun < 2) return false;
    silentRun = 0;
    if (CheckLinkOnce() == 1) return false;
    Dead = true;
    return true;
}

bool TLink::MustStop() {
    if (Dead) return true;
    // Interrupted is polled on each call; once it says yes, Stopped stays set, as nothing here
    // clears it.
    if (Interrupted && Interrupted()) Stopped = true;
    return Stopped;
}

int TLink::CheckLinkOnce() {
    bool silent = false;
    return LinkPass(silent);
}

int TLink::LinkPass(bool& silent) {
    silent = false;
    for (int probe = 0; probe < 5; ++probe) {
        // Each probe starts from an empty input so an old byte cannot pass for the echo. The first
        // probe not echoed ends the pass; silent is set only when no byte came, so a wrong byte
        // counts as a live line.
        line_.PurgeInput();
        line_.WriteByte(0x00);
        const int echo = line_.ReadByteWithin(kEchoTimeout);
        if (echo != 0x00) {
            silent = echo < 0;
            return kNoLink;
        }
    }
    return 1;
}

int TLink::CheckLink() {
    int silentRun = 0;
    for (int pass = 0; pass < kLinkPasses; ++pass) {
        if (pass > 0) line_.Pause(kPassPause);
        bool silent = false;
        if (LinkPass(silent) == 1) {
            Dead = false;
            return 1;
        }
        // Two passes without a byte and a third that fails as well: the line is gone, and
        // eight more passes would only keep the person waiting. A wrong echo is a line that
        // lives, and gets every pass.
        silentRun = silent ? silentRun + 1 : 0;
        if (silentRun == 3) break;
    }
    Dead = true;
    return kNoLink;
}

int TLink::Identify(std::span<std::uint8_t, 256> reply, std::uint16_t& length) {
    length = 0;
    line_.PurgeInput();
    line_.WriteByte(0x01);
    std::uint8_t n;
    // A count of 255 is refused; a count of 0 succeeds with length 0.
    if (!ReadByte(n) || n == 255) return 0;
    for (int i = 0; i < n; ++i) {
        // A reply cut short would be decoded as garbage: refuse it as a whole.
        if (!ReadByte(reply[i])) return 0;
        length = static_cast<std::uint16_t>(i + 1);
    }
    // The key is the twelfth reply byte as received, undecoded; a reply of 11 bytes or fewer
    // leaves the key as it was.
    if (n > 11) LinkKey = reply[11];
    return 1;
}

TLink::Request TLink::RequestFor(const TCommandRow& row, int block, bool write) {
    // The top bit marks a write, and the block is cut to a byte. Examples: Command 0x10 with block
    // 3 writes 0x93; SubCommand with sub 2, block 3 puts 0x32 second; BookHalves block 5 puts 2 |
    // 0x20 = 0x22 second.
    const std::uint8_t w = write ? 0x80 : 0x00;
    const auto b = static_cast<std::uint8_t>(block);
    switch (row.addressing) {
        case TAddressing::Command:
            return {{static_cast<std::uint8_t>((row.command + b) | w), 0}, 1};
        case TAddressing::SubCommand:
            return {{static_cast<std::uint8_t>(row.command | w), static_cast<std::uint8_t>(row.sub + 0x10 * b)}, 2};
        case TAddressing::Indexed:
            return {{static_cast<std::uint8_t>(row.command | w), b}, 2};
        case TAddressing::BookHalves:
            return {{static_cast<std::uint8_t>(row.command | w),
                     static_cast<std::uint8_t>((b / 2) | ((b & 1) ? 0x20 : 0))},
                    2};
    }
    return {{0, 0}, 0};
}

// The payload and sum of an answer whose count n has arrived; the plain payload goes to dst.
// -1 fails the attempt: a byte missing, a wrong sum, or more bytes announced than dst holds
// (those are still read so the line is quiet for the next attempt, but never stored).
int TLink::ReadPayload(std::span<std::uint8_t> dst, std::uint8_t n, bool buffered) {
    const bool fits = n <= dst.size();
    unsigned sum = 0;
    // The buffered read is used only when the count fits; otherwise bytes come one at a time so
    // the surplus can be drained.
    if (buffered && fits) {
        if (line_.ReadBuffer(dst.data(), n) < n) return -1;
        for (int k = 0; k < n; ++k) sum += dst[k];
    } else {
        for (int k = 0; k < n; ++k) {
            std::uint8_t b;
            if (!ReadByte(b)) return -1;
            sum += b;
            if (fits) dst[k] = b;
        }
    }
    std::uint8_t check;
    // Only the low byte of the sum is compared: wire bytes 0xF0 and 0x20 sum to 0x110, so the
    // check byte must be 0x10.
    if (!ReadByte(check) || check != static_cast<std::uint8_t>(sum) || !fits) return -1;
    for (int k = 0; k < n; ++k) dst[k] ^= LinkKey;
    return n;
}

int TLink::ReadBlock(const TCommandRow& row, int block, std::span<std::uint8_t> dst) {
    const bool halves = row.quirks & kBookHalves;
    const bool pad = row.quirks & kPadOddCount;
    // Room for the pad byte is kept, so an odd count always fits once padded.
    std::span<std::uint8_t> room = pad && dst.size() % 2 ? dst.first(dst.size() - 1) : dst;
    const Request req = RequestFor(row, block, false);
    int silent = 0;
    for (int attempt = 0; attempt < row.readAttempts && !MustStop(); ++attempt) {
        line_.PurgeInput();
        for (int k = 0; k < req.size; ++k) line_.WriteByte(req.bytes[k]);
        // For book halves the input is purged again after the request, so only bytes arriving
        // after it are taken as the count.
        if (halves) line_.PurgeInput();
        std::uint8_t n;
        if (!ReadByte(n)) {
            if (SilentAttempt(silent)) break;
            continue;
        }
        silent = 0;
        if ((row.quirks & kKeyPreamble) && block == 13) line_.Pause(10);
        int got = ReadPayload(room, n, halves);
        if (got < 0) continue;
        if (pad && got % 2) dst[got++] = 0;
        return got;
    }
    // A block that never arrives is zeroed; Dead outranks Stopped, which outranks a plain
    // time-out.
    std::fill(dst.begin(), dst.end(), 0);
    return Dead ? kNoLink : Stopped ? kInterrupted : kTimeOut;
}

int TLink::WriteBlock(const TCommandRow& row, int block, std::span<const std::uint8_t> payload) {
    const bool halves = row.quirks & kBookHalves;
    const bool purgeAround = row.quirks & kPurgeAroundWrite;
    const Request req = RequestFor(row, block, true);
    // A count byte says at most 255, so a longer payload sends only its first 255 bytes.
    const auto n = static_cast<std::uint8_t>(std::min<std::size_t>(payload.size(), 255));
    // A block equal to the held copy never goes on the line yet counts as written.
    if (Keeps(row, block, payload)) {
        ++BlocksKept;
        return 0;
    }
    int silent = 0;
    // Unlike reads, a write keeps retrying after an interruption; only Dead ends it early.
    for (int attempt = 0; attempt < row.writeAttempts && !Dead; ++attempt) {
        // Odd book halves wait for earlier output to drain instead of purging input.
        if (halves && (block & 1)) line_.FlushOutput();
        else line_.PurgeInput();
        for (int k = 0; k < req.size; ++k) line_.WriteByte(req.bytes[k]);
        if (halves) line_.PurgeInput();
        line_.WriteByte(n);
        if (purgeAround) line_.PurgeInput();
        unsigned sum = 0;
        for (int k = 0; k < n; ++k) WriteWire(payload[k], sum);
        line_.WriteByte(static_cast<std::uint8_t>(sum));
        if (purgeAround) line_.PurgeInput();
        const int ack = line_.ReadByteWithin(kByteTimeout);
        if (ack == 0) {
            ++BlocksSent;
            return 0;
        }
        if (ack < 0 && SilentAttempt(silent)) break;
        if (ack >= 0) silent = 0;
    }
    return Dead ? kNoLink : kTimeOut;
}

int TLink::ReadTable(const TCommandRow& row, TRawImage& image, int blocks, const std::function<void()>& empty) {
    blocks = std::min({blocks, static_cast<int>(row.maxBlocks), image.BlockCount()});
    if (blocks <= 0) {
        if (empty) empty();
        return kNoBlocks;
    }
    // A failed link check returns before empty is called, leaving the image as it was.
    if (CheckLink() < 0) return kNoLink;
    if (empty) empty();
    if ((row.quirks & kKeyPreamble) && !SendKeyTablePreamble()) return kPreambleRefused;
    image.BlocksRead = 0;
    for (int i = 0; i < blocks; ++i) {
        const int n = ReadBlock(row, i, image.Block(i));
        if (n < 0) {
            // Never leave a half-read table behind to be decoded.
            image.Clear();
            return n == kTimeOut ? kTimeOut : n;
        }
        image.Counts[i] = static_cast<std::uint16_t>(n);
        image.BlocksRead = i + 1;
    }
    // A one-block table returns its byte count; longer tables return 0, their counts being in
    // image.Counts.
    return blocks == 1 ? image.Counts[0] : 0;
}

int TLink::WriteTable(const TCommandRow& row, const TRawImage& image, int blocks) {
    blocks = std::min({blocks, static_cast<int>(row.maxBlocks), image.BlockCount()});
    if (blocks <= 0) return kNoBlocks;
    if (CheckLink() < 0) return kNoLink;
    if ((row.quirks & kKeyPreamble) && !SendKeyTablePreamble()) return kPreambleRefused;
    // The flush happens once, before the first block Keeps does not skip; a table whose blocks are
    // all kept never flushes.
    bool flush = row.quirks & kFlushBeforeWrite;
    for (int i = 0; i < blocks; ++i) {
        // Before the first block that goes on the line.
        if (flush && !Keeps(row, i, image.Payload(i))) {
            line_.FlushOutput();
            flush = false;
        }
        // Any failed block ends the table as kTimeOut, whatever WriteBlock returned; blocks
        // already sent stay sent.
        if (WriteBlock(row, i, image.Payload(i)) < 0) return kTimeOut;
    }
    return 0;
}

bool TLink::Keeps(const TCommandRow& row, int block, std::span<const std::uint8_t> payload) const {
    // Kept only with a held image, a stand-alone row, a block the image holds, and a payload
    // matching the held one in length and bytes.
    if (!Held || !(row.quirks & kStandAlone) || block >= Held->BlockCount() || payload.size() != Held->Counts[block])
        return false;
    return std::ranges::equal(payload, Held->Payload(block));
}

int TLink::ReadBoard(int j, TBoardRecord& record) {
    const auto wire = static_cast<std::uint8_t>(j ^ LinkKey);
    int silent = 0;
    for (int attempt = 0; attempt < kBoardAttempts && !MustStop(); ++attempt) {
        line_.PurgeInput();
        for (std::uint8_t b : {std::uint8_t{0xC0}, std::uint8_t{0x0A}, std::uint8_t{0x01}, wire, wire})
            line_.WriteByte(b);
        std::uint8_t count;
        if (!ReadByte(count)) {
            if (SilentAttempt(silent)) break;
            continue;
        }
        silent = 0;
        const int n = ReadPayload(record.Data, count, false);
        if (n < 0) continue;
        record.Count = static_cast<std::uint8_t>(n);
        return n;
    }
    record = TBoardRecord{};
    return Dead ? kNoLink : Stopped ? kInterrupted : kTimeOut;
}

int TLink::ReadConference(int i, int entrySize, TConferenceSlot& slot) {
    int silent = 0;
    for (int attempt = 0; attempt < TQuickConfCommand::readAttempts && !MustStop(); ++attempt) {
        line_.PurgeInput();
        line_.WriteByte(TQuickConfCommand::command);
        line_.WriteByte(static_cast<std::uint8_t>(i));
        std::uint8_t present, check;
        if (!ReadByte(present)) {
            if (SilentAttempt(silent)) break;
            continue;
        }
        silent = 0;
        if (present == 0) {
            if (!ReadByte(check) || check != 0) continue;
            slot = TConferenceSlot{};
            return 0;
        }
        std::uint8_t c;
        if (!ReadByte(c)) continue;
        unsigned sum = c;
        // A negative entrySize counts as 0; with key 0x30, count byte 0x32 and entrySize 5 the
        // size is 2 × 5 = 10. The sum starts with the count byte as received.
        const int size = (c ^ LinkKey) * std::max(entrySize, 0);
        const bool fits = size <= static_cast<int>(slot.Data.size());
        bool complete = true;
        // Bytes land in a local array, so slot changes only once the whole answer checks; an
        // oversized answer is still read to quiet the line, then refused.
        std::array<std::uint8_t, TQuickConfCommand::capacity> data{};
        for (int k = 0; k < size && complete; ++k) {
            std::uint8_t b = 0;
            complete = ReadByte(b);
            sum += b;
            if (fits) data[k] = b ^ LinkKey;
        }
        if (!complete || !ReadByte(check) || check != static_cast<std::uint8_t>(sum) || !fits) continue;
        slot.Present = present;
        slot.Entries = c ^ LinkKey;
        slot.Data = data;
        return size;
    }
    slot = TConferenceSlot{};
    return Dead ? kNoLink : Stopped ? kInterrupted : kTimeOut;
}

int TLink::WriteConference(int i, int entrySize, const TConferenceSlot& slot) {
    const int size = std::min(slot.Entries * std::max(entrySize, 0), static_cast<int>(slot.Data.size()));
    int silent = 0;
    for (int attempt = 0; attempt < TQuickConfCommand::writeAttempts && !Dead; ++attempt) {
        line_.PurgeInput();
        line_.WriteByte(TQuickConfCommand::command | 0x80);
        line_.WriteByte(static_cast<std::uint8_t>(i));
        line_.WriteByte(slot.Present);
        // An absent slot sends only its present byte: no count, data or sum.
        if (slot.Present != 0) {
            unsigned sum = 0;
            WriteWire(slot.Entries, sum);
            for (int k = 0; k < size; ++k) WriteWire(slot.Data[k], sum);
            line_.WriteByte(static_cast<std::uint8_t>(sum));
        }
        const int ack = line_.ReadByteWithin(kByteTimeout);
        if (ack == 0) {
            ++BlocksSent;
            return 0;
        }
        if (ack < 0) {
            if (SilentAttempt(silent)) break;
            continue;
        }
        silent = 0;
        // A 1 followed by two equal bytes also counts as success.
        if (ack == 1) {
            const int x = line_.ReadByteWithin(kByteTimeout);
            const int y = line_.ReadByteWithin(kByteTimeout);
            if (x >= 0 && y == x) return 0;
        }
    }
    return Dead ? kNoLink : kTimeOut;
}

bool TLink::SendKeyTablePreamble() {
    // Output is drained once before the tries; the preamble itself is sent without purging input.
    line_.FlushOutput();
    int silent = 0;
    for (int attempt = 0; attempt < kPreambleAttempts && !Dead; ++attempt) {
        line_.WriteByte(0x84);
        line_.WriteByte(0x00);
        line_.WriteByte(0x00);
        const int ack = line_.ReadByteWithin(kByteTimeout);
        if (ack == 0) return true;
        if (ack < 0 && SilentAttempt(silent)) break;
        if (ack >= 0) silent = 0;
    }
    return false;
}

bool TLink::SendClock(const std::array<std::uint8_t, 4>& payload) {
    // The clock retries a fixed number of times and never checks Dead or silent runs.
    for (int attempt = 0; attempt < kClockAttempts; ++attempt) {
        line_.PurgeInput();
        line_.WriteByte(0x85);
        line_.WriteByte(0x04);
        unsigned sum = 0;
        for (std::uint8_t b : payload) WriteWire(b, sum);
        line_.WriteByte(static_cast<std::uint8_t>(sum));
        // The wait for the ack starts only once the bytes have left.
        line_.FlushOutput();
        if (AwaitAck()) return true;
    }
    return false;
}

}  // namespace stanset
