// Program numbers: the packing, the block layouts by model, the editor's rows, file
// images, and the exchange end to end.
#include "tables/features/program_numbers.h"
#include "tables/features/program_numbers_edit.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/main_class.h"
#include "simulator.h"
#include "support/fake_line.h"
#include "support/recording_ui.h"
#include "support/sim_engine.h"
#include "support/temp_dir.h"

namespace stanset {
namespace {

using Bytes = std::vector<std::uint8_t>;

// An engine without an exchange and a port list of subscriber lines at the given numbers.
struct Offline {
    // The data stream takes the temp directory, and the identity must be set before ports are
    // added, since encoding picks its layout from the model and line count.
    Offline(const char* model, int lines, std::vector<int> numbers) : d(dir.Path()) {
        e.Identity.Model = model;
        e.Identity.Version = "24,7";
        e.Identity.LineCount = static_cast<std::uint16_t>(lines);
        for (int n : numbers) Add(n, kPortLine);
    }
    TPort& Add(int number, TPortKind kind) {
        auto p = std::make_shared<TPort>();
        p->Number = number;
        p->Kind = kind;
        d.Ports.push_back(p);
        return *p;
    }
    // Returns the live string, so tests can assign through it. It throws when no port has that
    // number, so a mistyped number fails the test instead of editing nothing.
    std::string& Pn(int number) {
        for (auto& p : d.Ports)
            if (p->Number == number) return p->Line.ProgramNumber;
        throw std::logic_error("no port");
    }
    // Copies block b's payload so it can be compared after the engine's blocks change again.
    Bytes Held(int b) const { return {e.ProgNumbers.Payload(b).begin(), e.ProgNumbers.Payload(b).end()}; }

    // `dir` is declared before `e` and `d` because both are built from `dir.Path()` and members
    // are constructed in declaration order.
    testing::TempDir dir;
    testing::RecordingUI ui;
    testing::FakeLine line;
    TMainClass e{ui, {.workDir = dir.Path(), .device = {}, .line = &line}};
    TDataStream d;
};

// The cases show the packing. The leading "1" is not stored and the remaining digits go in as
// nibbles, last two in the first byte. A zero digit is written as 0xA, so "1034" packs to 0x34,
// 0x0A and "10" to 0x0A. A 0x00 nibble means no digit, so "" gives 0, 0.
TEST(ProgramNumbersCodec, PackingRoundTrips) {
    struct Case {
        std::string pn;
        std::uint8_t b0, b1;
    } cases[] = {
        {"1234", 0x34, 0x02}, {"1034", 0x34, 0x0A}, {"125", 0x25, 0x00},  {"15", 0x05, 0x00},
        {"10", 0x0A, 0x00},   {"1000", 0xAA, 0x0A}, {"1999", 0x99, 0x09}, {"", 0x00, 0x00},
    };
    Offline o("KVT700-1", 150, {203});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pn);
        o.Pn(203) = c.pn;
        ASSERT_EQ(EncodeProgramNumbers(o.e, o.d), 0);
        const auto block = o.e.ProgNumbers.Block(0);
        EXPECT_EQ(block[6], c.b0);
        EXPECT_EQ(block[7], c.b1);
        // A non-empty value is put in before each decode, so the empty case shows that decoding
        // clears the number rather than skipping it.
        o.Pn(203) = "stale";
        DecodeProgramNumbers(o.e, o.d);
        EXPECT_EQ(o.Pn(203), c.pn);
    }
}

TEST(ProgramNumbersCodec, BlockLayoutsByModel) {
    struct Case {
        const char* model;
        int lines;
        int number;     // a line with a program number
        int block, at;  // where its entry goes
        std::size_t first, second;
    } cases[] = {
        // clang-format off
        {"KVT700-1", 150, 325, 1, 10, 240, 60},
        {"KVT700-1", 150, 319, 0, 238, 240, 60},
        {"KVT250", 120, 201, 0, 2, 240, 0},
        {"RD32", 80, 210, 0, 16, 160, 0},  // line index 8
        {"RD16", 48, 257, 0, 94, 96, 0},   // the last line
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.number));
        Offline o(c.model, c.lines, {c.number});
        o.Pn(c.number) = "1287";
        ASSERT_EQ(EncodeProgramNumbers(o.e, o.d), 0);
        EXPECT_TRUE(o.e.Changed[kTabProgNumbers]);
        EXPECT_EQ(o.e.ProgNumbers.Counts[0], c.first);
        EXPECT_EQ(o.e.ProgNumbers.Counts[1], c.second);
        const auto block = o.e.ProgNumbers.Block(c.block);
        // "1287" packs to 0x87, 0x02, and the next check shows these are the only non-zero bytes
        // in the block.
        EXPECT_EQ(block[c.at], 0x87);
        EXPECT_EQ(block[c.at + 1], 0x02);
        const Bytes held = o.Held(c.block);
        EXPECT_EQ(std::count(held.begin(), held.end(), 0), static_cast<long>(held.size()) - 2);
    }
}

