/*
 * Tests the quick-conference table. Raw engine slots are decoded into member line numbers in the
 * data stream and encoded back. The tests also cover storing a list editor's items, and carrying
 * slots to and from a file image and a simulated exchange. Each raw record is a present byte p, a
 * count m and m entries. In these cases an entry is the line number minus 199 (6 gives 205), and
 * an encoded record has p = m + 1. The transfer and simulation tests check result codes, and check
 * that a failed read leaves every slot cleared.
 */
#include "tables/features/conferences.h"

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

// Holds a fresh engine and data stream. The engine's conference parameters carry the record count
// in their first byte and the entry width in their third, the two values these tests vary.
struct Bench {
    explicit Bench(int records = 3, std::uint8_t entrySize = 1, const std::string& model = "KVT700-1") {
        e.Identity.Model = model;
        e.ConfParams = {static_cast<std::uint8_t>(records), 8, entrySize, 0, 0};
    }
    // Writes raw slot i directly, clearing it first so that bytes left by an earlier Put read as
    // zero. m is counted from the entry list, not taken from p, so p can disagree with it.
    void Put(int i, std::uint8_t p, const Bytes& entries) {
        TConferenceSlot& s = e.QuickConf[i];
        s = {};
        s.Present = p;
        s.Entries = static_cast<std::uint8_t>(entries.size());
        std::copy(entries.begin(), entries.end(), s.Data.begin());
    }
    // p, m and the entries, as the slot holds them.
    Bytes Got(int i) const {
        const TConferenceSlot& s = e.QuickConf[i];
        Bytes out{s.Present, s.Entries};
        // Only the first m data bytes are copied, so stale bytes past the count never enter a
        // comparison. With two-byte entries this is m bytes, not m entries.
        out.insert(out.end(), s.Data.begin(), s.Data.begin() + s.Entries);
        return out;
    }
    std::vector<int> Members(int i) const {
        const ConferenceRecord& r = d.Conferences[i];
        return {r.Member.begin(), r.Member.begin() + r.MemberCount};
    }
    // These are declared before e so they are built first, because members are constructed in
    // declaration order and e's initializer uses the UI, the directory path and the line.
    testing::TempDir dir;
    testing::RecordingUI ui;
    testing::FakeLine line;
    TMainClass e{ui, {dir.Path(), "", &line}};
    TDataStream d;
};

// Each case is decoded and then encoded again. The slot must come back byte for byte and the table
// must be flagged changed. The third case reaches both ends of the entry range: 1 is 200 and 150
// is 349.
TEST(ConferencesCodec, RecordsRoundTrip) {
    struct Case {
        Bytes slot;  // p, m, entries
        std::vector<int> members;
    } cases[] = {
        {{3, 2, 6, 11}, {205, 210}},
        {{1, 0}, {}},
        {{9, 8, 1, 2, 3, 4, 5, 6, 7, 150}, {200, 201, 202, 203, 204, 205, 206, 349}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.members.size());
        Bench b(1);
        // The case's second byte is not passed; Put recounts m from the entries.
        b.Put(0, c.slot[0], Bytes(c.slot.begin() + 2, c.slot.end()));
        DecodeConferences(b.e, b.d);
        EXPECT_EQ(b.Members(0), c.members);
        EncodeConferences(b.e, b.d);
        EXPECT_EQ(b.Got(0), c.slot);
        EXPECT_TRUE(b.e.Changed[kTabQuickConf]);
    }
}

// Record 1 shows the skipped entries 0 and 151, both outside 1 to 150, while 6 and 11 decode to
// 205 and 210. Encoding then writes only the two kept entries, with p = 3.
TEST(ConferencesCodec, EmptyAndUnreadableEntriesAreLeftOut) {
    Bench b(3);
    b.Put(0, 0, {});                 // an empty record is written present
    b.Put(1, 5, {0, 6, 151, 11});    // entries that name no line are skipped
    b.Put(2, 0, {6, 7});             // nothing follows an absent record
    // A stale member is planted in conference 2 to show that decoding clears each record before
    // filling it.
    b.d.Conferences[2].MemberCount = 1;
    b.d.Conferences[2].Member[0] = 299;
    DecodeConferences(b.e, b.d);
    EXPECT_EQ(b.Members(0), std::vector<int>{});
    EXPECT_EQ(b.Members(1), (std::vector<int>{205, 210}));
    EXPECT_EQ(b.Members(2), std::vector<int>{});  // decoding starts from empty records
    EncodeConferences(b.e, b.d);
    EXPECT_EQ(b.Got(0), (Bytes{1, 0}));
    EXPECT_EQ(b.Got(1), (Bytes{3, 2, 6, 11}));
}

