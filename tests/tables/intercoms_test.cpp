/*
 * Tests the intercom table: the door-opening code packed two digits to a byte, decoding and
 * encoding of intercom blocks across models, the store rules and their return codes, marking of
 * attached ports, transfer codes, the file image and the simulated exchange. Bench holds an engine
 * that has a model and an intercom count but no exchange. Put places a block and raises BlocksRead
 * so decoding covers it, and Got reads the payload back. As the cases lay it out, a block is a
 * switch byte (bit 0 AllALOpening, bit 1 ResetInCall, bit 2 DTMFOpening), then the day table, the
 * night table, a port byte and the packed code.
 */
#include "tables/features/intercoms.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/main_class.h"
#include "files/file_image.h"
#include "support/fake_line.h"
#include "support/recording_ui.h"
#include "support/sim_engine.h"
#include "support/temp_dir.h"

namespace stanset {
namespace {

using Bytes = std::vector<std::uint8_t>;

// An engine without an exchange: the codecs only need its identity and images.
struct Bench {
    // IntercomBlocks sets how many intercom blocks the engine expects; decoding caps it at the
    // slots there are.
    explicit Bench(const std::string& model, int intercoms = 4) {
        e.Identity.Model = model;
        e.Identity.IntercomBlocks = static_cast<std::uint16_t>(intercoms);
    }
    void Put(int i, const Bytes& block) {
        std::copy(block.begin(), block.end(), e.Intercoms.Block(i).begin());
        e.Intercoms.Counts[i] = static_cast<std::uint16_t>(block.size());
        // BlocksRead is raised to cover i and never lowered, so blocks put out of order all count.
        e.Intercoms.BlocksRead = std::max(e.Intercoms.BlocksRead, i + 1);
    }
    Bytes Got(int i) const {
        const auto p = e.Intercoms.Payload(i);
        return {p.begin(), p.end()};
    }
    testing::TempDir dir;
    testing::RecordingUI ui;
    testing::FakeLine line;
    // e is declared after dir, ui and line, so they are built before its initializer uses them.
    TMainClass e{ui, {dir.Path(), "", &line}};
    TDataStream d;
};

// Compares the seven fields the cases set, in aggregate order: the three switches, the day and
// night tables, the port and the code.
bool Same(const TDf& a, const TDf& b) {
    return a.AllALOpening == b.AllALOpening && a.ResetInCall == b.ResetInCall && a.DTMFOpening == b.DTMFOpening &&
           a.DayTable == b.DayTable && a.NightTable == b.NightTable && a.LinkPort == b.LinkPort &&
           a.OpenCode == b.OpenCode;
}

TEST(IntercomsCode, PacksTwoDigitsAByteAndUnpacksBack) {
    struct Case {
        const char* code;
        Bytes bytes;
    } cases[] = {
        {"1203", {0x12, 0xA3}}, {"10", {0x1A}},          {"123", {0x12, 0x30}},
        {"", {}},               {"000", {0xAA, 0xA0}},   {"987654", {0x98, 0x76, 0x54}},
    };
    // A 0 digit is nibble A, and an odd count ends with nibble 0. So 10 gives 0x1A, 123 gives 0x12
    // 0x30 and 000 gives 0xAA 0xA0. The empty code takes no byte.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Three bytes hold the longest code, six digits.
        std::uint8_t out[3] = {};
        const std::size_t n = PackOpenCode(c.code, out);
        EXPECT_EQ(Bytes(out, out + n), c.bytes);
        EXPECT_EQ(UnpackOpenCode(c.bytes), c.code);
    }
    std::uint8_t out[3] = {};
    // A non-digit packs nothing and returns 0.
    EXPECT_EQ(PackOpenCode("12a", out), 0u);
}

TEST(IntercomsCodec, RecordsAndBlocksRoundTripOnBothFamilies) {
    struct Case {
        const char* model;
        TDf record;
        Bytes block;
    } cases[] = {
        {"KVT700-1", {1, 0, 1, "3", "4", "205", "1203"}, {0x05, 3, 4, 6, 0x12, 0xA3}},
        {"KVT250", {0, 1, 0, "", "48", "", ""}, {0x02, 0, 48, 0}},
        {"KVT700-1", {1, 1, 1, "50", "", "349", "123456"}, {0x07, 50, 0, 150, 0x12, 0x34, 0x56}},
        {"RD16", {0, 0, 1, "1", "2", "210", "10"}, {0x04, 1, 2, 9, 0x1A}},
        {"RD32", {1, 0, 0, "20", "20", "277", "123"}, {0x01, 20, 20, 64, 0x12, 0x30}},
        // Bits 3-7 are the exchange's and survive.
        {"KVT700-1", {1, 0, 0, "", "", "", ""}, {0xF9, 0, 0, 0}},
    };
    // Port texts map to bytes by model. On KVT700-1, 205 gives 6 and 349 gives 150; on RD16, 210
    // gives 9; on RD32, 277 gives 64. An empty text gives 0, and an empty code adds no byte, so
    // such a block is four bytes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model + std::string(" ") + c.record.LinkPort);
        Bench b(c.model, 1);
        b.Put(0, c.block);
        DecodeIntercoms(b.e, b.d);
        EXPECT_TRUE(Same(b.d.Intercoms[0], c.record));
        EXPECT_EQ(EncodeIntercoms(b.e, b.d), 0);
        EXPECT_EQ(b.Got(0), c.block);

        // This half starts from the record alone, so encoding builds the block with nothing held
        // and must still mark the table changed.
        Bench fresh(c.model, 1);
        fresh.d.Intercoms[0] = c.record;
        fresh.d.IntercomCount = 1;
        EncodeIntercoms(fresh.e, fresh.d);
        DecodeIntercoms(fresh.e, fresh.d);
        EXPECT_TRUE(Same(fresh.d.Intercoms[0], c.record));
        EXPECT_TRUE(fresh.e.Changed[kTabIntercoms]);
    }
}