TEST(ProgramNumbersCodec, ABadNumberKeepsItsEntryAndLosesNoOther) {
    for (const char* bad : {"12345", "1x2", "234", "1 5"}) {
        SCOPED_TRACE(bad);
        Offline o("KVT700-1", 150, {201, 203, 345});
        o.Pn(201) = "155";
        o.Pn(203) = "177";
        ASSERT_EQ(EncodeProgramNumbers(o.e, o.d), 0);
        // The flag is cleared first, so the final check shows that a partly failed encode still
        // marks the table as changed.
        o.e.Changed[kTabProgNumbers] = false;
        o.Pn(201) = "166";
        o.Pn(203) = bad;
        o.Pn(345) = "1345";
        EXPECT_EQ(EncodeProgramNumbers(o.e, o.d), -1);
        const auto first = o.e.ProgNumbers.Block(0);
        EXPECT_EQ(first[2], 0x66);
        EXPECT_EQ(first[6], 0x77);  // as held before
        EXPECT_EQ(o.e.ProgNumbers.Block(1)[2 * 25], 0x45);
        EXPECT_EQ(o.e.ProgNumbers.Counts[1], 60);
        EXPECT_TRUE(o.e.Changed[kTabProgNumbers]);
    }
}

// Entry 0's bytes 0x34, 0x12 decode to "1" + "12" + "34" = "11234", a number the encoder would
// refuse. Nibbles above 9 are shown as letters. Bytes past the block's count of 4 are not read.
TEST(ProgramNumbersCodec, DecodingAcceptsAnyBlock) {
    Offline o("KVT250", 120, {200, 201, 202, 320});
    auto block = o.e.ProgNumbers.Block(0);
    block[0] = 0x34, block[1] = 0x12;  // four digits: shown as they are
    block[2] = 0xBC, block[3] = 0x00;
    block[4] = 0x55, block[5] = 0x05;  // beyond the count: absent
    o.e.ProgNumbers.Counts[0] = 4;
    o.Pn(320) = "stale";  // a second block the model does not have
    DecodeProgramNumbers(o.e, o.d);
    EXPECT_EQ(o.Pn(200), "11234");
    EXPECT_EQ(o.Pn(201), "1BC");
    EXPECT_EQ(o.Pn(202), "");
    EXPECT_EQ(o.Pn(320), "");
    // Written back as it was read, the other numbers encoded.
    o.Pn(201) = "15";
    // "11234" cannot be packed, hence -1, and its bytes stay as read. The block is brought back to
    // the model's full 240 bytes.
    EXPECT_EQ(EncodeProgramNumbers(o.e, o.d), -1);
    EXPECT_EQ(o.Held(0).size(), 240u);
    EXPECT_EQ((Bytes{o.Held(0)[0], o.Held(0)[1], o.Held(0)[2], o.Held(0)[3]}), (Bytes{0x34, 0x12, 0x05, 0x00}));

    // A model without a layout of its own keeps what it read.
    Offline other("B", 20, {});
    // "B" has no layout, so encoding returns 0 and leaves both the count and the bytes as they
    // were read.
    other.e.ProgNumbers.Block(0)[0] = 0x42;
    other.e.ProgNumbers.Counts[0] = 40;
    EXPECT_EQ(EncodeProgramNumbers(other.e, other.d), 0);
    EXPECT_EQ(other.e.ProgNumbers.Counts[0], 40);
    EXPECT_EQ(other.e.ProgNumbers.Block(0)[0], 0x42);
}

// Intercom and loudspeaker lines survive an encode and decode, but the intercom jack's entry stays
// 0 because its number is not encoded.
TEST(ProgramNumbersCodec, AttachedLinesKeepTheirNumbers) {
    Offline o("KVT700-1", 150, {});
    o.Add(248, kPortIntercom).Line.ProgramNumber = "1548";
    o.Add(257, kPortGGS).Line.ProgramNumber = "1557";
    o.Add(249, kPortIntercomJack).Line.ProgramNumber = "1549";
    ASSERT_EQ(EncodeProgramNumbers(o.e, o.d), 0);
    o.Pn(248).clear();
    o.Pn(257).clear();
    DecodeProgramNumbers(o.e, o.d);
    EXPECT_EQ(o.Pn(248), "1548");
    EXPECT_EQ(o.Pn(257), "1557");
    EXPECT_EQ(o.e.ProgNumbers.Block(0)[2 * 49], 0);  // an intercom jack is no line
}

