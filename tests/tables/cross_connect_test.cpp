// The cross-connection of two lines or two trunks on a sample exchange loaded from its file.
#include "tables/lines/cross_connect.h"

#include <gtest/gtest.h>

#include "support/sample_config.h"
#include "tables/lines/groups.h"

namespace stanset {
namespace {

// Loads the sample exchange from its file and maps port numbers to table entries. Lines and trunks
// are found by number, groups by number minus 10, and port names by number minus 200.
struct Cross : ::testing::Test {
    testing::SampleConfig s;
    TEditContext c = EditContextOf(*s.engine);
    TNamesList& names = *s.data->NamesList;

    TAL& Line(int number) { return s.data->Lines[static_cast<std::size_t>(LineOfNumber(c, number))]; }
    TSL& Trunk(int number) { return s.data->Trunks[static_cast<std::size_t>(TrunkOfNumber(c, number))]; }
    TGroup& Group(int number) { return s.data->Groups[static_cast<std::size_t>(number - 10)]; }
    // The program number is held on the port found by number rather than in the line record, so
    // its move is checked apart from the line.
    std::string& Pn(int number) { return (*FindPort(*s.data, number))->Line.ProgramNumber; }
    std::string Name(int number) { return names.NameOf(TNameFile(TNameKind::Ports), number - 200); }
    void Name(int number, const std::string& name) { names.StoreName(TNameFile(TNameKind::Ports), number - 200, name); }
    // Puts a line into a group and sets that group's call string. Both lines of one group are
    // given the same string.
    void PutInGroup(int number, int group, std::array<std::int32_t, 5> string) {
        Line(number).GroupIndex = group - 10;
        Group(group).CallString = string;
    }
};

// Two lines of one group swap priority, direct call, program number and name. The group's call
// string and each line's closed trunks stay where they were. CrossConnect returns an empty check
// on success.
TEST_F(Cross, LinesOfOneGroupKeepTheCallStringAndTheirClosedTrunks) {
    ASSERT_TRUE(s.loaded);
    PutInGroup(203, 12, {203, 205, 0, 0, 0});
    PutInGroup(205, 12, {203, 205, 0, 0, 0});
    Line(203).Priority = 1, Line(205).Priority = 3;
    Line(203).SLOff[0] = 1, Line(205).SLOff[0] = 0;
    Line(203).DirectCall = "00203";
    Name(203, "Касса");
    Name(205, "Склад");
    const std::string pn203 = Pn(203), pn205 = Pn(205);
    ASSERT_FALSE(CrossConnect(*s.engine, *s.data, names, TCrossMode::Lines, 203, 205));
    EXPECT_EQ(Group(12).CallString, (std::array<std::int32_t, 5>{203, 205, 0, 0, 0}));
    EXPECT_EQ(Line(205).Priority, 1);
    EXPECT_EQ(Line(203).Priority, 3);
    EXPECT_EQ(Line(205).DirectCall, "00203");
    EXPECT_EQ(Line(203).SLOff[0], 1);  // closed trunks stay with the line
    EXPECT_EQ(Pn(205), pn203);
    EXPECT_EQ(Pn(203), pn205);
    EXPECT_EQ(Name(205), "Касса");
    EXPECT_EQ(Name(203), "Склад");
    // Lines, groups and program numbers are all flagged changed.
    for (TTableIndex t : {kTabLines, kTabGroups, kTabProgNumbers}) EXPECT_TRUE(s.engine->Changed[t]) << t;
    // The lists show the new places.
    const auto items = CrossItems(*s.engine, *s.data, names, TCrossMode::Lines);
    const auto it = std::find_if(items.begin(), items.end(), [](const TCrossItem& i) { return i.Number == 205; });
    ASSERT_NE(it, items.end());
    // The list item is the number, two spaces, the program number in brackets, one space and the
    // name.
    EXPECT_EQ(it->Text, "205  (" + pn203 + ") Касса");
}

// Lines in different groups are removed from their own group's call string, and the remaining
// numbers move forward: 201, 203, 209 becomes 201, 209. Their group indexes swap, so 203 goes from
// index 2 to 4.
TEST_F(Cross, LinesOfTwoGroupsLeaveTheirCallStrings) {
    ASSERT_TRUE(s.loaded);
    PutInGroup(203, 12, {201, 203, 209, 0, 0});
    PutInGroup(207, 14, {207, 211, 0, 0, 0});
    ASSERT_FALSE(CrossConnect(*s.engine, *s.data, names, TCrossMode::Lines, 203, 207));
    EXPECT_EQ(Group(12).CallString, (std::array<std::int32_t, 5>{201, 209, 0, 0, 0}));
    EXPECT_EQ(Group(14).CallString, (std::array<std::int32_t, 5>{211, 0, 0, 0, 0}));
    EXPECT_EQ(Line(203).GroupIndex, 4);
    EXPECT_EQ(Line(207).GroupIndex, 2);
}

// Trunks swap auto dial, type and name but keep BlockedWith. The blocking pair 202 and 206
// survives, 204 stays unblocked, and only the trunk table is flagged changed.
TEST_F(Cross, TrunksExchangeAllButTheirBlocking) {
    ASSERT_TRUE(s.loaded);
    for (TSL& t : s.data->Trunks) t.BlockedWith = -1;
    Trunk(202).BlockedWith = 206, Trunk(206).BlockedWith = 202;
    Trunk(202).AutoDial = "8202", Trunk(204).AutoDial = "8204";
    Trunk(202).SLType = 2, Trunk(204).SLType = 4;
    Name(202, "Город");
    ASSERT_FALSE(CrossConnect(*s.engine, *s.data, names, TCrossMode::Trunks, 202, 204));
    EXPECT_EQ(Trunk(202).BlockedWith, 206);
    EXPECT_EQ(Trunk(206).BlockedWith, 202);
    EXPECT_EQ(Trunk(204).BlockedWith, -1);
    EXPECT_EQ(Trunk(204).AutoDial, "8202");
    EXPECT_EQ(Trunk(202).SLType, 4);
    EXPECT_EQ(Name(204), "Город");
    EXPECT_TRUE(s.engine->Changed[kTabTrunks]);
    EXPECT_FALSE(s.engine->Changed[kTabLines]);
}

// Crossing a port with itself is taken but changes nothing. The other cases are refused: a program
// number that cannot move, an unknown number, a trunk in line mode and a line in trunk mode. All
// cases share one fixture, so a change made by one would also fail the later ones.
TEST_F(Cross, RefusalsAndTheSamePortChangeNothing) {
    ASSERT_TRUE(s.loaded);
    Name(203, "Касса");
    Pn(207) = "11234";  // four digits from a foreign file: it cannot move to another entry
    // A copy of every line record, compared after each case.
    const auto lines = s.data->Lines;
    struct Case {
        TCrossMode mode;
        int p, q;
        bool refused;
    } cases[] = {
        {TCrossMode::Lines, 203, 203, false},
        {TCrossMode::Lines, 203, 207, true},
        {TCrossMode::Lines, 203, 999, true},
        {TCrossMode::Lines, 203, 204, true},  // a trunk
        {TCrossMode::Trunks, 202, 203, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.p) + "/" + std::to_string(k.q));
        EXPECT_EQ(CrossConnect(*s.engine, *s.data, names, k.mode, k.p, k.q).has_value(), k.refused);
        EXPECT_TRUE(s.data->Lines == lines);
        EXPECT_EQ(Name(203), "Касса");
        EXPECT_EQ(Pn(207), "11234");
        for (bool changed : s.engine->Changed) EXPECT_FALSE(changed);
    }
}

}  // namespace
}  // namespace stanset
