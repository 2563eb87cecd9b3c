// The group table: its variable-length block, the model records, the file image and the
// table against the simulated exchange.
#include "tables/lines/groups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/main_class.h"
#include "files/file_image.h"
#include "link/codecs.h"
#include "simulator.h"
#include "support/fake_line.h"
#include "support/recording_ui.h"
#include "support/sim_engine.h"
#include "support/temp_dir.h"

namespace stanset {
namespace {

using sim::Bytes;

// An engine with nothing behind its line: the codecs only.
struct Bench {
    // The engine is handed the temp directory's path and the address of line. Because e is
    // declared after dir, ui and line, it is built after them and destroyed before them.
    // TrunkCount 75 is the default here; the sample test overrides it from the exchange identity.
    Bench(const std::string& model, const std::string& version) {
        e = std::make_unique<TMainClass>(ui, TEngineOptions{.workDir = dir.Path(), .device = {}, .line = &line});
        e->Identity.Model = model;
        e->Identity.Version = version;
        e->Identity.TrunkCount = 75;
    }
    // The whole block is zeroed before copying, so bytes behind the new count never carry an
    // earlier group's data. Tests that read Block(g)[0] after an empty payload rely on this. The
    // count is cut to 16 bits, far above the 255 bytes any block here holds.
    void Put(int g, const Bytes& bytes) {
        auto block = e->Groups.Block(g);
        std::fill(block.begin(), block.end(), 0);
        std::copy(bytes.begin(), bytes.end(), block.begin());
        e->Groups.Counts[g] = static_cast<std::uint16_t>(bytes.size());
    }
    Bytes Held(int g) const {
        auto p = e->Groups.Payload(g);
        return {p.begin(), p.end()};
    }
    // Encodes record 0 alone and gives its block.
    Bytes Encode(const TGroup& g) {
        // Only record 0 is set. The other records keep whatever d already held, and EncodeGroups
        // writes every group's block from d.
        d->Groups[0] = g;
        EncodeGroups(*e, *d);
        return Held(0);
    }