TEST(IntercomsCodec, ClearingASwitchKeepsTheExchangesBits) {
    Bench b("KVT700-1", 1);
    b.Put(0, {0xF9, 0, 0, 0});
    DecodeIntercoms(b.e, b.d);
    ASSERT_EQ(StoreIntercom(b.d, 0, false, false, false, "", "", "", ""), 1);
    EncodeIntercoms(b.e, b.d);
    // Only bit 0 clears; bits 3-7 come from the held block.
    EXPECT_EQ(b.Got(0), (Bytes{0xF8, 0, 0, 0}));
}

TEST(IntercomsCodec, ShortOrLongBlocksDecodeWithoutReadingPastThem) {
    Bench b("KVT700-1", 3);
    // A one-byte block gives the switches only, and the other fields stay empty.
    b.Put(0, {0x07});
    b.Put(1, Bytes(64, 0x99));
    DecodeIntercoms(b.e, b.d);
    EXPECT_TRUE(Same(b.d.Intercoms[0], TDf{1, 1, 1, "", "", "", ""}));
    // Port byte 0x99 is 153, read as 352 on KVT700-1 (153 + 199). The 60 code bytes give 120
    // digits.
    EXPECT_EQ(b.d.Intercoms[1].LinkPort, "352");
    EXPECT_EQ(b.d.Intercoms[1].OpenCode.size(), 120u);
    // Intercom 2 was never put, so its count is 0 and it decodes to the default record.
    EXPECT_TRUE(Same(b.d.Intercoms[2], TDf{}));
    // A code that no intercom can hold keeps its bytes rather than being cut.
    const Bytes before = b.Got(1);
    EXPECT_EQ(EncodeIntercoms(b.e, b.d), -1);
    EXPECT_EQ(b.Got(1), before);
}

TEST(IntercomsCodec, TextsThatNameNoByteKeepWhatTheBlockHeld) {
    struct Case {
        const char* day;
        const char* port;
    } cases[] = {{"300", "205"}, {"x", "205"}, {"3", "abc"}, {"3", "150"}, {"3", "600"}};
    // Each case has one text that names no byte. 300 is above a byte, x and abc are not numbers,
    // and 150 and 600 fall outside the port bytes.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.day) + " " + c.port);
        Bench b("KVT700-1", 1);
        b.Put(0, {0x00, 7, 8, 9});
        DecodeIntercoms(b.e, b.d);
        b.d.Intercoms[0].DayTable = c.day;
        b.d.Intercoms[0].LinkPort = c.port;
        EXPECT_EQ(EncodeIntercoms(b.e, b.d), -1);
        const Bytes got = b.Got(0);
        // The bad field keeps the block's byte (7 or 9), while the good one is written (day 3, or
        // port 205 as 6).
        EXPECT_EQ(got[1], std::string(c.day) == "3" ? 3 : 7);
        EXPECT_EQ(got[3], std::string(c.port) == "205" ? 6 : 9);
    }
}