// Members 0 and 150 map to no entry and are dropped. For 255 members the count stops at 254, so
// that p = m + 1 still fits in a byte at 255.
TEST(ConferencesCodec, MembersThatNameNoLineAndCountsThatOverflowP) {
    Bench b(2);
    b.d.Conferences[0].MemberCount = 4;
    b.d.Conferences[0].Member = {205, 0, 150, 210};
    b.d.Conferences[1].MemberCount = 255;
    b.d.Conferences[1].Member.fill(201);
    EncodeConferences(b.e, b.d);
    EXPECT_EQ(b.Got(0), (Bytes{3, 2, 6, 11}));
    EXPECT_EQ(b.e.QuickConf[1].Entries, 254);
    EXPECT_EQ(b.e.QuickConf[1].Present, 255);
}

// With two-byte entries the decoder makes no members, and the encoder then leaves the raw bytes
// exactly as they were.
TEST(ConferencesCodec, WiderEntriesAreCarriedNotInterpreted) {
    Bench b(1, 2);
    b.Put(0, 3, {6, 0, 11, 0});
    // Put counted four bytes; at width 2 they are two entries, so m is set to 2.
    b.e.QuickConf[0].Entries = 2;
    const Bytes before = b.Got(0);
    DecodeConferences(b.e, b.d);
    EXPECT_EQ(b.Members(0), std::vector<int>{});
    EncodeConferences(b.e, b.d);
    EXPECT_EQ(b.Got(0), before);
}

// Each item is read by its leading number, whatever follows in brackets, and a bare 2 is stored as
// it is. Places past the list are zeroed, so Member[7] goes from 333 to 0.
TEST(ConferencesStore, TheListBecomesTheMembers) {
    TDataStream d;
    d.Conferences[4].Member[7] = 333;
    const std::vector<std::string> items = {"205 (1034)", "210 ()", "2"};
    StoreConference(d, 4, items);
    EXPECT_EQ(d.Conferences[4].MemberCount, 3);
    EXPECT_EQ(d.Conferences[4].Member[0], 205);
    EXPECT_EQ(d.Conferences[4].Member[1], 210);
    EXPECT_EQ(d.Conferences[4].Member[2], 2);
    EXPECT_EQ(d.Conferences[4].Member[7], 0);
    StoreConference(d, 60, items);  // no such conference: nothing happens
}

// With no records the calls return -2 before touching the line, so nothing is written. With
// records but no link, reading, writing and reading the parameters each give -1.
TEST(ConferencesTransfer, NoRecordsOrNoLink) {
    Bench none(0);
    EXPECT_EQ(ReadConferences(none.e), -2);
    EXPECT_EQ(WriteConferences(none.e), -2);
    EXPECT_TRUE(none.line.Written.empty());

    Bench dead(2);
    EXPECT_EQ(ReadConferences(dead.e), -1);
    EXPECT_EQ(WriteConferences(dead.e), -1);
    EXPECT_EQ(ReadConferenceParams(dead.e), -1);
}