    testing::TempDir dir;
    testing::RecordingUI ui;
    testing::FakeLine line;
    std::unique_ptr<TMainClass> e;
    std::unique_ptr<TDataStream> d = std::make_unique<TDataStream>();
};

// Fills every field. Triggers with t % 3 == 1 are cleared (1, 4, 7, ...). The five calls come from
// line indices 1, 4, 7, 10 and 13, and there are five intercepts. Every third trunk below
// closedTrunks is closed: 0, 3, ..., 72 for 75, which is 25 trunks.
TGroup Full(const std::string& model, int closedTrunks) {
    TGroup g;
    for (int t = 0; t < 25; ++t) g.Trigger[t] = t % 3 != 1;
    g.Priority = 9;
    g.GGSNumber = 5;
    g.DirectCall = "2050";
    for (int k = 0; k < 5; ++k) g.CallString[k] = LineIndexToNumber(model, 3 * k + 1);
    g.CallStringCount = 5;
    g.DayTable = 255;
    g.NightTable = 1;
    g.Intercept = {10, 29, 15, 11, 12};
    g.InterceptCount = 5;
    for (int t = 0; t < closedTrunks; t += 3) g.SLOff[t] = 1;
    return g;
}

// Sets trigger 18, which gate A governs, and triggers 19 and 24 from the range gate B governs,
// next to trigger 0. It also gives short lists and trunk 23, the last trunk held in the head
// bytes.
TGroup Partial(const std::string& model) {
    TGroup g;
    g.Trigger[18] = g.Trigger[19] = g.Trigger[24] = g.Trigger[0] = 1;
    g.DirectCall = "5";
    g.CallString[0] = LineIndexToNumber(model, 0);
    g.CallString[1] = LineIndexToNumber(model, 9);
    g.CallStringCount = 2;
    g.Intercept[0] = 20;
    g.InterceptCount = 1;
    g.NightTable = 3;
    g.SLOff[23] = 1;
    return g;
}

TEST(GroupsCodec, RecordsComeBackForEveryFamilyAndGate) {
    struct Case {
        const char* model;
        const char* version;
        int closedTrunks;  // trunks the block carries
        bool gateA, gateB;
    } cases[] = {
        {"KVT700-1", "24,7", 75, true, true},
        {"KVT250", "24,3", 75, true, false},
        {"RD16", "24,4", 24, true, true},
        {"RD32", "23,8", 24, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model + std::string(" ") + c.version);
        Bench b(c.model, c.version);
        const std::vector<TGroup> records = {Full(c.model, c.closedTrunks), Partial(c.model), TGroup{}};
        // Groups cycle through full, partial and empty records, so each kind appears in several of
        // the twenty blocks.
        for (int g = 0; g < 20; ++g) b.d->Groups[g] = records[g % records.size()];
        EncodeGroups(*b.e, *b.d);
        EXPECT_TRUE(b.e->Changed[kTabGroups]);

        auto back = std::make_unique<TDataStream>();
        for (auto& g : back->Groups) g.Trigger.fill(1);  // survive where a gate is shut
        DecodeGroups(*b.e, *back);
        for (int g = 0; g < 20; ++g) {
            TGroup want = b.d->Groups[g];
            // With gate A shut, trigger 18 is neither read nor cleared; with gate B shut, triggers
            // 19-24 are not either. The preset 1s therefore stand where the written record had 0.
            // The cases put 24,3 on the open side of gate A and on the shut side of gate B.
            if (!c.gateA) want.Trigger[18] = 1;
            if (!c.gateB) std::fill(want.Trigger.begin() + 19, want.Trigger.end(), 1);
            EXPECT_EQ(back->Groups[g], want) << "group " << g;
        }
    }
}

// Every sample the simulator holds is a block the exchange sends; decoding and encoding it
// must give it back byte for byte.
TEST(GroupsCodec, SampleBlocksComeBackByteForByte) {
    for (const char* model : {"KVT700-1", "KVT250", "RD16", "RD32"}) {
        for (const char* firmware : {"23,8", "24,3", "24,4", "24,7"}) {
            SCOPED_TRACE(std::string(model) + " " + firmware);
            const sim::ExchangeState s = sim::MakeSample({model, firmware});
            Bench b(model, firmware);
            // The trunk count is taken from byte 8 of the sample's identity before decoding, so
            // the decoder works with the count the sample block was made for.
            b.e->Identity.TrunkCount = s.ident.at(8);
            for (int g = 0; g < 20; ++g) b.Put(g, s.blocks.at({0x50, g}));
            DecodeGroups(*b.e, *b.d);
            EncodeGroups(*b.e, *b.d);
            // Among these firmwares, only 23,8 has gate A shut.
            const bool gateA = std::string(firmware) != "23,8";
            for (int g = 0; g < 20; ++g) {
                Bytes want = s.blocks.at({0x50, g});
                // Before 24,3 trigger 18 is not read but is written, from the model's value.
                if (!gateA) want[0] &= 0x7F;
                EXPECT_EQ(b.Held(g), want) << "group " << g;
            }
        }
    }
}

TEST(GroupsCodec, TheListsPlaceTheTail) {
    struct Case {
        const char* what;
        const char* model;
        const char* version;
        TGroup group;
        Bytes block;
    };
    auto with = [](auto edit) {
        TGroup g;
        edit(g);
        return g;
    };
    // Layout the cases show: ten head bytes (triggers 0-18, trunks 0-23, priority, GGS number,
    // direct call), then the call list and the intercept list, each ended by a 0 byte unless it
    // holds five. KVT blocks continue with five bytes for trunks 24-63, the day and night tables,
    // and two bytes for trunks 64-79. RD blocks go straight to the tables. With gate B open, a
    // last byte holds triggers 19-24, trigger 19 in bit 0, so 19 and 24 give 0x21.
    const Case cases[] = {
        {"KVT, gate B, empty lists", "KVT700-1", "24,7",
         with([](TGroup& g) {
             // Trunk 24 is bit 0 of the first of the five bytes and trunk 63 is bit 7 of the last.
             // Trunks 64 and 79 are bit 0 and bit 7 of the two bytes after the tables.
             g.SLOff[24] = g.SLOff[63] = g.SLOff[64] = g.SLOff[79] = 1;
             g.DayTable = 3, g.NightTable = 4;
             g.Trigger[19] = g.Trigger[24] = 1;
         }),
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, /*lists*/ 0, 0, /*24-63*/ 0x01, 0, 0, 0, 0x80, /*tables*/ 3, 4,
          /*64-79*/ 0x01, 0x80, /*books*/ 0x21}},
        {"RD16 without gate B", "RD16", "24,3", with([](TGroup& g) { g.DayTable = 3, g.NightTable = 4; }),
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 4}},
        {"five calls have no end byte", "KVT700-1", "24,4",
         with([](TGroup& g) {
             // On KVT700-1 these calls become bytes 1, 2, 3, 4 and 6, and intercept 15 becomes 6.
             // A full list of five takes no end byte, so the intercept starts right at byte 15.
             g.CallString = {200, 201, 202, 203, 205};
             g.Intercept[0] = 15;
         }),
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 6, /*intercept*/ 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"a call list is cut at an empty place", "RD32", "23,8",
         with([](TGroup& g) { g.CallString = {201, 0, 203, 0, 0}; }), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0}},
        // A byte 0 would end the list early and shift every field behind it.
        {"an entry whose byte would be 0 ends the list", "KVT700-1", "23,8",
         with([](TGroup& g) {
             // 199 would give call byte 0 and 9 would give intercept byte 0, so each list ends
             // there: 2 then 0, and 3 then 0. Entries 203 and 13 are dropped.
             g.CallString = {201, 199, 203, 0, 0};
             g.Intercept = {12, 9, 13, 0, 0};
         }),
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"head bytes", "RD16", "23,8",
         with([](TGroup& g) {
             // All triggers set give 0xFF, 0x3F, 0x1F: 8, 6 and 5 bits for triggers 0-18. Trunks
             // 0, 9 and 23 give 0x01, 0x02 and 0x80 in bytes 3-5. Direct call 1234 is written
             // second pair first, as 0x34 0x12. In the next case, 205 gives 0x50 0x2A because a 0
             // digit is nibble A and an odd count is padded with a 0 nibble.
             g.Trigger.fill(1);
             g.SLOff[0] = g.SLOff[9] = g.SLOff[23] = 1;
             g.Priority = 7, g.GGSNumber = 2;
             g.DirectCall = "1234";
         }),
         {0xFF, 0x3F, 0x1F, 0x01, 0x02, 0x80, 7, 2, 0x34, 0x12, 0, 0, 0, 0}},
        {"a three-digit direct call", "RD16", "23,8", with([](TGroup& g) { g.DirectCall = "205"; }),
         {0, 0, 0, 0, 0, 0, 0, 0, 0x50, 0x2A, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b(c.model, c.version);
        EXPECT_EQ(b.Encode(c.group), c.block);
    }
}

TEST(GroupsCodec, EntriesReadBackAsNumbers) {
    Bench b("KVT700-1", "24,7");
    TGroup g;
    g.CallString[0] = 205;
    g.Intercept[0] = 15;
    const Bytes block = b.Encode(g);
    // Call 205 and intercept 15 both give byte 6. Index 10 holds the call, 11 its end byte and 12
    // the intercept.
    EXPECT_EQ(block[10], 6);
    EXPECT_EQ(block[12], 6);
    DecodeGroups(*b.e, *b.d);
    EXPECT_EQ(b.d->Groups[0].CallString[0], 205);
    EXPECT_EQ(b.d->Groups[0].CallStringCount, 1);
    EXPECT_EQ(b.d->Groups[0].Intercept[0], 15);
    EXPECT_EQ(b.d->Groups[0].InterceptCount, 1);
}

TEST(GroupsCodec, ModelsWithoutAKnownTailKeepTheirTables) {
    Bench b("RD900", "24,4");
    TGroup g;
    g.DayTable = 3, g.NightTable = 4, g.Trigger[20] = 1;
    // For an unknown model, encoding still writes the tables and the trigger byte (trigger 20 is
    // bit 1, 0x02). Decoding leaves these fields as the model held them, which the edits to 9 and
    // 0 below show.
    EXPECT_EQ(b.Encode(g), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 4, 0x02}));
    b.d->Groups[0].DayTable = b.d->Groups[0].NightTable = 9;
    b.d->Groups[0].Trigger[20] = 0;
    DecodeGroups(*b.e, *b.d);
    EXPECT_EQ(b.d->Groups[0].DayTable, 9);
    EXPECT_EQ(b.d->Groups[0].NightTable, 9);
    EXPECT_EQ(b.d->Groups[0].Trigger[20], 0);
}