// Preparing strips spaces, so " 1 23" becomes "123". A single digit is emptied with a message, and
// the call still returns true.
TEST(ProgramNumbersEditor, RowsAreCheckedAndStored) {
    Offline o("RD32", 80, {201, 203, 210});
    o.Add(202, kPortSTA);
    std::vector<TProgramNumberRow> rows = {
        {"201", "", " 1 23", "Приёмная"},
        {"203", "11", "1", "Склад"},
        {"210", "", "145", ""},
        {"202", "", "", "СТА"},
    };
    ASSERT_TRUE(PrepareProgramNumbers(rows, o.ui));
    EXPECT_EQ(rows[0].ProgramNumber, "123");
    EXPECT_EQ(rows[1].ProgramNumber, "");
    EXPECT_TRUE(o.ui.Showed("В программном номере должно быть не менее 2-х цифр, ошибочный номер будет стерт"));

    // The earlier "199" is overwritten by the emptied row, so storing takes the prepared rows as
    // they are.
    o.Pn(203) = "199";
    StoreProgramNumbers(o.e, o.d, rows);
    EXPECT_EQ(o.Pn(201), "123");
    EXPECT_EQ(o.Pn(203), "");
    EXPECT_EQ(o.Pn(210), "145");
    // Names go by line index: 201 is index 1 on an RD, 210 index 8.
    EXPECT_EQ(o.d.NamesList->NameOf(TNameFile(TNameKind::Ports), 1), "Приёмная");
    EXPECT_EQ(o.d.NamesList->NameOf(TNameFile(TNameKind::Ports), 3), "Склад");
    EXPECT_EQ(o.d.NamesList->NameOf(TNameFile(TNameKind::Ports), 8), "");

    // "145" and "14 5" clash once spaces are stripped, so the whole set is refused. Storing only
    // the row whose line text names no line changes nothing.
    std::vector<TProgramNumberRow> twice = {{"201", "", "145", ""}, {"203", "", "14 5", ""}, {"x", "", "", "?"}};
    o.ui.Messages.clear();
    EXPECT_FALSE(PrepareProgramNumbers(twice, o.ui));
    EXPECT_TRUE(o.ui.Showed("Есть одинаковые  программные номера."));
    StoreProgramNumbers(o.e, o.d, std::span(twice).subspan(2));  // a row naming no line: skipped
    EXPECT_EQ(o.Pn(201), "123");
}

// Keys typed one after another into a cell, as the editor hands them over.
std::string TypeKeys(std::string text, std::string_view keys, const std::vector<std::string>& others,
                     std::vector<std::string>* refused = nullptr) {
    // The cursor is always passed as the text's end, so every key is checked as if appended. Enter
    // and backspace are never added as characters. An Empty result clears the whole cell, not just
    // the key.
    for (char k : keys) {
        const TProgramNumberKey r = ProgramNumberKey(text, text.size(), k, others);
        if (r.Action == TProgramNumberKey::Take && k != '\b' && k != '\r') text += k;
        if (r.Action == TProgramNumberKey::Take && k == '\b' && !text.empty()) text.pop_back();
        if (r.Action == TProgramNumberKey::Empty) {
            text.clear();
            if (refused) refused->push_back(r.Refusal->Message);
        }
    }
    return text;
}

TEST(ProgramNumbersEditor, KeyRules) {
    // The cases run against these numbers held by other rows. "215" ends empty because the 2 is
    // refused and "15" then clashes with a held number.
    const std::vector<std::string> others = {"123", "", "15"};
    struct Case {
        const char* start;
        const char* keys;
        const char* result;
    } cases[] = {
        {"", "2", ""},           // only "1" starts a number
        {"", "215", ""},         // "15" is another row's
        {"", "12", "12"},
        {"", "1a2 *", "12"},     // digits only
        {"", "18765", "1876"},   // four characters at most
        {"1234", "\b5", "1235"},  // backspace is taken
        {"", "1\r", "1"},       // Enter too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " + " + c.keys);
        EXPECT_EQ(TypeKeys(c.start, c.keys, others), c.result);
    }
    // A number another row holds empties the cell with the message.
    std::vector<std::string> said;
    EXPECT_EQ(TypeKeys("", "15", others, &said), "");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "Есть одинаковые  программные номера.");
    EXPECT_EQ(TypeKeys("", "125", others), "125");
    // A key in the middle of the text is checked where it goes.
    EXPECT_EQ(ProgramNumberKey("13", 1, '2', others).Action, TProgramNumberKey::Empty);

    // Text that does not start with 1 shows as an empty cell.
    EXPECT_EQ(ProgramNumberCellText("25"), "");
    EXPECT_EQ(ProgramNumberCellText("125"), "125");
    EXPECT_EQ(ProgramNumberCellText(""), "");
}

