// The group phone books: twenty books of two halves each.
#include "phonebooks/group_books.h"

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
using testing::PayloadOf;
using testing::SetBlock;

// Maps a block index to the address the sample uses: the book is block / 2, and a second-half
// block adds 0x20. For example, block 5, the second half of book 2, gives 0x22.
int HalfAddress(int block) { return (block / 2) | (block % 2 ? 0x20 : 0); }

TEST(GroupBooks, RecordRoundTrip) {
    struct Case {
        int book, entry;
        const char* number;
        const char* readBack;
    } cases[] = {
        {0, 0, "84950001111", "84950001111"},
        {0, 19, "1234567890123456", "1234567890123456"},
        {3, 10, "*70#", "*70#"},
        {7, 9, "8p4950004444", "8P4950004444"},
        {19, 11, "0", ""},
        {19, 12, "t1", "T1"},
    };
    Offline o;
    for (const Case& c : cases) o.d.GroupBooks[c.book].Numbers[c.entry] = c.number;
    EncodeGroupBooks(o.e, o.d);
    EXPECT_TRUE(o.e.Changed[kTabGroupBooks]);
    // Entry 10 of book 3 opens block B of book 3.
    EXPECT_EQ(PayloadOf(o.e.GroupBooks, 7), (Bytes{0xB7, 0xAC, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Block 6, book 3's first half, has no entries set, so it stays ten zeros.
    EXPECT_EQ(PayloadOf(o.e.GroupBooks, 6), Bytes(10, 0));
    EXPECT_EQ(PayloadOf(o.e.GroupBooks, 10), Bytes(10, 0));  // an empty book: ten zeros a half
    EXPECT_EQ(PayloadOf(o.e.GroupBooks, 11), Bytes(10, 0));

    TDataStream back;
    // Count and a slot past the twenty entries are preset to show that decoding resets both.
    back.GroupBooks[5].Count = 3;
    back.GroupBooks[5].Numbers[20] = "stale";
    DecodeGroupBooks(o.e, back);
    for (const Case& c : cases) EXPECT_EQ(back.GroupBooks[c.book].Numbers[c.entry], c.readBack);
    EXPECT_EQ(back.GroupBooks[5].Count, 20);
    EXPECT_EQ(back.GroupBooks[5].Numbers[20], "");
    EXPECT_EQ(back.GroupBooks[3].Numbers[0], "");
}

TEST(GroupBooks, SampleBlocksRoundTripByteForByte) {
    for (const char* model : {"KVT250", "RD32"}) {
        SCOPED_TRACE(model);
        const sim::ExchangeState s = sim::MakeSample({model, "24,3"});
        Offline o;
        // Each of the forty blocks is taken from the sample at its half address.
        for (int b = 0; b < 40; ++b) SetBlock(o.e.GroupBooks, b, s.blocks.at({0x58, HalfAddress(b)}));
        DecodeGroupBooks(o.e, o.d);
        EXPECT_EQ(o.d.GroupBooks[3].Numbers[0], "*70#");
        EncodeGroupBooks(o.e, o.d);
        for (int b = 0; b < 40; ++b) EXPECT_EQ(PayloadOf(o.e.GroupBooks, b), s.blocks.at({0x58, HalfAddress(b)})) << b;
    }
}

TEST(GroupBooks, DamagedHalvesStayInTheirRange) {
    Offline o;
    // Twelve entries go into a half that holds ten. Entries 0 to 9 of book 0 come from block 0,
    // and the two extra are dropped rather than becoming entries 10 and 11.
    Bytes many;  // twelve entries
    for (int i = 0; i < 12; ++i) many.insert(many.end(), {0x44, 0x00});
    SetBlock(o.e.GroupBooks, 0, many);
    SetBlock(o.e.GroupBooks, 1, {0x55, 0x00});
    // Block 3 is book 1's second half. It has no terminators and a count of 300 beyond the slot,
    // so it fills entries 10 to 19 with eight 0x66 bytes each, and entry 19 reads as sixteen
    // sixes.
    SetBlock(o.e.GroupBooks, 3, Bytes(255, 0x66));
    o.e.GroupBooks.Counts[3] = 300;
    DecodeGroupBooks(o.e, o.d);
    EXPECT_EQ(o.d.GroupBooks[0].Numbers[9], "44");
    EXPECT_EQ(o.d.GroupBooks[0].Numbers[10], "55");
    EXPECT_EQ(o.d.GroupBooks[0].Numbers[11], "");
    EXPECT_EQ(o.d.GroupBooks[1].Numbers[19], "6666666666666666");
    for (int i = 20; i < 100; ++i) ASSERT_EQ(o.d.GroupBooks[1].Numbers[i], "") << i;
}

TEST(GroupBooks, ListItems) {
    // A list item shows the book index plus ten, two spaces, and then the name.
    EXPECT_EQ(GroupBookItem(2, "Склад"), "12  Склад");
    struct Case {
        const char* item;
        int book;
    } cases[] = {{"12  Склад", 2}, {"10", 0}, {"29  ", 19}, {"30  x", -1}, {"09", -1}, {"1", -1}, {"", -1}, {"x1", -1}};
    // Only items that start with two digits from 10 to 29 map back to a book. Shorter items, items
    // with a non-digit and out-of-range numbers give -1.
    for (const Case& c : cases) EXPECT_EQ(GroupBookOfItem(c.item), c.book) << c.item;
}

TEST(GroupBooks, FileImage) {
    Offline o;
    o.d.GroupBooks[0].Numbers[0] = "112";
    o.d.GroupBooks[19].Numbers[19] = "1234567890123456";
    EncodeGroupBooks(o.e, o.d);
    TFileImage file(10000);
    groupbooks::CopyToFileImage(o.e, file);
    // The section is forty length bytes followed by the halves. Book 0's first half holds "112" in
    // three bytes plus nine empty entries (12), thirty-eight halves are empty at ten bytes each,
    // and book 19's second half has nine empty entries and sixteen digits in eight bytes (17).
    ASSERT_EQ(file.Length, 40 + 12 + 38 * 10 + 17);
    EXPECT_EQ(file.Bytes[0], 12);  // book 0, half A
    // Byte 13 is the second length byte, since one length byte and twelve data bytes come before
    // it.
    EXPECT_EQ(file.Bytes[13], 10);  // book 0, half B

    Offline loaded;
    ASSERT_TRUE(groupbooks::CopyFromFileImage(loaded.e, file));
    for (int b = 0; b < 40; ++b) EXPECT_EQ(PayloadOf(loaded.e.GroupBooks, b), PayloadOf(o.e.GroupBooks, b)) << b;

    const Bytes whole(file.Bytes.begin(), file.Bytes.begin() + file.Length);
    // {0, 0, 3, 0x11} gives two empty halves, then a half that announces three bytes but supplies
    // only one.
    for (const Bytes& bad : {Bytes(whole.begin(), whole.end() - 1), Bytes{0, 0, 3, 0x11}}) {
        TFileImage f(10000);
        ASSERT_TRUE(f.Assign(bad));
        EXPECT_FALSE(groupbooks::CopyFromFileImage(loaded.e, f));
        EXPECT_EQ(PayloadOf(loaded.e.GroupBooks, 39), PayloadOf(o.e.GroupBooks, 39));
    }

    // Missing halves at the end come out empty; a file without the section clears all.
    TFileImage first(10000);
    // The first 13 bytes are only book 0's first-half record, so the other 39 halves load with
    // count 0.
    ASSERT_TRUE(first.Assign(Bytes(whole.begin(), whole.begin() + 13)));
    EXPECT_TRUE(groupbooks::CopyFromFileImage(loaded.e, first));
    EXPECT_EQ(PayloadOf(loaded.e.GroupBooks, 0), PayloadOf(o.e.GroupBooks, 0));
    EXPECT_EQ(loaded.e.GroupBooks.Counts[1], 0);
    EXPECT_EQ(loaded.e.GroupBooks.Counts[39], 0);
    EXPECT_TRUE(groupbooks::CopyFromFileImage(loaded.e, TFileImage(10000)));
    EXPECT_EQ(loaded.e.GroupBooks.Counts, std::vector<std::uint16_t>(40, 0));
}

TEST(GroupBooks, ReadEditAndWriteTheExchange) {
    testing::SimEngine sim;
    sim.Select({&TDataStream::SelGroupBooks});
    ASSERT_EQ(sim.ReadAll(), 1);
    const auto& books = sim.data->GroupBooks;
    EXPECT_EQ(books[0].Numbers[0], "84950001111");
    EXPECT_EQ(books[0].Numbers[10], "84950001111");
    EXPECT_EQ(books[3].Numbers[1], "8P4950004444");
    EXPECT_EQ(books[3].Numbers[4], "89998887766");
    EXPECT_EQ(books[3].Numbers[5], "");
    EXPECT_EQ(books[6].Numbers[16], "84957770000");
    EXPECT_EQ(books[9].Numbers[0], "");
    EXPECT_EQ(books[9].Count, 20);

    Bytes held[40];
    for (int b = 0; b < 40; ++b) held[b] = sim.Held(0x58, HalfAddress(b));
    sim.ChangeExchange([](sim::ExchangeState& s) {
        for (int b = 0; b < 40; ++b) s.blocks[{0x58, HalfAddress(b)}] = Bytes(10, 0);
    });
    DecodeGroupBooks(*sim.engine, *sim.data);
    EncodeGroupBooks(*sim.engine, *sim.data);
    ASSERT_EQ(sim.WriteAll(), 1);
    for (int b = 0; b < 40; ++b) EXPECT_EQ(sim.Held(0x58, HalfAddress(b)), held[b]) << b;

    // An edit of group 12's book changes book 2 only; every book is still written.
    sim.data->GroupBooks[2].Numbers[19] = "#";
    EncodeGroupBooks(*sim.engine, *sim.data);
    sim.exchange->ClearTranscript();
    ASSERT_EQ(sim.WriteAll(), 1);
    int writes = 0;
    // rfind with position 0 tests whether the line starts with the prefix. One such line per block
    // gives 40, so every book is written although only one changed.
    for (const auto& line : sim.exchange->Transcript()) writes += line.rfind("write d8", 0) == 0;
    EXPECT_EQ(writes, 40);
    const Bytes b2 = sim.Held(0x58, 0x22);
    // "#" packs as 0xC0 and is closed by 0x00, as the last entry of block 5 at address 0x22.
    EXPECT_EQ(Bytes(b2.end() - 2, b2.end()), (Bytes{0xC0, 0x00}));
    for (int b = 0; b < 40; ++b) {
        // Every block except 5 must still hold what was first read.
        if (b != 5) {
            EXPECT_EQ(sim.Held(0x58, HalfAddress(b)), held[b]) << b;
        }
    }
}

TEST(GroupBooks, TimeOutAndRefusedWrite) {
    testing::SimEngine sim;
    sim.Select({&TDataStream::SelGroupBooks});
    ASSERT_EQ(sim.ReadAll(), 1);

    sim.exchange->SetFaults({.badSum = -1});
    EXPECT_EQ(ReadGroupBooks(*sim.engine), kTimeOut);
    // The timed-out read zeroes all forty slots and their counts.
    EXPECT_EQ(sim.engine->GroupBooks.Bytes, Bytes(40 * 255, 0));
    EXPECT_EQ(sim.engine->GroupBooks.Counts, std::vector<std::uint16_t>(40, 0));
    DecodeGroupBooks(*sim.engine, *sim.data);
    EXPECT_EQ(sim.data->GroupBooks[0].Numbers[0], "");

    sim.exchange->SetFaults({.refuseWrites = -1});
    EXPECT_EQ(sim.WriteAll(), 0);
    EXPECT_TRUE(sim.ui.Showed("Не могу записать групповые зап. книжки, нет связи с АТС."));
    // The refused write leaves book 0's first half on the exchange as it was read.
    EXPECT_NE(sim.Held(0x58, 0), Bytes(10, 0));
}

}  // namespace
}  // namespace stanset
