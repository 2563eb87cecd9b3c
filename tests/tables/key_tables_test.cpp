/*
 * Tests how system-phone key tables are converted and moved between places. Key texts convert to
 * and from words built by MakeWord from a value byte and a kind byte, and per-model checks decide
 * which texts are taken. DecodeKeyTables and EncodeKeyTables move data between the engine's raw
 * STAKeys blocks and the per-phone button tables in the data stream. The Bench fixture sizes that
 * block store from STACount; Put seeds a block and Got reads it back. Reading and writing run
 * against a simulated exchange that can refuse the preamble, fail the checksum or refuse writes,
 * and the blocks also round-trip through a file image.
 */
#include "tables/features/key_tables.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/main_class.h"
#include "files/file_image.h"
#include "support/offline_engine.h"
#include "support/sim_engine.h"

namespace stanset {
namespace {

using testing::Bytes;

using Bench = testing::BlockBench<&TMainClass::STAKeys, &TStatusAndOptions::STACount>;

// Each text must encode to MakeWord(value, kind) and decode back to the same text. For example,
// "SL202" gives value 0xA2 with kind 0xAB, and the empty text gives the zero word.
TEST(KeyTablesCodec, TextsAndValuesBothWays) {
    struct Case {
        const char* text;
        std::uint8_t value, kind;
    } cases[] = {
        {"SL02", 0xA2, 0xAA},  {"SL202", 0xA2, 0xAB}, {"SL300", 0xAA, 0xAC}, {"SL10", 0x1A, 0xAA},
        {"061", 0x61, 0x0A},   {"100", 0xAA, 0x01},   {"1034", 0x34, 0x1A},  {"15", 0x15, 0x00},
        {"710", 0x1A, 0x07},   {"701", 0x01, 0x07},   {"01", 0xA1, 0x00},    {"9", 0x09, 0x00},
        {"Conf0", 0x0A, 0x8F}, {"Conf1", 0x01, 0x8F}, {"55", 0x55, 0x00},    {"541", 0x41, 0x05},
        {"250", 0x5A, 0x02},   {"315", 0x15, 0x03},   {"", 0x00, 0x00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(KeyTextToValue(c.text), MakeWord(c.value, c.kind));
        EXPECT_EQ(KeyValueToText(MakeWord(c.value, c.kind)), c.text);
    }
    // Texts and words are not one-to-one: the word 0x0001 reads as "01", and "54" encodes to the
    // same word as "55".
    EXPECT_EQ(KeyValueToText(0x0001), "01");
    EXPECT_EQ(KeyTextToValue("54"), KeyTextToValue("55"));
    // Unparseable text encodes to 0, but "12B4" throws EConvertError instead.
    EXPECT_EQ(KeyTextToValue("hello"), 0);
    EXPECT_THROW(KeyTextToValue("12B4"), EConvertError);
}

// CheckKeyText judges a text for a model family without side effects. Spaces are ignored (" 2 0 1
// " is taken), the same text can differ by family ("315" on KVT700-1 against RD16), and an unknown
// model such as "Pebbo" accepts anything.
TEST(KeyTablesCodec, AcceptedTextsPerModelFamily) {
    struct Case {
        const char* model;
        const char* text;
        bool accepted, notice;
    } cases[] = {
        {"KVT700-1", "", true, false},     {"KVT700-1", " 2 0 1 ", true, false},
        {"KVT700-1", "05", true, false},   {"KVT700-1", "06", false, false},
        {"KVT700-1", "069", true, false},  {"KVT700-1", "059", false, false},
        {"KVT700-1", "1", false, false},   {"KVT700-1", "1999", true, false},
        {"KVT700-1", "315", true, false},  {"RD16", "315", false, false},
        {"KVT250", "546", true, false},    {"RD32", "546", false, false},
        {"RD32", "542", true, false},      {"KVT700-1", "557", true, false},
        {"KVT700-1", "729", true, false},  {"KVT700-1", "730", false, false},
        {"KVT700-1", "Conf1", true, false}, {"RD16", "Conf1", false, false},
        {"KVT700-1", "SL299", true, false}, {"KVT700-1", "SL12", false, false},
        {"RD32", "SL12", true, false},     {"RD32", "SL15", false, false},
        {"RD16", "2011", false, true},     {"RD16", "21", false, true},
        {"KVT700-1", "21", false, false},  {"Pebbo", "anything", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " '" + c.text + "'");
        const TKeyTextCheck check = CheckKeyText(c.model, c.text);
        EXPECT_EQ(check.Accepted, c.accepted);
        EXPECT_EQ(check.Notice, c.notice);
    }

    // AcceptKeyText reports through the UI. A text with a notice shows the notice box first and
    // the refusal second, so two messages arrive in that order.
    testing::RecordingUI ui;
    EXPECT_FALSE(AcceptKeyText("RD16", "21", ui));
    ASSERT_EQ(ui.Messages.size(), 2u);
    EXPECT_EQ(ui.Messages[0], std::make_pair(std::string(kKeyTextNotice), std::string("Сообшение")));
    EXPECT_EQ(ui.Messages[1], std::make_pair(std::string("Некорректное значение клавиши."), std::string("Ошибка")));
    // An accepted text adds no message to the two already recorded.
    EXPECT_TRUE(AcceptKeyText("RD16", "201", ui));
    EXPECT_EQ(ui.Messages.size(), 2u);
}

// Byte 96 is written only when a console is bound and holds its 1-based table index; for example,
// 214 on KVT700-1 gives 4. The 48 keys take bytes 0 to 95, two per key.
TEST(KeyTablesCodec, TablesRoundTripWithAndWithoutAConsole) {
    struct Case {
        const char* model;
        std::int32_t console;
        std::uint8_t index;  // byte 96, 0 when not attached
    } cases[] = {
        {"KVT700-1", -1, 0}, {"KVT700-1", 214, 4}, {"KVT250", 204, 1}, {"RD32", 206, 4}, {"RD16", 210, 5},
    };
    const std::vector<std::string> keys = {"201", "SL202", "Conf1", "", "061", "710", "9", "1034"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model + std::string(" ") + std::to_string(c.console));
        Bench b(c.model, 1);
        TSTAButtonTable& t = b.d.STAButtons[0];
        for (std::size_t k = 0; k < keys.size(); ++k) t.KeyText[k] = keys[k];
        // The last key, 47, takes bytes 94 and 95; "55" puts 0x55 in byte 94.
        t.KeyText[47] = "55";
        t.KeyCount = kKeysPerTable;
        t.ConsoleBinding = c.console;
        EncodeKeyTables(b.e, b.d);
        const Bytes block = b.Got(0);
        ASSERT_EQ(block.size(), c.console == -1 ? 96u : 97u);
        if (c.console != -1) {
            EXPECT_EQ(block[96], c.index);
        }
        EXPECT_EQ(block[94], 0x55);
        EXPECT_TRUE(b.e.Changed[kTabSTAKeys]);

        // Decoding the block just written must restore the texts, the count and the binding.
        // Encoding again must then reproduce the block byte for byte.
        DecodeKeyTables(b.e, b.d);
        EXPECT_EQ(t.KeyCount, kKeysPerTable);
        EXPECT_EQ(t.ConsoleBinding, c.console);
        for (std::size_t k = 0; k < keys.size(); ++k) EXPECT_EQ(t.KeyText[k], keys[k]);
        EXPECT_EQ(t.KeyText[47], "55");
        EncodeKeyTables(b.e, b.d);
        EXPECT_EQ(b.Got(0), block);
    }
}

TEST(KeyTablesCodec, ShortBlocksAndUnencodableValues) {
    Bench b("KVT700-1", 2);
    // A 3-byte block holds one whole key, so bytes 01 02 decode as "201". The trailing byte is
    // dropped, and key 1 reads empty.
    b.Put(0, {0x01, 0x02, 0x09});  // one whole key; the odd byte is no key
    Bytes odd(96, 0);
    // The low byte comes first, so bytes B4 12 show as "12B4".
    odd[0] = 0xB4, odd[1] = 0x12;  // shows as 12B4, a text no key can be typed as
    b.Put(1, odd);
    DecodeKeyTables(b.e, b.d);
    EXPECT_EQ(b.d.STAButtons[0].KeyText[0], "201");
    EXPECT_EQ(b.d.STAButtons[0].KeyText[1], "");
    EXPECT_EQ(b.d.STAButtons[1].KeyText[0], "12B4");

    // "12B4" cannot be converted back, so the encode as a whole reports -1.
    EXPECT_EQ(EncodeKeyTables(b.e, b.d), -1);
    EXPECT_EQ(b.Got(1), odd);  // kept, not lost
    // The same text over another value cannot be made: the key is written empty.
    b.d.STAButtons[1].KeyText[1] = "12B4";
    EncodeKeyTables(b.e, b.d);
    // Key 1 takes bytes 2 and 3, and both are written as zero.
    EXPECT_EQ(b.Got(1)[2], 0);
    EXPECT_EQ(b.Got(1)[3], 0);
}

// Only the first 45 tables are decoded and encoded. Blanking every text therefore zeroes block 44,
// while block 45 keeps the filler it was given.
TEST(KeyTablesCodec, MoreThan45PhonesLeaveTheRestAsRead) {
    Bench b("KVT700-1", 50);
    for (int i = 0; i < 50; ++i) b.Put(i, Bytes(96, static_cast<std::uint8_t>(0x21 + i)));
    DecodeKeyTables(b.e, b.d);
    EXPECT_EQ(b.d.STAButtons[44].KeyCount, kKeysPerTable);
    for (auto& t : b.d.STAButtons) t.KeyText.fill("");
    EncodeKeyTables(b.e, b.d);
    EXPECT_EQ(b.Got(44), Bytes(96, 0));
    EXPECT_EQ(b.Got(45), Bytes(96, 0x21 + 45));
}

// For a model without a console mapping, byte 96 of a 97-byte block is ignored on read and a
// binding is not written, so the block shrinks to 96 bytes.
TEST(KeyTablesCodec, AnUnknownModelHasNoConsoles) {
    Bench b("Pebbo", 1);
    Bytes block(97, 0);
    block[96] = 4;
    b.Put(0, block);
    DecodeKeyTables(b.e, b.d);
    EXPECT_EQ(b.d.STAButtons[0].ConsoleBinding, -1);
    b.d.STAButtons[0].ConsoleBinding = 214;
    EncodeKeyTables(b.e, b.d);
    EXPECT_EQ(b.Got(0).size(), 96u);
}

// With zero phones, reading returns -2, and writing returns 0 without sending anything and shows
// one message about the phone count. With phones but a dead line, both calls return -1 and leave
// the stored blocks as they were.
TEST(KeyTablesTransfer, NoPhonesOrNoLink) {
    Bench none("KVT700-1", 0);
    EXPECT_EQ(ReadKeyTables(none.e), -2);
    EXPECT_EQ(WriteKeyTables(none.e, none.ui), 0);
    EXPECT_TRUE(none.line.Written.empty());
    ASSERT_EQ(none.ui.Messages.size(), 1u);
    EXPECT_EQ(none.ui.Messages[0], std::make_pair(std::string("Макс. кол-во СТА = 0 (1)"), std::string()));

    Bench dead("KVT700-1", 2);
    dead.Put(0, {1, 2});
    EXPECT_EQ(ReadKeyTables(dead.e), -1);
    EXPECT_EQ(WriteKeyTables(dead.e, dead.ui), -1);
    EXPECT_EQ(dead.Got(0), (Bytes{1, 2}));
}

// The image length shows each block stored as a length byte followed by its bytes: 1+96, 1+97 and
// a single zero byte for the empty third block.
TEST(KeyTablesFile, ImageRoundTripAndMalformedPayloads) {
    Bench b("KVT700-1", 3);
    b.Put(0, Bytes(96, 0x11));
    b.Put(1, Bytes(97, 0x22));
    TFileImage image(65536);
    keytables::CopyToFileImage(b.e, image);
    EXPECT_EQ(image.Length, 97 + 98 + 1);

    Bench back("KVT700-1", 3);
    // The third block is seeded with other bytes, so the copy must replace it with the empty
    // block.
    back.Put(2, {5, 5});
    ASSERT_TRUE(keytables::CopyFromFileImage(back.e, image));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(back.Got(i), b.Got(i)) << i;

    // A length byte of 96 followed by only two bytes is malformed. The copy is refused, and the
    // first block keeps what the earlier copy put there.
    ASSERT_TRUE(image.Assign(Bytes{96, 1, 2}));
    EXPECT_FALSE(keytables::CopyFromFileImage(back.e, image));
    EXPECT_EQ(back.Got(0), b.Got(0));
}

// Runs for both model families against the simulated exchange. It reads all tables, checks texts
// decoded from the sample, then encodes and writes back, and requires every block the exchange
// holds to be unchanged.
TEST(KeyTablesSim, ReadDecodeEncodeWriteLeavesTheExchangeAsItWas) {
    for (const char* model : {"KVT700-1", "RD16"}) {
        SCOPED_TRACE(model);
        testing::SimEngine sim({model, "24,7"});
        sim.Select({&TDataStream::SelSTAKeys});
        ASSERT_EQ(sim.ReadAll(), 1);
        const int phones = sim.engine->Identity.STACount;
        const bool kvt = std::string(model).starts_with("KVT");
        // A phone of the sample, and the console that serves it.
        const int phone = kvt ? 234 : 230;
        const int console = kvt ? 236 : 232;
        const TSTAButtonTable& t = sim.data->STAButtons[GetLogSTA(model, phone)];
        EXPECT_EQ(t.KeyText[0], "201");
        EXPECT_EQ(t.KeyText[kvt ? 2 : 5], kvt ? "SL200" : "SL00");
        EXPECT_EQ(t.KeyText[kvt ? 4 : 8], kvt ? "Conf1" : "55");
        EXPECT_EQ(t.KeyText[kvt ? 11 : 14], kvt ? "315" : "1034");
        // The sample binds the console to the phone, so the phone's own binding stays -1.
        EXPECT_EQ(t.ConsoleBinding, -1);
        EXPECT_EQ(sim.data->STAButtons[GetLogSTA(model, console)].ConsoleBinding, phone);

        // Each phone's block is saved as the exchange holds it before anything is written.
        std::vector<sim::Bytes> held;
        for (int i = 0; i < phones; ++i) held.push_back(sim.Held(0x60, i));
        EXPECT_EQ(EncodeKeyTables(*sim.engine, *sim.data), 0);
        // The exchange's copy of block 0 is deleted first, so the final comparison passes only if
        // the write sends it again.
        sim.ChangeExchange([](sim::ExchangeState& s) { s.blocks.erase({0x60, 0}); });
        ASSERT_EQ(sim.WriteAll(), 1);
        for (int i = 0; i < phones; ++i) EXPECT_EQ(sim.Held(0x60, i), held[i]) << i;
    }
}

TEST(KeyTablesSim, TimeOutRefusedPreambleAndRefusedWrite) {
    testing::SimEngine sim({"RD16", "24,7"});
    sim.Select({&TDataStream::SelSTAKeys});
    ASSERT_EQ(sim.ReadAll(), 1);
    const auto before = sim.engine->STAKeys.Bytes;

    // A refused preamble makes both read and write return -4 and clears nothing.
    sim.exchange->SetFaults({.refusePreamble = true});
    EXPECT_EQ(ReadKeyTables(*sim.engine), -4);
    EXPECT_EQ(sim.engine->STAKeys.Bytes, before);  // nothing was cleared
    EXPECT_EQ(WriteKeyTables(*sim.engine, sim.ui), -4);
    // Read-all has no message of the table's own for it: its summary names the table.
    EXPECT_EQ(sim.ReadAll(), 0);
    EXPECT_EQ(sim.ui.Messages, (decltype(sim.ui.Messages){
                                   {"Не все таблицы прочитаны из АТС.\nНе прочитаны: Таблицы кнопок СТА.", "Ошибка"}}));
    // The failed table is marked in NotRead, and its bytes stay as the earlier read left them.
    EXPECT_TRUE(sim.engine->NotRead[kTabSTAKeys]);
    EXPECT_EQ(sim.engine->STAKeys.Bytes, before);

    sim.exchange->SetFaults({.badSum = -1});
    // Unlike the refused preamble, a bad checksum returns -5 and leaves every block count at zero,
    // so decoding then yields empty texts.
    EXPECT_EQ(ReadKeyTables(*sim.engine), -5);
    EXPECT_TRUE(std::all_of(sim.engine->STAKeys.Counts.begin(), sim.engine->STAKeys.Counts.end(),
                            [](auto n) { return n == 0; }));
    DecodeKeyTables(*sim.engine, *sim.data);
    EXPECT_EQ(sim.data->STAButtons[0].KeyText[0], "");

    sim.exchange->SetFaults({.refuseWrites = -1});
    // A refused write returns -5, the same code as a bad checksum on read.
    EXPECT_EQ(WriteKeyTables(*sim.engine, sim.ui), -5);
}

}  // namespace
}  // namespace stanset
