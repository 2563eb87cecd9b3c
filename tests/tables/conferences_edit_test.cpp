// The rules of the conference editor, which the window and stanset-cli set share: the
// lines offered, a conference filled to its maximum and emptied again, and members the
// lists could not offer surviving a store that did not touch them.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/fields.h"
#include "support/sample_config.h"
#include "tables/features/conferences_edit.h"

namespace stanset {
namespace {

using testing::SampleConfig;

std::vector<int> Numbers(const std::vector<TConferenceItem>& items) {
    std::vector<int> out;
    for (const auto& i : items) out.push_back(i.Number);
    return out;
}

int PortOfKind(const TDataStream& d, std::uint16_t kind) {
    for (const TPortPtr& p : d.Ports)
        if (p && p->Kind == kind) return p->Number;
    return 0;
}

TEST(ConferenceRules, ListsAndItemTexts) {
    SampleConfig s;
    ASSERT_TRUE(s.loaded);
    TMainClass& e = *s.engine;
    ASSERT_GT(ConferencesShown(e), 0);
    EXPECT_EQ(ConferenceListItem(0, "Сбыт"), "0  Сбыт");
    EXPECT_EQ(ConferenceListItem(12, ""), "12  ");

    const auto members = ConferenceMembers(e, *s.data, 0);
    ASSERT_FALSE(members.empty());
    const TPortPtr* port = FindPort(*s.data, members[0].Number);
    ASSERT_TRUE(port);
    EXPECT_EQ(members[0].Text, std::to_string(members[0].Number) + " (" + (*port)->Line.ProgramNumber + ")");

    // Lines and system phones only, members left out.
    const auto offered = Numbers(ConferenceCandidates(e, *s.data, 0));
    for (int m : Numbers(members)) EXPECT_EQ(std::count(offered.begin(), offered.end(), m), 0) << m;
    for (int n : offered) {
        const TPortPtr* p = FindPort(*s.data, n);
        ASSERT_TRUE(p);
        EXPECT_TRUE((*p)->Kind == kPortLine || (*p)->Kind == kPortSTA) << n;
    }
    const int trunk = PortOfKind(*s.data, kPortTrunk);
    ASSERT_GT(trunk, 0);
    EXPECT_EQ(std::count(offered.begin(), offered.end(), trunk), 0);
    if (const int sta = PortOfKind(*s.data, kPortSTA)) {
        EXPECT_EQ(std::count(offered.begin(), offered.end(), sta), 1);
    }

    // Outside the records nothing is listed and nothing stored.
    EXPECT_TRUE(ConferenceMembers(e, *s.data, ConferencesShown(e)).empty());
    EXPECT_TRUE(AddConferenceMember(e, *s.data, -1, offered[0]));
}

TEST(ConferenceRules, FilledToItsMaximumThenAMemberRemoved) {
    SampleConfig s;
    ASSERT_TRUE(s.loaded);
    TMainClass& e = *s.engine;
    TDataStream& d = *s.data;
    const int max = ConferenceMaxMembers(e);
    ASSERT_GT(max, 0);
    d.Conferences[1] = ConferenceRecord{};

    for (int k = 0; k < max; ++k) {
        ASSERT_TRUE(ConferenceHasRoom(e, d, 1));
        const auto offered = ConferenceCandidates(e, d, 1);
        ASSERT_FALSE(offered.empty());
        ASSERT_FALSE(AddConferenceMember(e, d, 1, offered.front().Number));
    }
    EXPECT_EQ(d.Conferences[1].MemberCount, max);
    EXPECT_FALSE(ConferenceHasRoom(e, d, 1));
    EXPECT_TRUE(AddConferenceMember(e, d, 1, ConferenceCandidates(e, d, 1).front().Number));

    const auto before = Numbers(ConferenceMembers(e, d, 1));
    EXPECT_TRUE(AddConferenceMember(e, d, 2, PortOfKind(d, kPortTrunk)));  // no line
    d.Conferences[2] = ConferenceRecord{};
    ASSERT_FALSE(AddConferenceMember(e, d, 2, before[0]));
    EXPECT_TRUE(AddConferenceMember(e, d, 2, before[0]));  // a member already

    ASSERT_FALSE(RemoveConferenceMember(e, d, 1, 1));
    std::vector<int> expected = before;
    expected.erase(expected.begin() + 1);
    EXPECT_EQ(Numbers(ConferenceMembers(e, d, 1)), expected);
    EXPECT_EQ(d.Conferences[1].Member[static_cast<std::size_t>(max - 1)], 0);
    EXPECT_TRUE(RemoveConferenceMember(e, d, 1, max));
    EXPECT_TRUE(ConferenceHasRoom(e, d, 1));

    // Closing encodes: p = m + 1, each member as its 1-based line.
    CloseConferences(e, d);
    EXPECT_TRUE(e.Changed[kTabQuickConf]);
    EXPECT_EQ(e.QuickConf[1].Entries, max - 1);
    EXPECT_EQ(e.QuickConf[1].Present, max);
    EXPECT_EQ(e.QuickConf[1].Data[0], NumberToLineIndex(std::to_string(expected[0]), e.Identity.Model));
}

// A conference holding more members than the maximum, and a member no port carries now:
// the window shows them, and a store that leaves them alone keeps them.
TEST(ConferenceRules, ValuesTheListsCannotOfferSurvive) {
    SampleConfig s;
    ASSERT_TRUE(s.loaded);
    TMainClass& e = *s.engine;
    TDataStream& d = *s.data;
    const int max = ConferenceMaxMembers(e);
    const auto lines = Numbers(ConferenceCandidates(e, d, 3));
    ASSERT_GT(static_cast<int>(lines.size()), max + 2);
    ConferenceRecord over;
    for (int k = 0; k <= max; ++k) over.Member[static_cast<std::size_t>(k)] = lines[static_cast<std::size_t>(k)];
    over.MemberCount = max + 1;
    d.Conferences[3] = over;

    const auto shown = ConferenceMembers(e, d, 3);
    EXPECT_EQ(static_cast<int>(shown.size()), max + 1);
    EXPECT_FALSE(ConferenceHasRoom(e, d, 3));

    // A script: dropping one (still nothing new) is taken; a new line in its place while
    // the count stays above the maximum is not.
    const std::vector<int> all(lines.begin(), lines.begin() + max + 1);
    std::vector<int> withNew = all;
    withNew.push_back(lines[static_cast<std::size_t>(max + 1)]);
    withNew.erase(withNew.begin());
    EXPECT_TRUE(StoreConferenceMembers(e, d, 3, withNew));
    EXPECT_EQ(d.Conferences[3].MemberCount, max + 1);
    ASSERT_FALSE(StoreConferenceMembers(e, d, 3, std::vector<int>(all.begin(), all.end() - 1)));
    EXPECT_EQ(d.Conferences[3].MemberCount, max);

    // The window's removal keeps the others in order.
    d.Conferences[3] = over;
    ASSERT_FALSE(RemoveConferenceMember(e, d, 3, 0));
    EXPECT_EQ(Numbers(ConferenceMembers(e, d, 3)), std::vector<int>(all.begin() + 1, all.end()));

    // A member no port carries is shown bare and stays through other edits.
    d.Conferences[4] = ConferenceRecord{};
    d.Conferences[4].Member[0] = 999;
    d.Conferences[4].MemberCount = 1;
    ASSERT_EQ(ConferenceMembers(e, d, 4).size(), 1u);
    EXPECT_EQ(ConferenceMembers(e, d, 4)[0].Text, "999");
    ASSERT_FALSE(AddConferenceMember(e, d, 4, lines[0]));
    EXPECT_EQ(d.Conferences[4].Member[0], 999);
    EXPECT_TRUE(StoreConferenceMembers(e, d, 4, std::vector<int>{999, lines[0], 998}));
    EXPECT_FALSE(StoreConferenceMembers(e, d, 4, std::vector<int>{lines[0], 999}));
    EXPECT_TRUE(StoreConferenceMembers(e, d, 4, std::vector<int>{lines[0], lines[0]}));
}

TEST(ConferenceRules, FieldsOfAScript) {
    SampleConfig s;
    ASSERT_TRUE(s.loaded);
    TMainClass& e = *s.engine;
    TDataStream& d = *s.data;
    const TTableFields* fields = FieldsOf(kTabQuickConf);
    ASSERT_TRUE(fields);
    const TEditContext c = EditContextOf(e);
    const auto numbers = fields->Numbers(c, d);
    ASSERT_EQ(static_cast<int>(numbers.size()), ConferencesShown(e));
    EXPECT_EQ(numbers.front(), 0);
    EXPECT_FALSE(fields->Reachable(c, d, ConferencesShown(e)));

    const int member = fields->FieldIndex("Member");
    const auto offered = Numbers(ConferenceCandidates(e, d, 0));
    std::vector<TNameChange> names;
    const TFieldChanges add{{member, std::vector<std::int64_t>{offered[0]}},
                            {fields->FieldIndex("Name"), std::string("Сбыт")}};
    ASSERT_FALSE(fields->Apply(e, d, 0, add, names));
    EXPECT_EQ(d.Conferences[0].MemberCount, 1);
    EXPECT_TRUE(e.Changed[kTabQuickConf]);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].Name, "Сбыт");

    const TFieldChanges trunk{{member, std::vector<std::int64_t>{PortOfKind(d, kPortTrunk)}}};
    const auto refused = fields->Apply(e, d, 0, trunk, names);
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->Message.find("no subscriber line"), std::string::npos);
    EXPECT_EQ(d.Conferences[0].Member[0], offered[0]);
}

}  // namespace
}  // namespace stanset
