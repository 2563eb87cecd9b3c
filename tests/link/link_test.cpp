// Protocol rules that need exact control of the line or of time: an in-memory line in
// virtual time. Transfers against a real simulated exchange are in tests/integration.
#include "link/link.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <functional>

#include "support/fake_line.h"

namespace stanset {
namespace {

using testing::FakeLine;

// A silent line is given up after three passes; a line that answers wrongly gets all
// eleven, with their pauses.
TEST(LinkCheck, SilenceEndsAfterThreePassesAWrongEchoAfterEleven) {
    FakeLine silent;
    TLink link(silent);
    EXPECT_EQ(link.CheckLink(), kNoLink);
    EXPECT_TRUE(link.Dead);
    EXPECT_EQ(silent.Written, std::vector<std::uint8_t>(3, 0x00));  // each pass stops at its first probe

    FakeLine noisy;
    noisy.OnWrite = [](FakeLine& l, std::uint8_t) { l.Pending.push_back(0x01); };
    TLink wrong(noisy);
    EXPECT_EQ(wrong.CheckLink(), kNoLink);
    EXPECT_EQ(noisy.Written, std::vector<std::uint8_t>(11, 0x00));
    EXPECT_GE(noisy.NowMs, 10u * 300u);
}

TEST(LinkCheck, WrongEchoFailsThePassAtOnceAndALaterPassSucceeds) {
    FakeLine line;
    int probes = 0;
    line.OnWrite = [&](FakeLine& l, std::uint8_t) { l.Pending.push_back(++probes <= 2 ? 0x01 : 0x00); };
    TLink link(line);
    EXPECT_EQ(link.CheckLinkOnce(), kNoLink);
    EXPECT_EQ(probes, 1);
    EXPECT_EQ(link.CheckLink(), 1);  // second pass of this call: 5 good echoes
    EXPECT_EQ(probes, 7);
}

TEST(LinkIdentify, CountOf255OrACutReplyIsNoIdentification) {
    struct Case {
        std::vector<std::uint8_t> answer;
        int result;
    } cases[] = {
        {{255}, 0},
        {{}, 0},
        {{20, 1, 2, 3}, 0},
        {{12, 0, 0, 0, 0, 0, 6, 0x47, 2, 75, 150, 0, 0x5A}, 1},
    };
    for (const auto& c : cases) {
        FakeLine line;
        line.OnWrite = [&](FakeLine& l, std::uint8_t) { l.Pending.assign(c.answer.begin(), c.answer.end()); };
        TLink link(line);
        std::array<std::uint8_t, 256> buf{};
        std::uint16_t n = 0;
        EXPECT_EQ(link.Identify(buf, n), c.result);
        if (c.result == 1) {
            EXPECT_EQ(link.LinkKey, 0x5A);
        }
    }
}

// What goes on the line for block i of each addressing, read and write.
TEST(LinkRequests, EachAddressingFramesItsBlockNumber) {
    struct Case {
        const TCommandRow& row;
        int block;
        std::vector<std::uint8_t> read, write;
    } cases[] = {
        {rows::CommonBook, 2, {0x0E}, {0x8E}},
        {rows::AllSys, 0, {0x0A}, {0x8A}},
        {rows::ProgNumbers, 1, {0x40, 0x11}, {0xC0, 0x11}},
        {rows::BWBooks, 0, {0x40, 0x13}, {0xC0, 0x13}},
        {rows::Lines, 7, {0x4C, 0x07}, {0xCC, 0x07}},
        {rows::GroupBooks, 5, {0x58, 0x22}, {0xD8, 0x22}},
        {rows::GroupBooks, 4, {0x58, 0x02}, {0xD8, 0x02}},
    };
    for (const auto& c : cases) {
        FakeLine line;
        TLink link(line);
        std::array<std::uint8_t, 255> buf{};
        // The exchange ignores the requests but echoes the link checks: the line is alive.
        line.OnWrite = [](FakeLine& l, std::uint8_t b) {
            l.Pending.clear();
            if (b == 0x00) l.Pending.push_back(0x00);
        };
        ASSERT_EQ(link.ReadBlock(c.row, c.block, buf), kTimeOut);
        std::vector<std::uint8_t> first(line.Written.begin(), line.Written.begin() + c.read.size());
        EXPECT_EQ(first, c.read) << c.row.name;
        EXPECT_EQ(std::count(line.Written.begin(), line.Written.end(), c.read[0]), c.row.readAttempts) << c.row.name;
        EXPECT_FALSE(link.Dead);

        line.Written.clear();
        const std::uint8_t payload[] = {1, 2};
        link.LinkKey = 0x10;
        ASSERT_EQ(link.WriteBlock(c.row, c.block, payload), kTimeOut);
        std::vector<std::uint8_t> sent(line.Written.begin(), line.Written.begin() + c.write.size() + 4);
        std::vector<std::uint8_t> expected = c.write;
        expected.insert(expected.end(), {2, 0x11, 0x12, 0x23});  // count clear, payload and sum on the wire
        EXPECT_EQ(sent, expected) << c.row.name;
    }
}

TEST(LinkRead, AMissingDataByteFailsTheAttemptWithoutWaitingForTheRest) {
    FakeLine line;
    line.OnWrite = [](FakeLine& l, std::uint8_t b) {
        if (b == 0x4C) return;
        l.Pending = {100, 1, 2, 3};  // announces 100 bytes, sends three
    };
    TLink link(line);
    std::array<std::uint8_t, 128> buf{};
    buf.fill(0x77);
    EXPECT_EQ(link.ReadBlock(rows::Lines, 0, buf), kTimeOut);
    EXPECT_EQ(buf, decltype(buf){});
    // Ten attempts, each ended by one missing byte (about three port time-outs).
    EXPECT_LT(line.NowMs, 10u * 4u * 251u);
}

// A line gone silent is given up after two unanswered attempts and one failed link check,
// for every kind of transaction, and what comes after gives up without a byte; an answer
// with a bad sum is no sign of a dead line and is retried as often as the row says.
TEST(LinkDeadLine, TwoSilentAttemptsAndAFailedCheckEndTheOperation) {
    FakeLine line;  // never answers
    TLink link(line);
    std::array<std::uint8_t, 255> buf{};
    const std::uint8_t payload[] = {1};
    struct Case {
        const char* name;
        std::function<int()> run;
        std::vector<std::uint8_t> written;
    } cases[] = {
        {"read", [&] { return link.ReadBlock(rows::AllSys, 0, buf); }, {0x0A, 0x0A, 0x00}},
        {"write", [&] { return link.WriteBlock(rows::AllSys, 0, payload); }, {0x8A, 1, 1, 1, 0x8A, 1, 1, 1, 0x00}},
        {"board", [&] {
             TBoardRecord board;
             return link.ReadBoard(0, board);
         }, {0xC0, 0x0A, 0x01, 0, 0, 0xC0, 0x0A, 0x01, 0, 0, 0x00}},
        {"conference", [&] {
             TConferenceSlot slot;
             return link.ReadConference(0, 2, slot);
         }, {0x64, 0, 0x64, 0, 0x00}},
    };
    for (const Case& c : cases) {
        link.Dead = false;
        line.Written.clear();
        EXPECT_EQ(c.run(), kNoLink) << c.name;
        EXPECT_TRUE(link.Dead) << c.name;
        EXPECT_EQ(line.Written, c.written) << c.name;
        line.Written.clear();
        EXPECT_EQ(c.run(), kNoLink) << c.name;
        EXPECT_TRUE(line.Written.empty()) << c.name << " after the line was found dead";
    }
    // A link check that passes brings the line back.
    line.OnWrite = [](FakeLine& l, std::uint8_t b) {
        if (b == 0x00) l.Pending.push_back(0x00);
    };
    EXPECT_EQ(link.CheckLink(), 1);
    EXPECT_FALSE(link.Dead);

    FakeLine noisy;
    noisy.OnWrite = [](FakeLine& l, std::uint8_t) { l.Pending = {1, 7, 8}; };  // one byte, wrong sum
    TLink retrying(noisy);
    EXPECT_EQ(retrying.ReadBlock(rows::AllSys, 0, buf), kTimeOut);
    EXPECT_FALSE(retrying.Dead);
    EXPECT_EQ(noisy.Written.size(), std::size_t{rows::AllSys.readAttempts});
}

// "Прервать" stops a read before its next block, never inside one; the table is left empty.
TEST(LinkInterrupt, StopsATableReadBetweenBlocks) {
    FakeLine line;
    bool request = false;
    line.OnWrite = [&](FakeLine& l, std::uint8_t b) {
        if (request) {
            l.Pending = {1, 9, 9};  // one byte 9, sum 9
            request = false;
        } else if (b == rows::Directions.command) {
            request = true;
        } else if (b == 0x00) {
            l.Pending.push_back(0x00);
        }
    };
    TLink link(line);
    TRawImage image(100, 255);
    int asked = 0;
    link.Interrupted = [&] { return ++asked > 2; };
    EXPECT_EQ(link.ReadTable(rows::Directions, image, 5), kInterrupted);
    EXPECT_TRUE(link.Stopped);
    EXPECT_EQ(std::count(line.Written.begin(), line.Written.end(), rows::Directions.command), 2);
    EXPECT_TRUE(std::all_of(image.Bytes.begin(), image.Bytes.end(), [](std::uint8_t b) { return b == 0; }));
}

}  // namespace
}  // namespace stanset