TEST(GroupsCodec, BitsOfTheExchangeAreKeptWhereTheyBelong) {
    Bench b("KVT700-1", "24,7");
    TGroup g;
    g.CallString = {200, 201, 0, 0, 0};
    g.SLOff[79] = 1;  // bit 7 of byte 22
    Bytes old = b.Encode(g);
    // Ten head bytes, two calls, two end bytes, five trunk bytes, two tables, two trunk bytes and
    // the trigger byte make 24.
    ASSERT_EQ(old.size(), 24u);
    // These bits lie outside the 19 trigger bits of bytes 1 and 2. Encoding reads them from the
    // held block and writes them back.
    old[1] |= 0xC0;
    old[2] |= 0xE0;
    old[23] |= 0x40;  // bit 6 of the trigger byte behind the tail
    // The held block has to carry these bits before encoding, since encoding takes them from
    // there.
    b.Put(0, old);
    EXPECT_EQ(b.Encode(g), old);

    // One call fewer moves the tail a byte down: the kept bit goes with it, and bit 7 of the
    // trunk byte that used to sit there stays out of it.
    g.CallString[1] = 0;
    g.SLOff[79] = 0;
    g.Trigger[19] = 1;
    const Bytes now = b.Encode(g);
    ASSERT_EQ(now.size(), 23u);
    EXPECT_EQ(now[1], 0xC0);
    EXPECT_EQ(now[2], 0xE0);
    // 0x40 is the kept bit and 0x01 is trigger 19. Byte 22 is now the trigger byte because the
    // tail moved down one.
    EXPECT_EQ(now[22], 0x41);
}

