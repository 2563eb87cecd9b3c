/*
 * Reads and writes an ExchangeState as a configuration file. The file starts with the byte 20 and
 * 20 bytes of identification without the name. Next comes a header of three length-prefixed parts
 * (the block 0x08 contents, the board list and five conference parameters), zero-padded to 200
 * bytes, and then sections, each a two-byte length, a type byte and a payload. kSections tells
 * both LoadAtsFile and SaveAtsFile how each section type maps onto blocks, and RecordCount takes
 * record counts from the 20 identification bytes, so the two functions walk the same layout in
 * opposite directions. Both throw std::runtime_error: loading on a short or foreign file, saving
 * when the header or a section would not fit.
 */
#include "ats_file.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "bytes.h"

namespace sim {

namespace {

// Sections start at this offset; the header is zero-padded up to it.
constexpr int kHeader = 200;

// How each section of a file maps onto the exchange's blocks.
enum class Shape { Single, Records, Books, Counted, ProgNumbers, Conferences };
// One row per section type that maps to blocks; a type missing from kSections is skipped on load
// and never written.
struct Section {
    int type;
    Shape shape;
    int command;   // read command of the blocks
    int address;   // the single block's second byte (-1 none), or the first index
    int countAt;   // identification byte with the record count (-1: fixed)
    int fixed;     // record count when fixed
};
// clang-format off
constexpr Section kSections[] = {
    { 1, Shape::Records,     0x60,    0, 19,  0},
    { 2, Shape::Single,      0x0A,   -1, -1,  1},
    { 4, Shape::Single,      0x09,   -1, -1,  1},
    { 6, Shape::Records,     0x54,    0, 16,  0},
    { 7, Shape::Records,     0x5C,    0, 18,  0},
    { 8, Shape::Records,     0x0C,   -1, -1,  3},
    { 9, Shape::Single,      0x40,    2, -1,  1},
    {10, Shape::ProgNumbers, 0x40,    1, -1,  1},
    {12, Shape::Single,      0x40,    0, -1,  1},
    {13, Shape::Conferences, 0x64,    0, -1,  0},
    {14, Shape::Records,     0x44,    0, 17,  0},
    {15, Shape::Records,     0x50,    0, -1, 20},
    {16, Shape::Records,     0x4C,    0,  9,  0},
    {17, Shape::Records,     0x48,    0,  8,  0},
    {18, Shape::Books,       0x58,    0, -1, 20},
    {19, Shape::Counted,     0x40, 0x13, -1,  1},
};
// clang-format on

// The address of record i of a record list: plain commands count up, others index.
BlockAddress RecordAddress(const Section& s, int i) {
    // With no second byte the command itself counts up, e.g. type 8 uses blocks {0x0C,-1},
    // {0x0D,-1} and {0x0E,-1}; otherwise the command stays and i becomes the second byte.
    return s.address < 0 ? BlockAddress{s.command + i, -1} : BlockAddress{s.command, i};
}

// ident is the file's 20 identification bytes. A count byte 17 of 0 means 48 records; any other
// count byte is used as it is, so 0 means none.
int RecordCount(const Section& s, const Bytes& ident) {
    if (s.countAt < 0) return s.fixed;
    const int n = ident[static_cast<std::size_t>(s.countAt)];
    return s.countAt == 17 && n == 0 ? 48 : n;
}

// A cursor bounded by end, the end of the current part rather than of the file; reading past it
// throws, so a bad length byte cannot pull in the next section.
struct Reader {
    const Bytes& f;
    std::size_t at;
    std::size_t end;
    std::uint8_t Byte() {
        if (at >= end) throw std::runtime_error("configuration file: section cut short");
        return f[at++];
    }
    Bytes Take(std::size_t n) {
        if (at + n > end) throw std::runtime_error("configuration file: section cut short");
        Bytes b(f.begin() + static_cast<long>(at), f.begin() + static_cast<long>(at + n));
        at += n;
        return b;
    }
};

// Both test byte 5 of the identification, 6 for IsKvt700 and 7 or 8 for IsRd; IsRd also needs byte
// 9, which sizes an RD's program-number block.
bool IsKvt700(const Bytes& ident) { return ident.size() > 5 && ident[5] == 6; }
bool IsRd(const Bytes& ident) { return ident.size() > 9 && (ident[5] == 7 || ident[5] == 8); }

// The length the file gives the first program-number block, whatever the exchange's own length.
constexpr std::size_t kProgNumberBytes = 240;

}  // namespace

ExchangeState LoadAtsFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    // The whole file is read into memory; word reads a two-byte value and throws when it would run
    // past the end.
    const Bytes f{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto word = [&f](std::size_t at) {
        if (at + 2 > f.size()) throw std::runtime_error("configuration file: header cut short");
        return stanset::MakeWord(f[at], f[at + 1]);
    };
    // Needs the marker byte 20 and the full 20 identification bytes.
    if (f.size() < 21 || f[0] != 20) throw std::runtime_error("not a configuration file: " + path);

    ExchangeState st;
    // The file holds the identification without a name: bytes 0-15, an empty name, the counts.
    st.ident.assign(f.begin() + 1, f.begin() + 17);
    // The 0 stands for the empty name, so the four counts land right after the name's terminator,
    // where SaveAtsFile looks for them; 16 zero bytes pad the end.
    st.ident.push_back(0);
    st.ident.insert(st.ident.end(), f.begin() + 17, f.begin() + 21);
    st.ident.resize(st.ident.size() + 16, 0);
    // The same 20 bytes, with the counts at 16 to 19, are what RecordCount and the model tests
    // index.
    const Bytes counts(f.begin() + 1, f.begin() + 21);

    std::size_t at = 21;
    // First header part, its length in the two bytes ahead of it; the header reader is bounded
    // only by the file's end.
    const std::size_t t = word(at);
    Reader header{f, at + 2, f.size()};
    st.blocks[{0x08, -1}] = header.Take(t);
    at = header.at;
    const std::size_t c = word(at);
    header.at = at + 2;
    const Bytes boards = header.Take(c);
    st.blocks[{0x40, 0x09}] = boards;
    // Each board code becomes a one-byte board record.
    for (std::uint8_t code : boards) st.boards.push_back({code});
    at = header.at;
    // The third part must be exactly five bytes long.
    if (word(at) != 5) throw std::runtime_error("configuration file: conference parameters");
    header.at = at + 2;
    const Bytes params = header.Take(5);
    st.blocks[{0x40, 0x12}] = params;
    // Not kept in files: an empty billing buffer of a plausible size.
    st.blocks[{0x40, 0x03}] = {0x10, 0x27, 0, 0, 0, 0};

    // Walks sections from offset 200 to the file's end; p moves past each payload before the type
    // is looked up, so unknown types are stepped over.
    for (std::size_t p = kHeader; p < f.size();) {
        const std::size_t l = word(p);
        // The type byte must exist after the two length bytes.
        if (p + 2 >= f.size()) throw std::runtime_error("configuration file: section cut short");
        const int type = f[p + 2];
        Reader r{f, p + 3, p + 3 + l};
        if (r.end > f.size()) throw std::runtime_error("configuration file: section cut short");
        p = r.end;
        const Section* s = nullptr;
        for (const Section& k : kSections)
            if (k.type == type) s = &k;
        if (!s) continue;
        const int n = RecordCount(*s, counts);
        switch (s->shape) {
            case Shape::Single: st.blocks[{s->command, s->address}] = r.Take(l); break;
            case Shape::Records:
                // Each record is a length byte and that many bytes; reading stops after n records
                // or at the payload's end, leaving any later blocks absent.
                for (int i = 0; i < n && r.at < r.end; ++i) st.blocks[RecordAddress(*s, i)] = r.Take(r.Byte());
                break;
            case Shape::Books:
                for (int i = 0; i < n && r.at < r.end; ++i) {
                    st.blocks[{s->command, i}] = r.Take(r.Byte());
                    // The second record of a book index goes to that index with bit 0x20 set, e.g.
                    // 3 and 0x23.
                    st.blocks[{s->command, i | 0x20}] = r.Take(r.Byte());
                }
                break;
            case Shape::Counted: st.blocks[{s->command, s->address}] = r.Take(r.Byte()); break;
            case Shape::ProgNumbers: {
                // On a KVT700 the first 240 bytes fill block 0x40,0x01 and the rest block
                // 0x40,0x11; on other models the whole payload is the first block.
                const std::size_t first = IsKvt700(counts) ? std::min<std::size_t>(l, kProgNumberBytes) : l;
                st.blocks[{0x40, 0x01}] = r.Take(first);
                if (IsKvt700(counts)) st.blocks[{0x40, 0x11}] = r.Take(l - first);
                // An RD's block covers its own lines only; the rest of the 240 is padding.
                if (IsRd(counts) && st.blocks[{0x40, 0x01}].size() > 2u * counts[9])
                    st.blocks[{0x40, 0x01}].resize(2u * counts[9]);
                break;
            }
            case Shape::Conferences:
                // Slots reset to 60 empty ones; each slot read is a present byte, an entry count
                // and entries times params[2] payload bytes (3 entries of 4 bytes take 12), and at
                // most params[0] slots are read.
                st.conferences.assign(60, {});
                for (int i = 0; i < params[0] && i < 60 && r.at < r.end; ++i) {
                    ConferenceSlot& slot = st.conferences[static_cast<std::size_t>(i)];
                    slot.present = r.Byte();
                    slot.entries = r.Byte();
                    slot.payload = r.Take(static_cast<std::size_t>(slot.entries) * params[2]);
                }
                break;
        }
    }
    // A file without a conference section still yields 60 empty slots.
    if (st.conferences.empty()) st.conferences.assign(60, {});
    return st;
}

void SaveAtsFile(const ExchangeState& st, const std::string& path) {
    // Absent blocks read as empty.
    auto block = [&st](int command, int address) {
        auto it = st.blocks.find({command, address});
        return it == st.blocks.end() ? Bytes{} : it->second;
    };
    auto put16 = [](Bytes& out, std::size_t v) {
        out.push_back(static_cast<std::uint8_t>(v & 0xFF));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    // The identification without its name, counts moved up to bytes 16-19.
    Bytes counts(st.ident.begin(), st.ident.begin() + std::min<std::size_t>(16, st.ident.size()));
    counts.resize(16, 0);
    // The name runs from byte 16 to its 0 terminator, and the four bytes after it are the counts,
    // 0 where ident runs out; for an ident made by LoadAtsFile the name is empty, so bytes 17 to
    // 20 come back.
    std::size_t name = 16;
    while (name < st.ident.size() && st.ident[name] != 0) ++name;
    for (std::size_t k = 0; k < 4; ++k) counts.push_back(name + 1 + k < st.ident.size() ? st.ident[name + 1 + k] : 0);
    // Bytes 0 to 3 and 11 are written as 0; RecordCount and the model tests below read this
    // altered copy.
    counts[0] = counts[1] = counts[2] = counts[3] = 0;
    counts[11] = 0;

    Bytes out{20};
    out.insert(out.end(), counts.begin(), counts.end());
    // The block 0x08 contents and the board list, each after its two-byte length, low byte first.
    for (const Bytes& b : {block(0x08, -1), block(0x40, 0x09)}) {
        put16(out, b.size());
        out.insert(out.end(), b.begin(), b.end());
    }
    // Parameters cut or zero-padded to exactly five bytes, the length LoadAtsFile demands.
    Bytes params = block(0x40, 0x12);
    params.resize(5, 0);
    put16(out, 5);
    out.insert(out.end(), params.begin(), params.end());
    // A header over 200 bytes throws; a shorter one is zero-padded to 200.
    if (out.size() > kHeader) throw std::runtime_error("the header of " + path + " would be too long");
    out.resize(kHeader, 0);

    // Every row of kSections is written, in table order, even when its blocks are absent.
    for (const Section& s : kSections) {
        Bytes payload;
        auto record = [&payload](const Bytes& b) {
            payload.push_back(static_cast<std::uint8_t>(b.size()));
            payload.insert(payload.end(), b.begin(), b.end());
        };
        const int n = RecordCount(s, counts);
        switch (s.shape) {
            case Shape::Single: payload = block(s.command, s.address); break;
            case Shape::Records:
                // A missing record is written as a zero length byte, which LoadAtsFile turns into
                // an empty block.
                for (int i = 0; i < n; ++i) {
                    const BlockAddress a = RecordAddress(s, i);
                    record(block(a.first, a.second));
                }
                break;
            case Shape::Books:
                for (int i = 0; i < n; ++i) {
                    record(block(s.command, i));
                    record(block(s.command, i | 0x20));
                }
                break;
            case Shape::Counted: record(block(s.command, s.address)); break;
            case Shape::ProgNumbers: {
                // A file holds the first block as 240 bytes whatever the exchange's length.
                payload = block(0x40, 0x01);
                // A shorter block, such as an RD's, is zero-padded to 240, and LoadAtsFile cuts it
                // back to the RD's own length.
                if (payload.size() < kProgNumberBytes) payload.resize(kProgNumberBytes, 0);
                const Bytes second = block(0x40, 0x11);
                // The second block follows only on a KVT700, matching how LoadAtsFile splits the
                // payload.
                if (IsKvt700(counts)) payload.insert(payload.end(), second.begin(), second.end());
                break;
            }
            case Shape::Conferences:
                // At most params[0] slots, taken from the five-byte parameter copy, and no more
                // than st.conferences holds.
                for (int i = 0; i < params[0] && i < static_cast<int>(st.conferences.size()); ++i) {
                    const ConferenceSlot& slot = st.conferences[static_cast<std::size_t>(i)];
                    payload.push_back(slot.present);
                    payload.push_back(slot.entries);
                    payload.insert(payload.end(), slot.payload.begin(), slot.payload.end());
                }
                break;
        }
        // A section's length must fit in two bytes.
        if (payload.size() > 0xFFFF) throw std::runtime_error("a section of " + path + " would be too long");
        put16(out, payload.size());
        out.push_back(static_cast<std::uint8_t>(s.type));
        out.insert(out.end(), payload.begin(), payload.end());
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    // A failure to open or write the file throws.
    if (!file) throw std::runtime_error("cannot write " + path);
}

}  // namespace sim