TEST(IntercomsStore, TheCodeRules) {
    struct Case {
        const char* code;
        int result;
        const char* stored;
    } cases[] = {
        {"", 1, ""},          {"123456", 1, "123456"}, {"1234567", -2, "55"}, {"12a", -1, "12a"},
        {" 123", 1, ""},      {"123  ", 1, "123"},     {"123456  ", 1, "123456"},
    };
    // Per these cases: 1 means stored; -2 means too long, with the old 55 kept; -1 means a
    // non-digit, with the text still stored. Trailing spaces are dropped.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        TDataStream d;
        d.Intercoms[2].OpenCode = "55";
        EXPECT_EQ(StoreIntercom(d, 2, true, false, true, "3", "", "205", c.code), c.result);
        EXPECT_EQ(d.Intercoms[2].OpenCode, c.stored);
        // The other fields are stored whatever the code.
        EXPECT_TRUE(Same(d.Intercoms[2], TDf{1, 0, 1, "3", "", "205", d.Intercoms[2].OpenCode}));
    }
    TDataStream d;
    // Indices 64 and -1 lie outside the slots and give -3.
    EXPECT_EQ(StoreIntercom(d, 64, true, true, true, "", "", "", ""), -3);
    EXPECT_EQ(StoreIntercom(d, -1, true, true, true, "", "", "", ""), -3);
}

TEST(IntercomsDecode, MarksTheAttachedPort) {
    Bench b("KVT700-1", 2);
    for (int n : {205, 206}) {
        auto port = std::make_shared<TPort>();
        port->Number = n;
        port->Kind = kPortLine;
        port->KindText = "AL";
        b.d.Ports.push_back(port);
    }
    // Port byte 6 is port 205 on KVT700-1; byte 0 attaches no port.
    b.Put(0, {0, 0, 0, 6});
    b.Put(1, {0, 0, 0, 0});
    DecodeIntercoms(b.e, b.d);
    EXPECT_EQ(b.d.Ports[0]->Kind, kPortIntercom);
    EXPECT_EQ(b.d.Ports[0]->KindText, "Дф");
    EXPECT_EQ(b.d.Ports[1]->Kind, kPortLine);
}

TEST(IntercomsDecode, CountsAboveTheSlotsUseTheSlots) {
    // Twelve blocks are asked for and ten slots used. Decoding caps the count at 10, and encoding
    // counts no more than ten blocks even with a count of 64.
    Bench b("KVT700-1", 12);
    DecodeIntercoms(b.e, b.d);
    EXPECT_EQ(b.d.IntercomCount, 10);
    b.d.IntercomCount = 64;
    EncodeIntercoms(b.e, b.d);
    EXPECT_EQ(b.e.Intercoms.BlocksRead, 10);
}

TEST(IntercomsTransfer, NoIntercomsOrNoLinkGiveTheirOwnCodes) {
    Bench none("KVT700-1", 0);
    // With no intercoms, Write gives -1 and Read gives -2, and nothing reaches the line. A line
    // that never answers gives the reverse: -2 and -1.
    EXPECT_EQ(WriteIntercoms(none.e), -1);
    EXPECT_EQ(ReadIntercoms(none.e), -2);
    EXPECT_TRUE(none.line.Written.empty());

    Bench dead("KVT700-1", 2);  // the fake line never answers a probe
    EXPECT_EQ(WriteIntercoms(dead.e), -2);
    EXPECT_EQ(ReadIntercoms(dead.e), -1);
}