TEST(GroupsCodec, ReadsAnyBlockTheExchangeMaySend) {
    Bench b("KVT700-1", "24,7");
    // 255 bytes of 0xFF: every list is full and every field holds its largest value. Trunk bits
    // beyond TrunkCount are not taken, so exactly 75 trunks come out closed.
    b.Put(0, Bytes(255, 0xFF));
    // Seven bytes: trigger 0 in bit 0 of byte 0 and priority 4 in byte 6, so the block ends inside
    // the head.
    b.Put(1, {0x01, 0, 0, 0, 0, 0, 4});
    b.e->Groups.Block(1)[7] = 9;   // behind the count: not part of the block
    b.e->Groups.Block(1)[17] = 9;
    // Group 1's model is filled beforehand, so the comparison shows that decoding a short block
    // resets every field the block lacks instead of keeping the model's value.
    b.d->Groups[1] = Full("KVT700-1", 75);
    DecodeGroups(*b.e, *b.d);

    const TGroup& all = b.d->Groups[0];
    EXPECT_EQ(all.CallStringCount, 5);
    // Call byte 0xFF reads as line index 254. As an intercept it reads as 264, that is 255 + 9,
    // matching 15 giving 6 above.
    EXPECT_EQ(all.CallString[4], LineIndexToNumber("KVT700-1", 254));
    EXPECT_EQ(all.InterceptCount, 5);
    EXPECT_EQ(all.Intercept[0], 264);
    EXPECT_EQ(all.DayTable, 255);
    EXPECT_EQ(std::count(all.SLOff.begin(), all.SLOff.end(), 1), 75);
    EXPECT_EQ(all.Trigger[24], 1);

    TGroup shortBlock;
    shortBlock.Trigger[0] = 1;
    shortBlock.Priority = 4;
    EXPECT_EQ(b.d->Groups[1], shortBlock);
}

TEST(GroupsCodec, ClearingEmptiesEveryGroup) {
    Bench b("KVT250", "24,7");
    for (int g = 0; g < 20; ++g) b.Put(g, Bytes(30, 0x11));
    for (auto& g : b.d->Groups) g = Full("KVT250", 75);
    ClearGroups(*b.e);
    // Bytes and counts are both zeroed, so every payload is empty and decoding gives default
    // records.
    EXPECT_TRUE(std::all_of(b.e->Groups.Bytes.begin(), b.e->Groups.Bytes.end(), [](std::uint8_t x) { return x == 0; }));
    EXPECT_TRUE(std::all_of(b.e->Groups.Counts.begin(), b.e->Groups.Counts.end(), [](std::uint16_t x) { return x == 0; }));
    DecodeGroups(*b.e, *b.d);
    for (int g = 0; g < 20; ++g) EXPECT_EQ(b.d->Groups[g], TGroup{}) << g;
}

