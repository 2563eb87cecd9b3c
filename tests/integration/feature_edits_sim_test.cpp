// Conference, redirect and key-table edits made through the editors' rules survive a write
// to the simulated exchange and a read back.
#include <gtest/gtest.h>

#include "link/codecs.h"
#include "support/sim_engine.h"
#include "tables/features/conferences_edit.h"
#include "tables/features/key_tables_edit.h"
#include "tables/features/redirects_edit.h"

namespace stanset {
namespace {

TEST(FeatureEditsOverTheLink, SurviveAWriteAndAReadBack) {
    testing::SimEngine s;
    ASSERT_GE(s.ReadAll(), 0);
    TMainClass& e = *s.engine;
    TDataStream& d = *s.data;

    // Conference 1 starts empty, so the two additions below are its only members.
    d.Conferences[1] = ConferenceRecord{};
    const auto lines = ConferenceCandidates(e, d, 1);
    ASSERT_GE(lines.size(), 2u);
    // Members go in reversed, lines[1] before lines[0], so the read back checks that their order
    // is kept.
    ASSERT_FALSE(AddConferenceMember(e, d, 1, lines[1].Number));
    ASSERT_FALSE(AddConferenceMember(e, d, 1, lines[0].Number));
    CloseConferences(e, d);

    int from = -1, to = -1;
    // The conditional picks the variable: the first redirect with a non-negative State sets from,
    // the second sets to, and the loop stops there.
    for (int i = 0; i < d.RedirectCount && to < 0; ++i)
        if (d.Redirects[static_cast<std::size_t>(i)].State >= 0) (from < 0 ? from : to) = i;
    const int target = LineIndexToNumber(e.Identity.Model, to);
    ASSERT_FALSE(StoreRedirectTarget(e, d, from, target));

    const auto phones = StaChoices(d);
    ASSERT_GE(phones.size(), 2u);
    const int table = KeyTableOf(e, phones[0].Number);
    ASSERT_FALSE(StoreKeyText(e, d, table, 7, "Conf4").Refused);
    ASSERT_FALSE(StoreConsoleBinding(e, d, table, phones[1].Number));
    ASSERT_EQ(CloseKeyTables(e, d), 0);

    ASSERT_GE(s.WriteAll(), 0);
    // A fresh data stream means every expected value below must come from the exchange, not from
    // the edits still in memory.
    s.data = std::make_shared<TDataStream>();
    ASSERT_GE(s.ReadAll(), 0);
    const TDataStream& back = *s.data;
    EXPECT_EQ(back.Conferences[1].MemberCount, 2);
    EXPECT_EQ(back.Conferences[1].Member[0], lines[1].Number);
    EXPECT_EQ(back.Conferences[1].Member[1], lines[0].Number);
    EXPECT_EQ(back.Redirects[static_cast<std::size_t>(from)].Target, target);
    EXPECT_EQ(back.STAButtons[static_cast<std::size_t>(table)].KeyText[7], "Conf4");
    EXPECT_EQ(back.STAButtons[static_cast<std::size_t>(table)].ConsoleBinding, phones[1].Number);
}

}  // namespace
}  // namespace stanset