// "12345" cannot be encoded, so its entry is given bytes by hand as if read from a file. The flag
// is cleared so the next store shows that it sets the flag itself.
TEST(ProgramNumbersEditor, StoringChecksTheRowsAndEncodes) {
    Offline o("KVT700-1", 150, {201, 203, 205});
    o.Pn(205) = "12345";  // read from a foreign file
    ASSERT_EQ(EncodeProgramNumbers(o.e, o.d), -1);
    o.e.ProgNumbers.Block(0)[10] = 0x45, o.e.ProgNumbers.Block(0)[11] = 0x23;  // the entry it came from
    o.e.Changed[kTabProgNumbers] = false;

    // A one-character number is reported and emptied, the others stored; the untouched
    // number of four digits stays as it was read.
    std::vector<TProgramNumberRow> rows = {{"201", "", "1", "A"}, {"203", "", "188", "B"}, {"205", "", "12345", "C"}};
    // Storing still succeeds: the one-digit row is emptied and reported, 203 packs to 0x88, 0x00,
    // and 205's unchanged "12345" keeps the read bytes 0x45, 0x23.
    ASSERT_TRUE(StoreProgramNumberRows(o.e, o.d, rows, o.ui));
    EXPECT_TRUE(o.ui.Showed("В программном номере должно быть не менее 2-х цифр, ошибочный номер будет стерт"));
    EXPECT_EQ(rows[0].ProgramNumber, "");
    EXPECT_EQ(o.Pn(201), "");
    EXPECT_EQ(o.Pn(203), "188");
    EXPECT_TRUE(o.e.Changed[kTabProgNumbers]);
    const auto block = o.e.ProgNumbers.Block(0);
    EXPECT_EQ((Bytes{block[6], block[7], block[10], block[11]}), (Bytes{0x88, 0x00, 0x45, 0x23}));

    // Refused as a whole: duplicates, or a changed number the entry cannot hold.
    for (const char* clash : {"188", "1 88", "10000"}) {
        SCOPED_TRACE(clash);
        o.ui.Messages.clear();
        o.e.Changed[kTabProgNumbers] = false;
        std::vector<TProgramNumberRow> bad = {{"201", "", clash, "new"}, {"203", "", "188", "B"}, {"205", "", "12345", "C"}};
        EXPECT_FALSE(StoreProgramNumberRows(o.e, o.d, bad, o.ui));
        ASSERT_EQ(o.ui.Messages.size(), 1u);
        EXPECT_EQ(o.ui.Messages[0].second, "Ошибка");
        EXPECT_EQ(o.Pn(201), "");
        EXPECT_EQ(o.d.NamesList->NameOf(TNameFile(TNameKind::Ports), 1), "A");
        EXPECT_FALSE(o.e.Changed[kTabProgNumbers]);
    }
}

// KVT700-1's two blocks make a 300-byte image, 240 + 60.
TEST(ProgramNumbersFileImage, ShapesByModelAndMalformedPayloads) {
    Offline o("KVT700-1", 150, {201, 345});
    o.Pn(201) = "1201";
    o.Pn(345) = "1345";
    ASSERT_EQ(EncodeProgramNumbers(o.e, o.d), 0);
    TFileImage image(500);
    prognumbers::CopyToFileImage(o.e, image);
    ASSERT_EQ(image.Length, 300);

    Offline back("KVT700-1", 150, {201, 345});
    ASSERT_TRUE(prognumbers::CopyFromFileImage(back.e, image));
    EXPECT_EQ(back.Held(0), o.Held(0));
    EXPECT_EQ(back.Held(1), o.Held(1));

    // Cut short: refused, the engine untouched.
    TFileImage shortImage(500);
    // 240 bytes cover only block 0, so the image is refused and block 1 keeps its contents.
    ASSERT_TRUE(shortImage.Assign(Bytes(240, 0x11)));
    EXPECT_FALSE(prognumbers::CopyFromFileImage(back.e, shortImage));
    EXPECT_EQ(back.Held(1), o.Held(1));

    // No section: empty numbers. An RD's block keeps the length of its own lines.
    Offline rd("RD32", 80, {});
    rd.e.ProgNumbers.Block(0)[0] = 0x55;
    // An image without the section resets the RD32 block to 160 zero bytes.
    ASSERT_TRUE(prognumbers::CopyFromFileImage(rd.e, TFileImage(500)));
    EXPECT_EQ(rd.e.ProgNumbers.Counts[0], 160);
    EXPECT_EQ(rd.e.ProgNumbers.Block(0)[0], 0);
    // On RD32 only the first 160 bytes are taken and block 1 stays empty.
    ASSERT_TRUE(prognumbers::CopyFromFileImage(rd.e, image));  // 300 bytes: the tail ignored
    const Bytes kvtFirst = o.Held(0);
    EXPECT_EQ(rd.Held(0), Bytes(kvtFirst.begin(), kvtFirst.begin() + 160));
    EXPECT_EQ(rd.e.ProgNumbers.Counts[1], 0);
}