TEST(GroupsFile, ImageRoundTripAndMalformedPayloads) {
    Bench b("RD16", "24,4");
    // Group g holds g bytes of value g; group 19 is then given 255 bytes.
    for (int g = 0; g < 20; ++g) b.Put(g, Bytes(static_cast<std::size_t>(g), static_cast<std::uint8_t>(g)));
    b.Put(19, Bytes(255, 0x5A));
    TFileImage image(3000);
    groups::CopyToFileImage(*b.e, image);
    // Each group is one length byte plus its payload: 20 length bytes, 0+1+...+18 = 171 bytes for
    // groups 0-18, and 255 for group 19, 446 in all.
    ASSERT_EQ(image.Length, 20 + (0 + 18) * 19 / 2 + 255);

    Bench other("RD16", "24,4");
    // Group 0 is empty in the image, so the stale 9s must be cleared; Block(0)[0] is checked to be
    // 0 afterwards.
    other.Put(0, {9, 9});
    ASSERT_TRUE(groups::CopyFromFileImage(*other.e, image));
    for (int g = 0; g < 20; ++g) EXPECT_EQ(other.Held(g), b.Held(g)) << g;
    EXPECT_EQ(other.e->Groups.Block(0)[0], 0);

    // A record cut short is refused; records missing at the end come out empty.
    std::vector<std::uint8_t> cut(image.Payload().begin(), image.Payload().end() - 1);
    // Dropping 256 bytes removes group 19's length byte and its 255 bytes whole. Dropping one byte
    // leaves group 19 claiming 255 bytes with only 254 present.
    std::vector<std::uint8_t> fewer(image.Payload().begin(), image.Payload().end() - 256);
    Bench target("RD16", "24,4");
    target.Put(0, {7});
    target.Put(19, {7});
    TFileImage bad(3000);
    ASSERT_TRUE(bad.Assign(cut));
    // A refused image leaves every group as it was, with group 0 still holding 7.
    EXPECT_FALSE(groups::CopyFromFileImage(*target.e, bad));
    EXPECT_EQ(target.Held(0), Bytes{7}) << "untouched";
    ASSERT_TRUE(bad.Assign(fewer));
    EXPECT_TRUE(groups::CopyFromFileImage(*target.e, bad));
    EXPECT_EQ(target.Held(18), b.Held(18));
    EXPECT_EQ(target.Held(19), Bytes{});

    // A file without the section empties the groups.
    Bench cleared("RD16", "24,4");
    cleared.Put(3, {7, 7});
    // A fresh image has no groups section, and the copy still succeeds.
    EXPECT_TRUE(groups::CopyFromFileImage(*cleared.e, TFileImage(3000)));
    EXPECT_EQ(cleared.Held(3), Bytes{});
    EXPECT_EQ(cleared.e->Groups.Block(3)[0], 0);
}

// ---- against the simulated exchange --------------------------------------------------

int RequestsBefore(testing::SimEngine& s, const std::string& request) {
    // Counts the requests sent before the first transcript line that starts with the given one,
    // leaving out probes. The count is then given to deadAfter, so the exchange stops answering at
    // exactly that request. Reading once first fills the transcript. If no such line exists, the
    // test fails and 0 comes back.
    s.exchange->ClearTranscript();
    EXPECT_EQ(s.ReadAll(), 1);
    int requests = 0;
    for (const std::string& line : s.exchange->Transcript()) {
        if (line.rfind(request, 0) == 0) return requests;
        if (line.rfind("probe", 0) != 0) ++requests;
    }
    ADD_FAILURE() << "no " << request;
    return 0;
}