namespace stanset {
namespace {

// A line that accepts everything and remembers where the output was flushed.
struct AcceptingLine : testing::FakeLine {
    AcceptingLine() {
        OnWrite = [](FakeLine& l, std::uint8_t) { l.Pending.push_back(0x00); };
    }
    void FlushOutput() override {
        flushedAt.push_back(Written.size());
        FakeLine::FlushOutput();
    }
    std::vector<std::size_t> flushedAt;
};

// With what the exchange holds given, a table whose blocks stand alone sends only the blocks
// that differ, its flush right before the first one sent; a table of blocks that belong
// together goes whole.
TEST(LinkChangedBlocks, OnlyTheBlocksThatDifferGoAndTheFlushPrecedesTheFirst) {
    TRawImage held(3, 255), image(3, 255);
    for (int i = 0; i < 3; ++i) held.Counts[i] = image.Counts[i] = 2;
    image.Block(1)[0] = 5;

    AcceptingLine line;
    TLink link(line);
    link.Held = &held;
    ASSERT_EQ(link.WriteTable(rows::CommonBook, image, 3), 0);
    EXPECT_EQ(link.BlocksSent, 1);
    EXPECT_EQ(link.BlocksKept, 2);
    EXPECT_EQ(std::count(line.Written.begin(), line.Written.end(), 0x8C), 0);
    EXPECT_EQ(std::count(line.Written.begin(), line.Written.end(), 0x8D), 1);
    EXPECT_EQ(std::count(line.Written.begin(), line.Written.end(), 0x8E), 0);
    ASSERT_EQ(line.flushedAt.size(), 1u);
    EXPECT_EQ(line.Written.at(line.flushedAt[0]), 0x8D);

    AcceptingLine whole;
    TLink together(whole);
    together.Held = &held;
    TRawImage numbers(2, 255);
    EXPECT_EQ(together.WriteTable(rows::ProgNumbers, numbers, 2), 0);
    EXPECT_EQ(together.BlocksSent, 2);
    EXPECT_EQ(together.BlocksKept, 0);
}

}  // namespace
}  // namespace stanset
