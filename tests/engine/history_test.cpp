/*
 * Tests the undo history. A fixture loads a sample configuration and starts a THistory on its
 * engine and data. Each test makes a change the way a panel stores one: it sets the model, then
 * encodes the table's blocks or writes a names file, and then calls Record to capture a step. Undo
 * and Redo are then checked against block images taken with TakeTable, the model's fields, the
 * engine's Changed ticks and the names files' bytes on disk. A Record with nothing stored since
 * the last step returns false and adds no step.
 */
#include "engine/history.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/editing.h"
#include "support/sample_config.h"

namespace stanset::testing {
namespace {

// Binary mode and the whole stream, so that a names file can be compared byte for byte before and
// after an undo.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct HistoryTest : ::testing::Test {
    SampleConfig config;
    TMainClass& e = *config.engine;
    TDataStream& d = *config.data;
    THistory history;

    // Maps a line's number to its index in d.Lines; a negative index becomes a huge size_t, so .at
    // throws instead of reading past the table.
    TAL& Line(int number) { return d.Lines.at(static_cast<std::size_t>(LineOfNumber(EditContextOf(e), number))); }

    void SetUp() override {
        ASSERT_TRUE(config.loaded);
        // Start fixes the starting point before any test stores anything; StartModel and the first
        // Undo both go back to it.
        history.Start(e, d);
    }
    // A store as the line panel makes it: the record, then the table's blocks.
    void StorePriority(int number, std::uint8_t priority) {
        const int line = LineOfNumber(EditContextOf(e), number);
        ASSERT_GE(line, 0);
        d.Lines[line].Priority = priority;
        EncodeSubscriberLines(e, d);
    }
};

TEST_F(HistoryTest, UndoAndRedoPutBackTheBlocksTheModelAndTheTicks) {
    const std::uint8_t before = Line(205).Priority;
    const TTableImage original = TakeTable(e, kTabLines, 0);
    EXPECT_FALSE(history.Record(e, d)) << "nothing stored yet";

    // Picking 2 when the sample already holds 1, and 1 otherwise, makes sure the store really
    // changes the priority.
    StorePriority(205, before == 1 ? 2 : 1);
    ASSERT_TRUE(history.Record(e, d));
    EXPECT_EQ(history.UndoName(), "Установки АЛ, линия 205");
    const TTableImage stored = TakeTable(e, kTabLines, 0);
    const int line = LineOfNumber(EditContextOf(e), 205);
    // StartModel gives the model as it was at Start, not as it is after the step.
    EXPECT_EQ(history.StartModel(e, d)->Lines[static_cast<std::size_t>(line)].Priority, before)
        << "the windows show what changed since the start";

    ASSERT_TRUE(history.Undo(e, d));
    EXPECT_TRUE(SameBlocks(TakeTable(e, kTabLines, 0), original));
    EXPECT_EQ(Line(205).Priority, before);
    // The lines table's tick returns to false, as it was at Start, because the undone step was the
    // only change.
    EXPECT_FALSE(e.Changed[kTabLines]);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(history.RedoName(), "Установки АЛ, линия 205");

    ASSERT_TRUE(history.Redo(e, d));
    EXPECT_TRUE(SameBlocks(TakeTable(e, kTabLines, 0), stored));
    EXPECT_NE(Line(205).Priority, before);
    EXPECT_TRUE(e.Changed[kTabLines]);
    // The single step is already redone, so a second Redo has nothing to apply and returns false.
    EXPECT_FALSE(history.Redo(e, d));
}

TEST_F(HistoryTest, AStoreAfterAnUndoDropsTheStepsUndoneAndAStepTakesOnlyWhatDiffers) {
    StorePriority(205, 7);
    history.Record(e, d);
    StorePriority(206, 7);
    history.Record(e, d);
    ASSERT_TRUE(history.Undo(e, d));
    EXPECT_TRUE(history.CanRedo());

    // Switching between two numbers guarantees that the book differs from what it held, so Record
    // takes a step.
    d.CommonBook->Numbers[0] = d.CommonBook->Numbers[0] == "5550101" ? "5550102" : "5550101";
    EncodeCommonBook(e, d);
    ASSERT_TRUE(history.Record(e, d));
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.UndoName(), "Общая записная книжка");
    // Undoing the book leaves the lines as the first step made them.
    ASSERT_TRUE(history.Undo(e, d));
    EXPECT_EQ(Line(205).Priority, 7);
    EXPECT_EQ(history.UndoName(), "Установки АЛ, линия 205");
}

TEST_F(HistoryTest, NamesFilesComeBackByteForByte) {
    const std::string path = d.NamesList->PathOf(TNameFile(TNameKind::Ports));
    const std::string before = Bytes(path);
    ASSERT_EQ(d.NamesList->StoreName(TNameFile(TNameKind::Ports), 4, "Склад"), 0);
    ASSERT_TRUE(history.Record(e, d));
    const std::string after = Bytes(path);
    ASSERT_NE(after, before);
    // StartModel holds its own names list, which was read before the name was stored, so port 4 is
    // still unnamed there.
    EXPECT_EQ(history.StartModel(e, d)->NamesList->NameOf(TNameFile(TNameKind::Ports), 4), "")
        << "the start keeps its own names";

    history.Undo(e, d);
    EXPECT_EQ(Bytes(path), before);
    EXPECT_EQ(d.NamesList->NameOf(TNameFile(TNameKind::Ports), 4), "");
    history.Redo(e, d);
    EXPECT_EQ(Bytes(path), after);
}

TEST_F(HistoryTest, ATableWrittenSinceTheStepIsTickedAgainWhenUndone) {
    StorePriority(205, 1);
    history.Record(e, d);
    // Clearing the tick as a write leaves it; the undone blocks then differ from what was written,
    // so Undo ticks the table again.
    e.Changed[kTabLines] = false;  // as a write leaves it
    history.Undo(e, d);
    EXPECT_TRUE(e.Changed[kTabLines]);
}

TEST_F(HistoryTest, KeepsTheLastHundredSteps) {
    // Stores alternate 2, 1, 2, …: i even gives 2. Each store differs from the one before it, so
    // every Record succeeds.
    for (int i = 0; i < 105; ++i) {
        StorePriority(205, static_cast<std::uint8_t>(i % 2 ? 1 : 2));
        ASSERT_TRUE(history.Record(e, d));
    }
    int undone = 0;
    while (history.Undo(e, d)) ++undone;
    // After 105 steps only 100 are kept, so undoing all of them lands on the state after five
    // stores, i = 4, which is priority 2.
    EXPECT_EQ(undone, 100);
    EXPECT_EQ(Line(205).Priority, 2) << "as the fifth store left it";
}

}  // namespace
}  // namespace stanset::testing
