// The rules of the direction-table editor, which the window and stanset-cli set share:
// the drop-down's numbers, cells and list items, row normalisation, and what a changed
// place stores and encodes.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/sample_config.h"
#include "tables/features/directions_edit.h"

namespace stanset {
namespace {

using Row = DirectionTables::Row;
using Table = DirectionTables::Table;
using Bytes = std::vector<std::uint8_t>;
using testing::SampleConfig;

Bytes Held(const TMainClass& e, int i) {
    const auto p = e.Directions.Payload(i);
    return {p.begin(), p.end()};
}

// The examples name 200 ... 210: subscriber lines here, whatever the sample has there.
void LinesFrom200(TDataStream& d) {
    for (const TPortPtr& p : d.Ports)
        if (p && p->Number >= 200 && p->Number <= 210) p->Kind = kPortLine;
}

TEST(DirectionsEdit, RowNormalisation) {
    struct Case {
        Row in, out;
    } cases[] = {
        {{207, 203, 205, 0, 0}, {203, 205, 207, 0, 0}},
        {{201, 0, 205, 0, 0}, {201, 205, 0, 0, 0}},
        {{0, 0, 0, 0, 209}, {209, 0, 0, 0, 0}},
        {{215, 0, 210, -3, 201}, {201, 210, 215, 0, -3}},  // empties keep their values, at the end
        {{1200, 300, 250, 240, 230}, {230, 240, 250, 300, 1200}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        Row row = c.in;
        NormaliseDirectionNumbers(row);
        EXPECT_EQ(row, c.out);
    }
}

TEST(DirectionsEdit, CellsListItemsAndTheDropDownOfAKvt) {
    SampleConfig s;
    ASSERT_TRUE(s.loaded);
    const std::vector<int> choices = DirectionChoices(*s.data);
    ASSERT_FALSE(choices.empty());
    for (int n : choices) {
        TPortPtr* p = FindPort(*s.data, n);
        ASSERT_TRUE(p && *p);
        EXPECT_TRUE((*p)->Kind == kPortLine || (*p)->Kind == kPortSTA) << n;
    }
    for (const TPortPtr& p : s.data->Ports)
        if (p && p->Kind == kPortTrunk) {
            EXPECT_EQ(std::count(choices.begin(), choices.end(), p->Number), 0) << p->Number;
        }

    TPortPtr* first = FindPort(*s.data, choices[0]);
    EXPECT_EQ(DirectionCellText(*s.data, choices[0]),
              std::to_string(choices[0]) + " (" + (*first)->Line.ProgramNumber + ")");
    EXPECT_EQ(DirectionCellText(*s.data, 999), "999 ()");  // a number from a file no port has
    EXPECT_EQ(DirectionCellText(*s.data, 0), "");
    EXPECT_EQ(DirectionListItem(1, "Офис"), "01  Офис");
    EXPECT_EQ(DirectionListItem(48, ""), "48  ");
    EXPECT_EQ(DirectionListItem(100, "x"), "100  x");
}

// The examples of the editor: a place chosen, rows normalised and cut, all tables encoded.
TEST(DirectionsEdit, AChangedPlaceNormalisesStoresAndEncodes) {
    struct Case {
        const char* what;
        Table held;
        int row, place, number;
        Table stored;
    } cases[] = {
        {"third place of 207, 203", {{{207, 203}, {210}}}, 0, 2, 205, {{{203, 205, 207}, {210}}}},
        {"empty item in place 1", {{{201, 203, 205}}}, 0, 1, 0, {{{201, 205}}}},
        {"first row left empty", {{{}, {205}, {206}}}, 3, 0, 207, {}},
        {"second row empty", {{{201}, {}, {206}, {207}}}, 0, 1, 202, {{{201, 202}}}},
        {"a full row", {{{201, 202, 203, 204}}}, 0, 4, 200, {{{200, 201, 202, 203, 204}}}},
    };
    for (const Case& c : cases) {
        SampleConfig s;
        ASSERT_TRUE(s.loaded);
        LinesFrom200(*s.data);
        s.data->Directions.Tables[3] = c.held;
        Table shown = c.held;
        EXPECT_FALSE(ChangeDirectionPlace(*s.engine, *s.data, 3, shown, c.row, c.place, c.number)) << c.what;
        EXPECT_EQ(s.data->Directions.Tables[3], c.stored) << c.what;
        EXPECT_EQ(shown, c.stored) << c.what;
        EXPECT_TRUE(s.engine->Changed[kTabDirections]);
    }
    // 207, 203 with 205 in its third place on a KVT: entries are number - 199, each row closed.
    SampleConfig s;
    ASSERT_TRUE(s.loaded);
    s.data->Directions.Tables[0] = {{{207, 203}}};
    Table shown = s.data->Directions.Tables[0];
    ASSERT_FALSE(ChangeDirectionPlace(*s.engine, *s.data, 0, shown, 0, 2, 205));
    EXPECT_EQ(Held(*s.engine, 0), (Bytes{4, 6, 8, 0, 0, 0, 0}));
}

TEST(DirectionsEdit, ANumberNotOfferedIsRefusedUnlessTheTableHeldIt) {
    SampleConfig s;
    ASSERT_TRUE(s.loaded);
    std::vector<int> trunks;
    for (const TPortPtr& p : s.data->Ports)
        if (p && p->Kind == kPortTrunk) trunks.push_back(p->Number);
    ASSERT_FALSE(trunks.empty());
    const Bytes before = Held(*s.engine, 1);
    const Table held = s.data->Directions.Tables[1];

    for (int n : {trunks[0], 999}) {
        Table shown = held;
        const TCheck r = ChangeDirectionPlace(*s.engine, *s.data, 1, shown, 3, 0, n);
        ASSERT_TRUE(r) << n;
        EXPECT_EQ(s.data->Directions.Tables[1], held);
        EXPECT_EQ(shown, held);
        EXPECT_EQ(Held(*s.engine, 1), before);
        EXPECT_FALSE(s.engine->Changed[kTabDirections]);
    }
    // A number from the exchange that no port has stays when another place changes.
    s.data->Directions.Tables[1] = {{{999}, {}}};
    Table shown = s.data->Directions.Tables[1];
    ASSERT_FALSE(ChangeDirectionPlace(*s.engine, *s.data, 1, shown, 0, 1, DirectionChoices(*s.data)[0]));
    EXPECT_EQ(s.data->Directions.Tables[1][0][1], 999);
    // No table past the exchange's count.
    Table any{};
    EXPECT_TRUE(ChangeDirectionPlace(*s.engine, *s.data, DirectionTableCount(*s.engine), any, 0, 0, 201));
    EXPECT_TRUE(ChangeDirectionPlace(*s.engine, *s.data, 0, any, 4, 0, 201));
}

}  // namespace
}  // namespace stanset