// The image holds the records back to back as p, m and entries: 3,2,6,11 then 0,0 then 1,0, eight
// bytes in all.
TEST(ConferencesFile, ImageRoundTripAndMalformedPayloads) {
    Bench b(3);
    b.Put(0, 3, {6, 11});
    b.Put(1, 0, {});
    b.Put(2, 1, {});
    TFileImage image(3000);
    conferences::CopyToFileImage(b.e, image);
    EXPECT_EQ(Bytes(image.Bytes.begin(), image.Bytes.begin() + image.Length), (Bytes{3, 2, 6, 11, 0, 0, 1, 0}));

    Bench back(3);
    // Record 2 starts with stale entries so that a copy that skipped it would show.
    back.Put(2, 4, {1, 2, 3});
    ASSERT_TRUE(conferences::CopyFromFileImage(back.e, image));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(back.Got(i), b.Got(i)) << i;

    // A list that stops early reads the missing records as empty.
    ASSERT_TRUE(image.Assign(Bytes{3, 2, 6, 11}));
    ASSERT_TRUE(conferences::CopyFromFileImage(back.e, image));
    EXPECT_EQ(back.Got(1), (Bytes{0, 0}));

    // A record cut inside its entries, or right after p, makes the copy fail. Slot 0, refilled
    // before each try, must keep 9,1,9, so a failed copy changes no slot.
    for (const Bytes& bad : {Bytes{3, 2, 6}, Bytes{3}}) {
        ASSERT_TRUE(image.Assign(bad));
        back.Put(0, 9, {9});
        EXPECT_FALSE(conferences::CopyFromFileImage(back.e, image));
        EXPECT_EQ(back.Got(0), (Bytes{9, 1, 9}));
    }
    Bench wide(1, 2);  // 200 entries of two bytes do not fit a slot
    Bytes big{201, 200};
    // 201 and 200 are p and m, followed by 400 bytes of 1 for two hundred two-byte entries, 402
    // bytes in all.
    big.resize(402, 1);
    ASSERT_TRUE(image.Assign(big));
    EXPECT_FALSE(conferences::CopyFromFileImage(wide.e, image));
}

// For each of two models this reads, decodes, encodes, wipes the exchange to 60 empty records and
// writes everything back. Each record up to the engine's record count must then match the snapshot
// taken after the read.
TEST(ConferencesSim, ReadDecodeEncodeWriteLeavesTheExchangeAsItWas) {
    for (const char* model : {"KVT700-1", "KVT250"}) {
        SCOPED_TRACE(model);
        testing::SimEngine sim({model, "24,7"});
        sim.Select({&TDataStream::SelQuickConf});
        ASSERT_EQ(sim.ReadAll(), 1);
        const auto before = sim.exchange->State().conferences;
        // Record 1 of the sample: five members, every second line port from the sixth.
        EXPECT_EQ(sim.data->Conferences[1].MemberCount, 5);
        // The first member's number comes from the model's own line mapping of the first entry, so
        // the check holds for both models.
        EXPECT_EQ(sim.data->Conferences[1].Member[0], LineIndexToNumber(model, before[1].payload[0] - 1));

        EncodeConferences(*sim.engine, *sim.data);
        // Wiping the exchange first means a match proves the write sent every record, not that the
        // old records survived.
        sim.ChangeExchange([](sim::ExchangeState& s) { s.conferences.assign(60, {}); });
        ASSERT_EQ(sim.WriteAll(), 1);
        const auto after = sim.exchange->State().conferences;
        for (int r = 0; r < sim.engine->ConfParams[0]; ++r) {
            SCOPED_TRACE(r);
            // An absent record comes back present and empty.
            EXPECT_EQ(after[r].present, before[r].present ? before[r].present : 1);
            EXPECT_EQ(after[r].entries, before[r].entries);
            EXPECT_EQ(after[r].payload, before[r].payload);
        }
    }
}

// A record whose sum fails makes ReadAll give 0 and show the time-out message. Every slot is then
// cleared, and decoding leaves conference 0 empty. A refused write returns -5.
TEST(ConferencesSim, ATimeOutClearsTheSlotsAndARefusedWriteIsATimeOut) {
    testing::SimEngine sim;
    sim.Select({&TDataStream::SelQuickConf});
    // A record whose sum cannot match: no entries announced, one byte sent all the same.
    sim.ChangeExchange([](sim::ExchangeState& s) { s.conferences[3] = {1, 0, {1}}; });
    ASSERT_EQ(sim.ReadAll(), 0);
    EXPECT_TRUE(sim.ui.Showed("Не могу прочитать таблицы быстрых конференций. Выход по time-out"));
    EXPECT_TRUE(std::all_of(sim.engine->QuickConf.begin(), sim.engine->QuickConf.end(),
                            [](const TConferenceSlot& s) { return s.Present == 0 && s.Entries == 0; }));
    EXPECT_EQ(sim.data->Conferences[0].MemberCount, 0);

    sim.exchange->SetFaults({.refuseWrites = -1});
    EXPECT_EQ(WriteConferences(*sim.engine), -5);
}

}  // namespace
}  // namespace stanset