TEST(GroupsSim, ReadAllDecodesTheSample) {
    testing::SimEngine s;
    s.Select({&TDataStream::SelGroups});
    ASSERT_EQ(s.ReadAll(), 1);
    EXPECT_TRUE(s.ui.Messages.empty());

    const TGroup& g10 = s.data->Groups[0];
    EXPECT_EQ(g10.Trigger[1], 1);
    EXPECT_EQ(g10.Trigger[14], 1);
    EXPECT_EQ(g10.Trigger[19], 1);
    EXPECT_EQ(g10.SLOff[0], 1);
    EXPECT_EQ(g10.Priority, 3);
    EXPECT_EQ(g10.CallString, (std::array<std::int32_t, 5>{201, 203, 205, 207, 209}));
    EXPECT_EQ(g10.CallStringCount, 5);
    EXPECT_EQ(g10.Intercept[0], 11);
    EXPECT_EQ(g10.InterceptCount, 1);
    EXPECT_EQ(g10.DayTable, 1);
    EXPECT_EQ(g10.NightTable, 2);

    const TGroup& g14 = s.data->Groups[4];
    EXPECT_EQ(g14.DirectCall, "1234");
    // The sum shows each of these three trunks is closed, and the count shows no other trunk is.
    EXPECT_EQ(g14.SLOff[1] + g14.SLOff[30] + g14.SLOff[66], 3);
    EXPECT_EQ(std::count(g14.SLOff.begin(), g14.SLOff.end(), 1), 3);
    EXPECT_EQ(g14.Trigger[24], 1);
    EXPECT_EQ(g14.DayTable, 5);
    EXPECT_EQ(g14.NightTable, 6);
    EXPECT_EQ(s.data->Groups[3].DirectCall, "201");
}

TEST(GroupsSim, DecodeEncodeWriteLeavesTheExchangeAsItWas) {
    for (const char* model : {"KVT700-1", "RD32"}) {
        SCOPED_TRACE(model);
        testing::SimEngine s({model, "24,4"});
        s.Select({&TDataStream::SelGroups});
        ASSERT_EQ(s.ReadAll(), 1);
        // Blocks are copied before the change so each group can be compared with what the exchange
        // held.
        const auto before = s.exchange->State().blocks;

        s.data->Groups[2].Priority = 1;
        EncodeGroups(*s.engine, *s.data);
        ASSERT_EQ(s.WriteAll(), 1);
        EXPECT_TRUE(s.ui.Messages.empty());
        const auto after = s.exchange->State().blocks;
        for (int g = 0; g < 20; ++g) {
            Bytes want = before.at({0x50, g});
            // Only group 2's byte 6, the priority, may differ.
            if (g == 2) want[6] = 1;
            EXPECT_EQ(after.at({0x50, g}), want) << "group " << g;
        }
    }
}

// The exchange going silent on group 7: the groups are not read and stay as they were,
// never twenty empty groups taken for the exchange's.
TEST(GroupsSim, DeadLineOnGroup7LeavesTheGroupsNotReadAsTheyWere) {
    testing::SimEngine s;
    s.Select({&TDataStream::SelGroups});
    const int requests = RequestsBefore(s, "read 50 07");
    // Raw image and model are copied after the first full read, so the failed second read can be
    // checked against them.
    const TRawImage held = s.engine->Groups;
    const auto model = s.data->Groups;
    // The exchange answers that many requests and then falls silent, right on the read of group 7.
    s.exchange->SetFaults({.deadAfter = requests});
    s.ui.Messages.clear();
    EXPECT_EQ(s.ReadAll(), 0);
    EXPECT_EQ(s.ui.Messages, (decltype(s.ui.Messages){
                                 {"Нет связи с АТС: станция перестала отвечать.\nНе прочитаны: Установки групп.", "Ошибка"}}));
    // The table is flagged as not read, and neither the raw blocks nor the records change.
    EXPECT_TRUE(s.engine->NotRead[kTabGroups]);
    EXPECT_EQ(s.engine->Groups.Bytes, held.Bytes);
    EXPECT_EQ(s.engine->Groups.Counts, held.Counts);
    for (int g = 0; g < 20; ++g) EXPECT_EQ(s.data->Groups[g], model[g]) << g;
}

TEST(GroupsSim, RefusedWriteIsReported) {
    testing::SimEngine s;
    s.Select({&TDataStream::SelGroups});
    ASSERT_EQ(s.ReadAll(), 1);
    // With writes refused, WriteGroups reports kTimeOut, and WriteAll returns 0 with the message.
    s.exchange->SetFaults({.refuseWrites = -1});
    EXPECT_EQ(WriteGroups(*s.engine), kTimeOut);
    EXPECT_EQ(s.WriteAll(), 0);
    EXPECT_TRUE(s.ui.Showed("Не могу записать групповые установки, нет связи с АТС."));
}

}  // namespace
}  // namespace stanset