TEST(IntercomsFile, ImageRoundTripAndMalformedPayloads) {
    Bench b("KVT700-1", 3);
    b.Put(0, {0x05, 3, 4, 6, 0x12, 0xA3});
    b.Put(1, {0x02, 0, 0, 7});
    b.Put(2, {});
    TFileImage image(128);
    intercoms::CopyToFileImage(b.e, image);
    // Each record is a length byte plus its payload: 6+1, 4+1 and 0+1.
    EXPECT_EQ(image.Length, 7 + 5 + 1);

    Bench back("KVT700-1", 3);
    ASSERT_TRUE(intercoms::CopyFromFileImage(back.e, image));
    EXPECT_EQ(back.e.Intercoms.BlocksRead, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(back.Got(i), b.Got(i));

    // Saved while cleared (nothing held), read back with the file's count: all empty.
    ClearIntercoms(b.e);
    intercoms::CopyToFileImage(b.e, image);
    // Cleared blocks hold nothing, so the image is empty.
    EXPECT_EQ(image.Length, 0);
    ASSERT_TRUE(intercoms::CopyFromFileImage(back.e, image));
    EXPECT_EQ(back.e.Intercoms.BlocksRead, 3);
    EXPECT_TRUE(back.Got(0).empty());

    for (const Bytes& bad : {Bytes{6, 1, 2}, Bytes{65}}) {
        Bench target("KVT700-1", 3);
        target.Put(0, {9, 9, 9, 9});
        Bytes payload = bad;
        // The 65 length is followed by 65 zero bytes, so the record is whole and only its length
        // is refused. The 6 has only two bytes behind it, so that record is cut short.
        payload.resize(bad[0] == 65 ? 66 : bad.size(), 0);
        ASSERT_TRUE(image.Assign(payload));
        EXPECT_FALSE(intercoms::CopyFromFileImage(target.e, image));
        // A refused image leaves the held blocks untouched.
        EXPECT_EQ(target.Got(0), (Bytes{9, 9, 9, 9}));
    }
}

class IntercomsSim : public ::testing::Test {
protected:
    testing::SimEngine sim;
};

TEST_F(IntercomsSim, ReadDecodeEncodeWriteLeavesTheExchangeAsItWas) {
    sim.Select({&TDataStream::SelIntercoms});
    ASSERT_EQ(sim.ReadAll(), 1);
    const TDataStream& d = *sim.data;
    ASSERT_EQ(d.IntercomCount, 4);
    EXPECT_TRUE(Same(d.Intercoms[0], TDf{1, 0, 1, "3", "4", "248", "1203"}));
    EXPECT_TRUE(Same(d.Intercoms[2], TDf{1, 1, 1, "5", "6", "318", "123456"}));
    EXPECT_TRUE(Same(d.Intercoms[3], TDf{0, 0, 0, "", "", "319", ""}));
    TPortPtr* port = nullptr;
    for (TPortPtr& p : sim.data->Ports)
        if (p->Number == 248) port = &p;
    ASSERT_NE(port, nullptr);
    EXPECT_EQ((*port)->Kind, kPortIntercom);

    std::vector<sim::Bytes> held;
    // The exchange's bytes are saved and then erased there, so the write must send every block for
    // them to come back unchanged.
    for (int i = 0; i < 4; ++i) held.push_back(sim.Held(0x54, i));
    EXPECT_EQ(EncodeIntercoms(*sim.engine, *sim.data), 0);
    sim.ChangeExchange([](sim::ExchangeState& s) {
        for (int i = 0; i < 4; ++i) s.blocks.erase({0x54, i});
    });
    ASSERT_EQ(sim.WriteAll(), 1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(sim.Held(0x54, i), held[i]) << i;
}

TEST_F(IntercomsSim, ATimeOutLeavesEmptyIntercoms) {
    sim.Select({&TDataStream::SelIntercoms});
    // A 65-byte block for intercom 2 makes the read end in the time-out message.
    sim.ChangeExchange([](sim::ExchangeState& s) { s.blocks[{0x54, 2}] = sim::Bytes(65, 1); });
    ASSERT_EQ(sim.ReadAll(), 0);
    EXPECT_TRUE(sim.ui.Showed("Не могу прочитать таблицу домофонов. Выход по time-out"));
    // After the failure every intercom byte is 0 and the records decode empty, while IntercomCount
    // stays 4.
    EXPECT_TRUE(std::all_of(sim.engine->Intercoms.Bytes.begin(), sim.engine->Intercoms.Bytes.end(),
                            [](auto b) { return b == 0; }));
    EXPECT_EQ(sim.data->IntercomCount, 4);
    EXPECT_TRUE(Same(sim.data->Intercoms[0], TDf{}));
}

TEST_F(IntercomsSim, ARefusedWriteIsATimeOut) {
    sim.Select({&TDataStream::SelIntercoms});
    ASSERT_EQ(sim.ReadAll(), 1);
    // With writes refused, WriteIntercoms returns -5.
    sim.exchange->SetFaults({.refuseWrites = -1});
    EXPECT_EQ(WriteIntercoms(*sim.engine), -5);
}

}  // namespace
}  // namespace stanset
