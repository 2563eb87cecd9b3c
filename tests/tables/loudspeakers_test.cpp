/*
 * Checks the loudspeaker (ГГС) table as the engine keeps it: channel blocks decoded into the data
 * stream's GGS records, encoded back, and moved to and from file images and the simulated
 * exchange. Each Bench holds an engine `e` and a data stream `d` for one model and a number of
 * slots. `Put` gives a slot a block and `Got` reads back what the engine then holds. Decoding
 * reads each block's first byte as the linked line and bit 0 of its second byte as the switch.
 * Encoding turns the records back into those two bytes through the same per-model numbering.
 */
#include "tables/features/loudspeakers.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/main_class.h"
#include "files/file_image.h"
#include "support/offline_engine.h"
#include "support/sim_engine.h"

namespace stanset {
namespace {

using testing::Bytes;

using Bench = testing::BlockBench<&TMainClass::GGS, &TStatusAndOptions::GGSBlocks>;

// Each case pairs a held block with the record it decodes to on that model. On KVT700-1, byte 6
// reads as port "205" and byte 0 as no port. On RD16, byte 9 reads as "210", so the mapping
// depends on the model family.
TEST(LoudspeakersCodec, ChannelsRoundTripOnBothFamilies) {
    struct Case {
        const char* model;
        std::uint8_t autoOff;
        const char* port;
        Bytes block;
    } cases[] = {
        {"KVT700-1", 0, "205", {6, 0}},
        {"KVT250", 1, "349", {150, 1}},
        {"KVT700-1", 1, "", {0, 1}},
        {"RD16", 0, "210", {9, 0}},
        {"RD32", 1, "277", {64, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model + std::string(" ") + c.port);
        Bench b(c.model, 1);
        b.Put(0, c.block);
        DecodeLoudspeakers(b.e, b.d);
        EXPECT_EQ(b.d.GGS[0].AutoOff, c.autoOff);
        EXPECT_EQ(b.d.GGS[0].LinkPort, c.port);
        // A return of 0 means every channel named a line; the GGS table is then flagged as changed
        // for writing.
        EXPECT_EQ(EncodeLoudspeakers(b.e, b.d), 0);
        EXPECT_EQ(b.Got(0), c.block);
        EXPECT_TRUE(b.e.Changed[kTabGGS]);

        // A bench with nothing put in it shows that encoding rebuilds the block from the stored
        // record alone, not from bytes held earlier.
        Bench fresh(c.model, 1);
        StoreLoudspeaker(fresh.d, 0, c.autoOff, c.port);
        EncodeLoudspeakers(fresh.e, fresh.d);
        EXPECT_EQ(fresh.Got(0), c.block);
    }
}

// 0xFF and 0xFE differ only in bit 0, and they decode to 1 and 0, so no other bit of the second
// byte counts.
TEST(LoudspeakersCodec, TheSwitchIsBitZeroAndIsWrittenAsOneByte) {
    Bench b("KVT700-1", 3);
    b.Put(0, {6, 0xFF, 0x77});  // the encoder writes the two bytes of the layout only
    b.Put(1, {6, 0xFE});
    b.Put(2, {6});              // a short block: the missing switch reads as 0
    DecodeLoudspeakers(b.e, b.d);
    EXPECT_EQ(b.d.GGS[0].AutoOff, 1);
    EXPECT_EQ(b.d.GGS[1].AutoOff, 0);
    EXPECT_EQ(b.d.GGS[2].AutoOff, 0);
    EncodeLoudspeakers(b.e, b.d);
    EXPECT_EQ(b.Got(0), (Bytes{6, 1}));
    EXPECT_EQ(b.Got(1), (Bytes{6, 0}));
    EXPECT_EQ(b.Got(2), (Bytes{6, 0}));
}

// On KVT700-1, "150" is below the line range, "abc" is no number and "600" is above the range. The
// encode returns -1 and slot 0 keeps its held {7, 1}. Slot 1 is still encoded, so one bad channel
// does not stop the others.
TEST(LoudspeakersCodec, APortThatNamesNoLineLeavesItsSlot) {
    for (const char* port : {"150", "abc", "600"}) {
        SCOPED_TRACE(port);
        Bench b("KVT700-1", 2);
        b.Put(0, {7, 1});
        StoreLoudspeaker(b.d, 0, false, port);
        StoreLoudspeaker(b.d, 1, true, "205");
        EXPECT_EQ(EncodeLoudspeakers(b.e, b.d), -1);
        EXPECT_EQ(b.Got(0), (Bytes{7, 1}));
        EXPECT_EQ(b.Got(1), (Bytes{6, 1}));
    }
}

// RD900 has no numbering plan, so decoding leaves the port text set beforehand. Encoding fails
// with -1 and does not touch the held block.
TEST(LoudspeakersCodec, AModelWithoutANumberingPlanKeepsTheRecords) {
    Bench b("RD900", 1);
    b.Put(0, {6, 1});
    b.d.GGS[0].LinkPort = "kept";
    DecodeLoudspeakers(b.e, b.d);
    EXPECT_EQ(b.d.GGS[0].LinkPort, "kept");
    EXPECT_EQ(b.d.GGSCount, 1);
    b.d.GGS[0].LinkPort = "205";
    EXPECT_EQ(EncodeLoudspeakers(b.e, b.d), -1);
    EXPECT_EQ(b.Got(0), (Bytes{6, 1}));
}

// Only slot 9 of 12 is given a block, and the count comes out as 10, one past that slot. Decoding
// also retypes the linked line's port as a loudspeaker and sets its kind text.
TEST(LoudspeakersDecode, MarksTheAttachedPortAndUsesTheSlotsThatExist) {
    Bench b("KVT700-1", 12);
    auto port = std::make_shared<TPort>();
    port->Number = 205;
    port->Kind = kPortLine;
    b.d.Ports.push_back(port);
    b.Put(9, {6, 0});
    DecodeLoudspeakers(b.e, b.d);
    EXPECT_EQ(b.d.GGSCount, 10);
    EXPECT_EQ(port->Kind, kPortGGS);
    EXPECT_EQ(port->KindText, "ГГС");
}

// The two failures give swapped codes: with no channels, a write gives -1 and a read -2. With
// channels but no answering line, a write gives -2 and a read -1. With no channels, nothing is
// sent on the line.
TEST(LoudspeakersTransfer, NoChannelsOrNoLinkGiveTheirOwnCodes) {
    Bench none("KVT700-1", 0);
    EXPECT_EQ(WriteLoudspeakers(none.e), -1);
    EXPECT_EQ(ReadLoudspeakers(none.e), -2);
    EXPECT_TRUE(none.line.Written.empty());

    Bench dead("KVT700-1", 2);
    EXPECT_EQ(WriteLoudspeakers(dead.e), -2);
    EXPECT_EQ(ReadLoudspeakers(dead.e), -1);
}

// The image stores each slot as a length byte followed by its bytes, so two 2-byte blocks become
// {2, 6, 1, 2, 150, 0}.
TEST(LoudspeakersFile, ImageRoundTripAndMalformedPayloads) {
    Bench b("KVT700-1", 2);
    b.Put(0, {6, 1});
    b.Put(1, {150, 0});
    TFileImage image(128);
    ggs::CopyToFileImage(b.e, image);
    EXPECT_EQ(Bytes(image.Bytes.begin(), image.Bytes.begin() + image.Length), (Bytes{2, 6, 1, 2, 150, 0}));

    Bench back("KVT700-1", 2);
    ASSERT_TRUE(ggs::CopyFromFileImage(back.e, image));
    EXPECT_EQ(back.Got(0), b.Got(0));
    EXPECT_EQ(back.Got(1), b.Got(1));

    // The second entry claims 3 bytes but only 1 follows. The copy is refused and slot 1 keeps
    // what it held.
    ASSERT_TRUE(image.Assign(Bytes{2, 6, 1, 3, 1}));
    EXPECT_FALSE(ggs::CopyFromFileImage(back.e, image));
    EXPECT_EQ(back.Got(1), b.Got(1));
}

class LoudspeakersSim : public ::testing::TestWithParam<const char*> {};

// Read, then re-encode with no edit, then write must leave every block on the exchange byte for
// byte as it was.
TEST_P(LoudspeakersSim, ReadDecodeEncodeWriteLeavesTheExchangeAsItWas) {
    testing::SimEngine sim({GetParam(), "24,7"});
    sim.Select({&TDataStream::SelGGS});
    ASSERT_EQ(sim.ReadAll(), 1);
    const bool kvt = std::string(GetParam()).starts_with("KVT");
    const TDataStream& d = *sim.data;
    ASSERT_EQ(d.GGSCount, kvt ? 6 : 2);
    EXPECT_EQ(d.GGS[0].LinkPort, kvt ? "257" : "286");
    EXPECT_EQ(d.GGS[0].AutoOff, 0);
    if (kvt) {
        EXPECT_EQ(d.GGS[2].AutoOff, 1);
    }

    std::vector<sim::Bytes> held;
    for (int i = 0; i < d.GGSCount; ++i) held.push_back(sim.Held(0x5C, i));
    EXPECT_EQ(EncodeLoudspeakers(*sim.engine, *sim.data), 0);
    // Erasing slot 0 on the exchange means the final comparison passes only if the write really
    // sends that block again.
    sim.ChangeExchange([](sim::ExchangeState& s) { s.blocks.erase({0x5C, 0}); });
    ASSERT_EQ(sim.WriteAll(), 1);
    for (int i = 0; i < d.GGSCount; ++i) EXPECT_EQ(sim.Held(0x5C, i), held[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Models, LoudspeakersSim, ::testing::Values("KVT700-1", "RD32"));

// A 65-byte block in slot 4 makes the read give up. The counts are all zeroed and no channel keeps
// a port, rather than the table being partly filled.
TEST(LoudspeakersSimFaults, ATimeOutLeavesChannelsWithoutAPortAndARefusedWriteIsATimeOut) {
    testing::SimEngine sim;
    sim.Select({&TDataStream::SelGGS});
    sim.ChangeExchange([](sim::ExchangeState& s) { s.blocks[{0x5C, 4}] = sim::Bytes(65, 1); });
    ASSERT_EQ(sim.ReadAll(), 0);
    EXPECT_TRUE(sim.ui.Showed("Не могу прочитать таблицу ГГС-ов. Выход по time-out"));
    EXPECT_TRUE(std::all_of(sim.engine->GGS.Counts.begin(), sim.engine->GGS.Counts.end(), [](auto n) { return n == 0; }));
    EXPECT_EQ(sim.data->GGS[0].LinkPort, "");

    // A refused write surfaces as -5, the same code as a time-out.
    sim.exchange->SetFaults({.refuseWrites = -1});
    EXPECT_EQ(WriteLoudspeakers(*sim.engine), -5);
}

}  // namespace
}  // namespace stanset