// ---- against the simulated exchange ----------------------------------------------------

TEST(ProgramNumbersExchange, SamplesDecodeAndWriteBackUnchanged) {
    struct Case {
        const char* model;
        const char* firmware;
        std::vector<std::pair<int, std::string>> expected;
    } cases[] = {
        {"KVT700-1", "24,7", {{201, "10"}, {205, "123"}, {207, "1034"}, {209, "15"}, {200, ""}}},
        {"KVT250", "24,3", {{201, "10"}, {203, "11"}}},
        {"RD16", "23,8", {{201, "10"}, {205, "1034"}}},
        {"RD32", "24,4", {{204, "123"}, {206, "15"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        testing::SimEngine s({c.model, c.firmware});
        // The intercoms and loudspeakers mark the lines they are attached to.
        s.Select({&TDataStream::SelProgNumbers, &TDataStream::SelIntercoms, &TDataStream::SelGGS});
        // Intercoms and loudspeakers are read as well, because they retype the lines they attach
        // to before program numbers are checked.
        ASSERT_EQ(s.ReadAll(), 1);
        EXPECT_TRUE(s.ui.Messages.empty());
        for (const auto& [number, pn] : c.expected) {
            TPortPtr* port = FindPort(*s.data, number);
            ASSERT_TRUE(port && *port) << number;
            EXPECT_EQ((*port)->Line.ProgramNumber, pn) << number;
        }
        // At least one attached line must carry a number, showing that those lines are decoded
        // too, not only plain subscriber lines.
        int attachedWithNumber = 0;
        for (const TPortPtr& p : s.data->Ports)
            if ((p->Kind == kPortIntercom || p->Kind == kPortGGS) && !p->Line.ProgramNumber.empty())
                ++attachedWithNumber;
        EXPECT_GT(attachedWithNumber, 0);

        // A snapshot of every block on the exchange; after encode and write it must match exactly.
        const auto before = s.exchange->State().blocks;
        ASSERT_EQ(EncodeProgramNumbers(*s.engine, *s.data), 0);
        ASSERT_EQ(s.WriteAll(), 1);
        EXPECT_EQ(s.exchange->State().blocks, before);
    }
}

TEST(ProgramNumbersExchange, TimeOutEmptiesBothBlocksAndRefusedWritesAreReported) {
    testing::SimEngine s;
    s.Select({&TDataStream::SelProgNumbers});
    ASSERT_EQ(s.ReadAll(), 1);
    ASSERT_EQ((*FindPort(*s.data, 201))->Line.ProgramNumber, "10");

    // With checksums always failing, the read ends in a time-out and both counts are zeroed, so a
    // later decode empties every number.
    s.exchange->SetFaults({.badSum = -1});
    EXPECT_EQ(ReadProgramNumbers(*s.engine), kTimeOut);
    EXPECT_EQ(s.engine->ProgNumbers.Counts[0], 0);
    EXPECT_EQ(s.engine->ProgNumbers.Counts[1], 0);
    DecodeProgramNumbers(*s.engine, *s.data);
    EXPECT_EQ((*FindPort(*s.data, 201))->Line.ProgramNumber, "");

    s.exchange->SetFaults({.refuseWrites = -1});
    // The transcript is cleared so the search covers only the refused write attempt.
    s.exchange->ClearTranscript();
    EXPECT_EQ(s.WriteAll(), 0);
    EXPECT_TRUE(s.ui.Showed("Не могу записать таблицу программных номеров, нет связи с АТС."));
    for (const auto& line : s.exchange->Transcript()) EXPECT_EQ(line.find("write c0 11"), std::string::npos) << line;
}

}  // namespace
}  // namespace stanset
