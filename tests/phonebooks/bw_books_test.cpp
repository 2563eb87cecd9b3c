// The black and white book: sixty numbers of up to four packed bytes in one block.
#include "phonebooks/bw_books.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/main_class.h"
#include "exchange_state.h"
#include "files/file_image.h"
#include "support/offline_engine.h"
#include "support/sim_engine.h"

namespace stanset {
namespace {

using testing::Bytes;
using testing::Offline;

// Returns a copy of the bytes Payload gives for block 0, which is this book's only block.
Bytes Block(const TRawImage& image) {
    const auto p = image.Payload(0);
    return {p.begin(), p.end()};
}

// Zeroes the whole slot before copying, so nothing from earlier content survives past the new end,
// then sets the count to the number of bytes given.
void SetBlock(TRawImage& image, const Bytes& bytes) {
    std::fill(image.Bytes.begin(), image.Bytes.end(), 0);
    std::copy(bytes.begin(), bytes.end(), image.Bytes.begin());
    image.Counts[0] = static_cast<std::uint16_t>(bytes.size());
}

// Per the rows, each entry packs two characters a byte into at most four bytes. A shorter entry is
// closed by a 0x00 byte and an odd length leaves a zero low nibble, while a four-byte entry gets
// no terminator. For example, "120" gives 0x12, 0xA0, then 0x00.
TEST(BWBooks, EntryLayouts) {
    struct Case {
        const char* number;
        Bytes packed;  // as the only entry of the book, before the 59 empty ones
        const char* readBack;
    } cases[] = {
        {"12345678", {0x12, 0x34, 0x56, 0x78}, "12345678"},
        {"1234567", {0x12, 0x34, 0x56, 0x70}, "1234567"},
        {"120", {0x12, 0xA0, 0x00}, "120"},
        {"8809#", {0x88, 0xA9, 0xC0, 0x00}, "8809#"},
        {"*#06", {0xBC, 0xA6, 0x00}, "*#06"},
        {"p1a2t", {0xD1, 0xE2, 0xF0, 0x00}, "P1A2T"},
        {"0", {0xA0, 0x00}, "0"},
        {"123456789", {0x12, 0x34, 0x56, 0x78}, "12345678"},  // a ninth character has no room
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        Offline o;
        o.d.BWBook.Numbers[0] = c.number;
        EncodeBWBook(o.e, o.d);
        Bytes expected = c.packed;
        // Each of the other 59 entries is empty and is stored as a single zero byte.
        expected.insert(expected.end(), 59, 0);
        EXPECT_EQ(Block(o.e.BWBooks), expected);
        TDataStream back;
        DecodeBWBook(o.e, back);
        EXPECT_EQ(back.BWBook.Numbers[0], c.readBack);
        EXPECT_EQ(back.BWBook.Numbers[1], "");
    }
}

TEST(BWBooks, RecordRoundTripKeepsSectionsAndPositions) {
    Offline o;
    // An all-empty book encodes to sixty zero bytes, one terminator per entry.
    EncodeBWBook(o.e, o.d);
    EXPECT_TRUE(o.e.Changed[kTabBWBooks]);
    EXPECT_EQ(Block(o.e.BWBooks), Bytes(60, 0));

    const std::pair<int, const char*> entries[] = {
        {0, "112"}, {1, "12345678"}, {2, "1234567"}, {9, "*"}, {31, "#"}, {58, "8803"}, {59, "*#06#"},
    };
    for (auto [i, n] : entries) o.d.BWBook.Numbers[i] = n;
    // Index 60 is past the sixty book entries, so the encoder must ignore it and it reads back
    // empty.
    o.d.BWBook.Numbers[60] = "999";  // not a book entry
    EncodeBWBook(o.e, o.d);
    TDataStream back;
    // Count is preset to a wrong value to show that the decoder sets it to 60 itself.
    back.BWBook.Count = 7;
    DecodeBWBook(o.e, back);
    EXPECT_EQ(back.BWBook.Count, 60);
    // The loop covers 100 slots, so slots 60 to 99 must come back empty as well.
    for (int i = 0; i < 100; ++i) {
        std::string want;
        for (auto [k, n] : entries)
            if (k == i) want = n;
        EXPECT_EQ(back.BWBook.Numbers[i], want) << i;
    }
}

TEST(BWBooks, SampleBlocksRoundTripByteForByte) {
    // Blocks from two sample exchanges of different models must come back from decode and encode
    // exactly as held.
    for (sim::SampleOptions s : {sim::SampleOptions{"KVT700-1", "24,7"}, sim::SampleOptions{"RD32", "24,4"}}) {
        SCOPED_TRACE(s.model);
        const Bytes held = sim::MakeSample(s).blocks.at({0x40, 0x13});
        Offline o;
        SetBlock(o.e.BWBooks, held);
        DecodeBWBook(o.e, o.d);
        EXPECT_EQ(o.d.BWBook.Numbers[53], "*#06#");
        EncodeBWBook(o.e, o.d);
        EXPECT_EQ(Block(o.e.BWBooks), held);
    }
}

TEST(BWBooks, DamagedBlocks) {
    struct Case {
        const char* what;
        Bytes block;
        std::vector<std::string> first;  // entries 0, 1, 2
    } cases[] = {
        {"a four-byte entry needs no terminator", {0x12, 0x34, 0x56, 0x78, 0x00, 0x9A, 0x00}, {"12345678", "", "90"}},
        {"a filler nibble ends the entry and its next byte", {0x12, 0x30, 0x45, 0x00, 0x67}, {"123", "", "67"}},
        {"the last byte ends the block", {0x00, 0x5B}, {"", "5*", ""}},
        {"a zero high nibble is a filler", {0x05, 0x00, 0x11}, {"5", "11", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Offline o;
        SetBlock(o.e.BWBooks, c.block);
        DecodeBWBook(o.e, o.d);
        EXPECT_EQ((std::vector<std::string>{o.d.BWBook.Numbers[0], o.d.BWBook.Numbers[1], o.d.BWBook.Numbers[2]}),
                  c.first);
    }

    // More entries than the book has, and a count beyond the slot: the sixty are kept.
    Offline o;
    Bytes many;
    // Each 0x10, 0x00 pair is a one-character entry "1".
    for (int i = 0; i < 120; ++i) many.insert(many.end(), {0x10, 0x00});
    SetBlock(o.e.BWBooks, Bytes(many.begin(), many.begin() + 255));
    // A count of 1000 is more than the slot holds, so decoding must stay within the slot.
    o.e.BWBooks.Counts[0] = 1000;
    DecodeBWBook(o.e, o.d);
    // Entry 59 is still filled, while nothing spills into slots 60 and beyond.
    EXPECT_EQ(o.d.BWBook.Numbers[59], "1");
    for (int i = 60; i < 100; ++i) ASSERT_EQ(o.d.BWBook.Numbers[i], "") << i;
}

TEST(BWBooks, FileImage) {
    Offline o;
    o.d.BWBook.Numbers[5] = "8800";
    EncodeBWBook(o.e, o.d);
    TFileImage file(1000);
    bwbooks::CopyToFileImage(o.e, file);
    // "8800" packs as 0x88, 0xAA and the 0x00 terminator, three bytes, and 59 empty entries bring
    // the block to 62. The section is one length byte followed by those 62 bytes.
    ASSERT_EQ(file.Length, 1 + 62);
    EXPECT_EQ(file.Bytes[0], 62);

    Offline loaded;
    ASSERT_TRUE(bwbooks::CopyFromFileImage(loaded.e, file));
    EXPECT_EQ(Block(loaded.e.BWBooks), Block(o.e.BWBooks));

    const Bytes whole(file.Bytes.begin(), file.Bytes.begin() + file.Length);
    // A section one byte short, and a length byte of 0xFF with nothing behind it, are both
    // refused, and the book loaded earlier stays as it was.
    for (const Bytes& bad : {Bytes(whole.begin(), whole.end() - 1), Bytes{0xFF}}) {
        TFileImage f(1000);
        ASSERT_TRUE(f.Assign(bad));
        EXPECT_FALSE(bwbooks::CopyFromFileImage(loaded.e, f));
        EXPECT_EQ(Block(loaded.e.BWBooks), Block(o.e.BWBooks));
    }

    // Bytes behind the block are ignored; a file without the section clears the book.
    TFileImage tail(1000);
    // One byte past the section is ignored: the load succeeds with the same block.
    Bytes extra = whole;
    extra.push_back(7);
    ASSERT_TRUE(tail.Assign(extra));
    EXPECT_TRUE(bwbooks::CopyFromFileImage(loaded.e, tail));
    EXPECT_EQ(Block(loaded.e.BWBooks), Block(o.e.BWBooks));
    // A default TFileImage holds no section. That still counts as success, and the book's count
    // becomes 0.
    EXPECT_TRUE(bwbooks::CopyFromFileImage(loaded.e, TFileImage(1000)));
    EXPECT_EQ(loaded.e.BWBooks.Counts[0], 0);
}

TEST(BWBooks, ReadEditAndWriteTheExchange) {
    testing::SimEngine sim;
    sim.Select({&TDataStream::SelBWBooks});
    // With only the black and white books selected, ReadAll is expected to return 1.
    ASSERT_EQ(sim.ReadAll(), 1);
    const TDSBW_ExtNum& book = sim.data->BWBook;
    EXPECT_EQ(book.Numbers[0], "112");
    EXPECT_EQ(book.Numbers[4], "104");
    EXPECT_EQ(book.Numbers[5], "");
    EXPECT_EQ(book.Numbers[11], "8804");
    EXPECT_EQ(book.Numbers[31], "84957654");
    EXPECT_EQ(book.Numbers[40], "");
    EXPECT_EQ(book.Numbers[50], "8809");
    EXPECT_EQ(book.Numbers[53], "*#06#");

    const Bytes held = sim.Held(0x40, 0x13);
    // The exchange's copy is blanked, while the engine's image still holds what was read.
    // Decoding, encoding and writing must therefore restore the held bytes exactly.
    sim.ChangeExchange([](sim::ExchangeState& s) { s.blocks[{0x40, 0x13}] = Bytes(60, 0); });
    DecodeBWBook(*sim.engine, *sim.data);
    EncodeBWBook(*sim.engine, *sim.data);
    ASSERT_EQ(sim.WriteAll(), 1);
    EXPECT_EQ(sim.Held(0x40, 0x13), held);
    // A successful write leaves the changed flag cleared.
    EXPECT_FALSE(sim.engine->Changed[kTabBWBooks]);

    sim.data->BWBook.Numbers[59] = "0";
    EncodeBWBook(*sim.engine, *sim.data);
    ASSERT_EQ(sim.WriteAll(), 1);
    const Bytes now = sim.Held(0x40, 0x13);
    // "0" in entry 59 packs as 0xA0 followed by the 0x00 terminator, which are the block's last
    // two bytes.
    EXPECT_EQ(Bytes(now.end() - 2, now.end()), (Bytes{0xA0, 0x00}));
}

TEST(BWBooks, TimeOutAndRefusedWrite) {
    testing::SimEngine sim;
    sim.Select({&TDataStream::SelBWBooks});
    ASSERT_EQ(sim.ReadAll(), 1);

    // With the bad-checksum fault set, the read times out, and the image is zeroed over its whole
    // 255-byte slot with count 0, not left as it was.
    sim.exchange->SetFaults({.badSum = -1});
    EXPECT_EQ(ReadBWBook(*sim.engine), kTimeOut);
    EXPECT_EQ(sim.engine->BWBooks.Bytes, Bytes(255, 0));
    EXPECT_EQ(sim.engine->BWBooks.Counts[0], 0);
    DecodeBWBook(*sim.engine, *sim.data);
    EXPECT_EQ(sim.data->BWBook.Numbers[0], "");
    // Decoding the zeroed image gives empty entries, and Count is still 60.
    EXPECT_EQ(sim.data->BWBook.Count, 60);

    sim.exchange->SetFaults({.refuseWrites = -1});
    EXPECT_EQ(sim.WriteAll(), 0);
    EXPECT_TRUE(sim.ui.Showed("Не могу записать черно-белые зап. книжки, нет связи с АТС."));
    // The refused write leaves the exchange's block as it was read, so it is not sixty zeros.
    EXPECT_NE(sim.Held(0x40, 0x13), Bytes(60, 0));
}

}  // namespace
}  // namespace stanset
