// The rules the lines-and-groups editor applies, on a loaded sample: moving lines between
// groups, the group-call string, the intercept list, direct-call numbers, trunk blocking
// and the record checks that the windows and stanset-cli set share.
#include <gtest/gtest.h>

#include "link/codecs.h"
#include "support/sample_config.h"
#include "tables/lines/groups_edit.h"
#include "tables/lines/subscriber_lines_edit.h"
#include "tables/lines/trunk_lines_edit.h"

namespace stanset {
namespace {

using testing::SampleConfig;

// Fixture on the default sample. Line and Trunk find a record by its number through the edit
// context, so tests address lines and trunks as 223 or 206 instead of by index. SetUp stops the
// test if the sample did not load.
struct KvtSample : ::testing::Test {
    SampleConfig s;
    TMainClass& e = *s.engine;
    TDataStream& d = *s.data;
    TEditContext c = EditContextOf(*s.engine);
    void SetUp() override { ASSERT_TRUE(s.loaded); }
    TAL& Line(int number) { return d.Lines[static_cast<std::size_t>(LineOfNumber(c, number))]; }
    TSL& Trunk(int number) { return d.Trunks[static_cast<std::size_t>(TrunkOfNumber(c, number))]; }
};

TEST_F(KvtSample, MovingALineTakesItOutOfItsOldGroupsCallStringOnly) {
    TGroup& g12 = d.Groups[2];
    g12.CallString = {221, 223, 225, 0, 0};
    g12.CallStringCount = 3;
    Line(223).GroupIndex = 2;
    const TGroup g15 = d.Groups[5];

    ASSERT_FALSE(IncludeLineInGroup(e, d, LineOfNumber(c, 223), 5));
    EXPECT_EQ(Line(223).GroupIndex, 5);
    EXPECT_EQ(g12.CallString, (std::array<std::int32_t, 5>{221, 225, 0, 0, 0}));
    EXPECT_EQ(g12.CallStringCount, 3);
    EXPECT_EQ(d.Groups[5], g15);
    EXPECT_TRUE(e.Changed[kTabGroups] && e.Changed[kTabLines]);

    // Into the group it is in already: the string stays.
    g12.CallString = {221, 223, 225, 0, 0};
    Line(223).GroupIndex = 2;
    // Including a line in the group it already belongs to leaves that group's call string as it
    // was.
    ASSERT_FALSE(IncludeLineInGroup(e, d, LineOfNumber(c, 223), 2));
    EXPECT_EQ(g12.CallString, (std::array<std::int32_t, 5>{221, 223, 225, 0, 0}));

    // The moved line is the line of the number, not its neighbour.
    const int before224 = Line(224).GroupIndex;
    ASSERT_FALSE(IncludeLineInGroup(e, d, LineOfNumber(c, 223), 7));
    EXPECT_EQ(Line(223).GroupIndex, 7);
    EXPECT_EQ(Line(224).GroupIndex, before224);
}

TEST_F(KvtSample, GroupCaptionsFollowMembership) {
    for (int i = 0; i < c.LineCount; ++i)
        if (d.Lines[static_cast<std::size_t>(i)].GroupIndex == 19) d.Lines[static_cast<std::size_t>(i)].GroupIndex = 0;
    EXPECT_FALSE(GroupHasMembers(c, d, 19));
    ASSERT_FALSE(IncludeLineInGroup(e, d, LineOfNumber(c, 231), 19));
    EXPECT_TRUE(GroupHasMembers(c, d, 19));
    EXPECT_EQ(GroupMemberNumbers(c, d, 19), std::vector<int>{231});
}

// Zeros are empty places. Non-zero numbers move to the front in ascending order and zeros fill the
// rest, so {210, 203, 0, 215, 0} becomes {203, 210, 215, 0, 0}.
TEST(CallString, NormalisationClosesUpAndSorts) {
    struct Case {
        std::array<int, 5> in, out;
    } cases[] = {
        {{210, 203, 0, 215, 0}, {203, 210, 215, 0, 0}},
        {{0, 0, 0, 0, 201}, {201, 0, 0, 0, 0}},
        {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
        {{229, 228, 227, 226, 225}, {225, 226, 227, 228, 229}},
    };
    for (auto [in, out] : cases) {
        NormalizeCallString(in);
        EXPECT_EQ(in, out);
    }
}

// The intercept list takes at most five different groups, kept in ascending order. Both
// CanAddToIntercept and AddToIntercept refuse a sixth group, and a group already listed is refused
// as well.
TEST(InterceptList, HoldsFiveDifferentGroupsAscending) {
    std::vector<int> list;
    for (int g : {15, 11, 29, 10, 20}) EXPECT_TRUE(AddToIntercept(list, g));
    EXPECT_EQ(list, (std::vector<int>{10, 11, 15, 20, 29}));
    EXPECT_FALSE(CanAddToIntercept(list, 12));
    EXPECT_FALSE(AddToIntercept(list, 12));
    DeleteFromIntercept(list, 15);
    EXPECT_FALSE(CanAddToIntercept(list, 11));  // already there
    // 30 is refused even though a place is free. After 15 is deleted, GroupsForAdding offers 16
    // groups, the first being 12, since 10 and 11 are taken.
    EXPECT_FALSE(CanAddToIntercept(list, 30));
    EXPECT_TRUE(CanAddToIntercept(list, 12));
    const std::vector<int> adding = GroupsForAdding(list);
    EXPECT_EQ(adding.size(), 16u);
    EXPECT_EQ(adding.front(), 12);
}

// A filter decides whether a typed key is appended to the text so far, and the typed helper
// replays a string through it. A line number starting 00 may reach five characters and any other
// line number four, while a group number stops at four. Letters and '#' are dropped, and backspace
// is taken even at full length.
TEST(DirectCall, KeyFiltersAndValidation) {
    TEditContext kvt, rd;
    kvt.Model = "KVT700-1";
    rd.Model = "RD16";
    auto typed = [](auto accept, const std::string& keys) {
        std::string text;
        for (char k : keys)
            if (accept(text, k)) text += k;
        return text;
    };
    auto line = [](std::string_view t, char k) { return AcceptLineDirectCallKey(t, k); };
    auto group = [](std::string_view t, char k) { return AcceptGroupDirectCallKey(t, k); };
    // "002345" stops at "00234", and "12345" stops at "1234".
    EXPECT_EQ(typed(line, "002345"), "00234");
    EXPECT_EQ(typed(line, "12345"), "1234");
    EXPECT_EQ(typed(line, "10345"), "1034");
    EXPECT_EQ(typed(line, "1a2#3"), "123");
    EXPECT_EQ(typed(group, "00234"), "0023");
    EXPECT_TRUE(AcceptLineDirectCallKey("1234", kBackspace));

    struct Case {
        const TEditContext* c;
        const char* text;
        bool accepted;
    } cases[] = {{&kvt, "00234", true}, {&kvt, "00334", true}, {&kvt, "00134", false}, {&kvt, "1234", true},
                 {&kvt, "", true},      {&rd, "1234", true},    {&rd, "00234", false}};
    for (const Case& k : cases) {
        const TCheck r = ValidateLineDirectCall(*k.c, k.text);
        EXPECT_EQ(!r, k.accepted) << k.c->Model << " " << k.text;
        if (r) {
            EXPECT_EQ(r->Message, "Неправильный номер прямого вызова");
        }
    }
}

// Blocking is written on both trunks, and releasing with -1 from the partner's side clears both.
// 201 is no trunk and is refused.
TEST_F(KvtSample, TrunkBlockingIsSymmetricAndReleasedFromEitherSide) {
    const int t206 = TrunkOfNumber(c, 206);
    ASSERT_FALSE(SetTrunkBlocking(c, d, t206, 208));
    EXPECT_EQ(Trunk(206).BlockedWith, 208);
    EXPECT_EQ(Trunk(208).BlockedWith, 206);
    ASSERT_FALSE(SetTrunkBlocking(c, d, TrunkOfNumber(c, 208), -1));
    EXPECT_EQ(Trunk(206).BlockedWith, -1);
    EXPECT_EQ(Trunk(208).BlockedWith, -1);
    EXPECT_TRUE(SetTrunkBlocking(c, d, t206, 201));  // no trunk
}

// One rule for the panel, the grid and a script: a new partner releases the old one in the
// same store; the trunk itself and a partner blocked with a third trunk are refused.
TEST_F(KvtSample, TrunkBlockingReleasesTheOldPartnerAndRefusesATakenOne) {
    // Each case starts with 202 to 208 unblocked, applies the held values and stores one blocking.
    // It then compares the after values, including when the store is refused.
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> held;  // trunk, BlockedWith
        int trunk, partner;
        const char* refusal;                   // empty: taken
        std::vector<std::pair<int, int>> after;
    } cases[] = {
        {"a new partner", {{202, 204}, {204, 202}}, 202, 206, "", {{202, 206}, {206, 202}, {204, -1}}},
        {"the old partner's side", {{202, 204}, {204, 202}}, 204, 206, "", {{204, 206}, {206, 204}, {202, -1}}},
        {"itself", {{202, -1}}, 202, 202, "нельзя сблокировать саму с собой", {{202, -1}}},
        {"itself while blocked", {{202, 204}, {204, 202}}, 202, 202, "саму с собой", {{202, 204}, {204, 202}}},
        {"a partner with a third", {{202, 204}, {204, 202}}, 206, 204, "СЛ 204 уже сблокирована с СЛ 202",
         {{206, -1}, {204, 202}, {202, 204}}},
        {"a partner a third points at", {{202, 204}, {204, -1}}, 206, 204, "уже сблокирована с СЛ 202",
         {{206, -1}, {204, -1}, {202, 204}}},
        {"the same partner again", {{202, 204}, {204, 202}}, 202, 204, "", {{202, 204}, {204, 202}}},
        {"released", {{202, 204}, {204, 202}, {206, 202}}, 202, -1, "", {{202, -1}, {204, -1}, {206, -1}}},
    };
    for (const Case& k : cases) {
        for (int n : {202, 204, 206, 208}) Trunk(n).BlockedWith = -1;
        for (auto [n, with] : k.held) Trunk(n).BlockedWith = with;
        const TCheck r = SetTrunkBlocking(c, d, TrunkOfNumber(c, k.trunk), k.partner);
        // An empty refusal means the store must pass. Otherwise the message must contain the
        // refusal text and carry the error caption.
        if (!*k.refusal) {
            EXPECT_FALSE(r) << k.what << ": " << r->Message;
        } else {
            EXPECT_TRUE(r) << k.what;
            if (r) {
                EXPECT_NE(r->Message.find(k.refusal), std::string::npos) << k.what << ": " << r->Message;
                EXPECT_EQ(r->Caption, "Ошибка") << k.what;
            }
        }
        for (auto [n, with] : k.after) EXPECT_EQ(Trunk(n).BlockedWith, with) << k.what << ": trunk " << n;
    }

    // Through the store of a whole record, as the panel and a script store it.
    for (int n : {202, 204, 206, 208}) Trunk(n).BlockedWith = -1;
    Trunk(202).BlockedWith = 204;
    Trunk(204).BlockedWith = 202;
    TSL edited = Trunk(202);
    edited.BlockedWith = 206;
    ASSERT_FALSE(StoreTrunk(e, d, TrunkOfNumber(c, 202), edited));
    EXPECT_EQ(Trunk(204).BlockedWith, -1);
    EXPECT_EQ(Trunk(206).BlockedWith, 202);
    edited = Trunk(202);
    edited.BlockedWith = 202;
    EXPECT_TRUE(StoreTrunk(e, d, TrunkOfNumber(c, 202), edited));
    EXPECT_EQ(Trunk(202).BlockedWith, 206);
}

// Several trunks in one store, as the grid stores its selected rows: each record checked
// after the ones before it are in, and with any refusal none kept.
TEST_F(KvtSample, SeveralTrunksAreStoredAllOrNone) {
    for (int n : {202, 204, 206, 208}) Trunk(n).BlockedWith = -1;
    e.Changed.fill(false);
    // Builds an edited record for trunk n with a new partner and FAX flipped, so a kept store
    // shows in a field other than the blocking.
    auto blockedWith = [&](int n, int partner) {
        TSL sl = Trunk(n);
        sl.BlockedWith = partner;
        sl.FAX = 1 - sl.FAX;
        return std::pair{TrunkOfNumber(c, n), sl};
    };
    const auto before = d.Trunks;
    // 206 takes 204 after 202 has: refused, and so is 208 with itself; 202 is not kept.
    const std::vector<TTrunkRefusal> refused =
        StoreTrunks(e, d, {blockedWith(202, 204), blockedWith(206, 204), blockedWith(208, 208)});
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_EQ(refused[0].Trunk, TrunkOfNumber(c, 206));
    EXPECT_EQ(refused[0].Refusal.Message, "СЛ 204 уже сблокирована с СЛ 202");
    EXPECT_EQ(refused[1].Trunk, TrunkOfNumber(c, 208));
    // Nothing of the batch is written, not even 202's FAX flip, and the trunks table is not marked
    // changed.
    EXPECT_TRUE(d.Trunks == before);
    EXPECT_FALSE(e.Changed[kTabTrunks]);

    // Without refusals every record is applied: both partners point back, FAX changes, and the
    // table is marked changed.
    EXPECT_TRUE(StoreTrunks(e, d, {blockedWith(202, 204), blockedWith(206, 208)}).empty());
    EXPECT_EQ(Trunk(204).BlockedWith, 202);
    EXPECT_EQ(Trunk(208).BlockedWith, 206);
    EXPECT_EQ(Trunk(206).FAX, 1 - before[static_cast<std::size_t>(TrunkOfNumber(c, 206))].FAX);
    EXPECT_TRUE(e.Changed[kTabTrunks]);
}

// The panel's switch and a script alike: following the group again clears the value.
TEST(LineSwitch, FollowingTheGroupClearsTheValue) {
    // The second argument 0 means following the group, so (1, 0) gives 0 while (1, 1) keeps 1.
    EXPECT_EQ(ValueUnderSwitch(0, 1), 0);
    EXPECT_EQ(ValueUnderSwitch(0, 0), 0);
    EXPECT_EQ(ValueUnderSwitch(1, 1), 1);
    EXPECT_EQ(ValueUnderSwitch(1, 0), 0);
}

// The panel greys a group's direction tables while the call string's first place is filled.
TEST(GroupTables, ChoosableOnlyWhileTheCallStringIsEmpty) {
    TGroup g;
    g.CallString = {205, 207, 0, 0, 0};
    g.CallStringCount = 2;
    EXPECT_FALSE(GroupTablesChoosable(CallStringPlaces(g)));
    // CallStringPlaces shows only the first CallStringCount places, so with count 0 the held 205
    // and 207 read as empty.
    g.CallStringCount = 0;  // held beyond the count: shown empty
    EXPECT_TRUE(GroupTablesChoosable(CallStringPlaces(g)));
    EXPECT_TRUE(GroupTablesChoosable({0, 0, 0, 0, 0}));
    EXPECT_FALSE(GroupTablesChoosable({221, 0, 0, 0, 0}));
}

// A trigger that is on while the line follows its group, and priority 42, are set up as values
// held from the exchange.
TEST_F(KvtSample, LineChecksLookOnlyAtWhatChanged) {
    TAL& al = Line(205);
    al.Trigger[lines::DTMF_ON] = 1;  // as an exchange may hold it: on while following the group
    al.TriggerOwn[lines::DTMF_ON] = 0;
    al.Priority = 42;
    const int i = LineOfNumber(c, 205);

    TAL edited = al;
    edited.DirectCall = "1234";
    // Only DirectCall differs from the stored line, so the odd trigger and priority are not
    // checked again. The store passes and keeps priority 42.
    EXPECT_FALSE(StoreLine(e, d, i, edited));
    EXPECT_EQ(Line(205).Priority, 42);
    EXPECT_TRUE(e.Changed[kTabLines]);

    struct Case {
        const char* what;
        void (*edit)(TAL&);
    } refused[] = {
        {"value on while following", [](TAL& a) { a.Trigger[lines::Redirect_OFF] = 1, a.TriggerOwn[lines::Redirect_OFF] = 0; }},
        {"priority", [](TAL& a) { a.Priority = 10; }},
        {"channel", [](TAL& a) { a.GGSNumber = 6; }},
        {"direct call", [](TAL& a) { a.DirectCall = "00134"; }},
        {"letters", [](TAL& a) { a.DirectCall = "12a"; }},
        {"closed trunk while following", [](TAL& a) { a.SLOff[3] = 1, a.SLOffOwn[3] = 0; }},
        {"no such trunk", [](TAL& a) { a.SLOff[150] = 1, a.SLOffOwn[150] = 1; }},
        {"group", [](TAL& a) { a.GroupIndex = 20; }},
    };
    for (const Case& k : refused) {
        TAL x = Line(205);
        k.edit(x);
        EXPECT_TRUE(CheckLine(c, d, i, x)) << k.what;
    }
    // A trigger switched on together with its own switch, plus a move to group 4, is accepted and
    // stored.
    TAL own = Line(205);
    own.Trigger[lines::Redirect_OFF] = 1;
    own.TriggerOwn[lines::Redirect_OFF] = 1;
    own.GroupIndex = 4;
    EXPECT_FALSE(StoreLine(e, d, i, own));
    EXPECT_EQ(Line(205).GroupIndex, 4);
}

TEST(LineGates, TriggersFollowFirmwareAndFamily) {
    // MakeTableVerRWFlags derives the editable triggers from model and firmware. On KVT700-1,
    // "24,3" loses b_extnum, which "24,7" allows. KVT250 "23,8" allows neither RusSTA_ON nor
    // b_extnum, and RD16 lacks Df03. Df02 is editable in all four cases.
    for (const auto& [model, version, rus, books, df03] :
         {std::tuple{"KVT700-1", "24,7", true, true, true}, std::tuple{"KVT700-1", "24,3", true, false, true},
          std::tuple{"KVT250", "23,8", false, false, true}, std::tuple{"RD16", "24,7", true, true, false}}) {
        TEditContext c;
        c.Model = model;
        c.Flags = MakeTableVerRWFlags(model, version);
        EXPECT_EQ(LineTriggerEditable(c, lines::RusSTA_ON), rus) << model << " " << version;
        EXPECT_EQ(LineTriggerEditable(c, lines::b_extnum), books) << model << " " << version;
        EXPECT_EQ(LineTriggerEditable(c, lines::Df03), df03) << model << " " << version;
        EXPECT_TRUE(LineTriggerEditable(c, lines::Df02));
    }
}

// StoreGroup sorts the call string and intercept list with zeros last and recounts them. GGSNumber
// 200 passes because the edit leaves it unchanged.
TEST_F(KvtSample, GroupStoreNormalisesWhatChangedAndKeepsTheRest) {
    TGroup& g = d.Groups[2];
    g.CallString = {211, 203, 0, 0, 0};
    g.CallStringCount = 2;
    g.GGSNumber = 200;  // beyond the channels: kept while untouched
    for (int n : {203, 211, 215}) Line(n).GroupIndex = 2;

    TGroup edited = g;
    edited.CallString[3] = 215;
    edited.Intercept = {15, 11, 0, 0, 0};
    ASSERT_FALSE(StoreGroup(e, d, 2, edited));
    EXPECT_EQ(g.CallString, (std::array<std::int32_t, 5>{203, 211, 215, 0, 0}));
    EXPECT_EQ(g.CallStringCount, 3);
    EXPECT_EQ(g.Intercept, (std::array<std::uint16_t, 5>{11, 15, 0, 0, 0}));
    EXPECT_EQ(g.InterceptCount, 2);
    EXPECT_EQ(g.GGSNumber, 200);
    EXPECT_TRUE(e.Changed[kTabGroups]);

    // 201 is a line of another group and cannot join group 2's string. Five different intercept
    // groups pass, while a repeated 12 is refused.
    TGroup stranger = g;
    stranger.CallString[4] = 201;  // a line of group 10
    EXPECT_TRUE(StoreGroup(e, d, 2, stranger));
    TGroup six = g;
    six.Intercept = {10, 11, 12, 13, 14};
    EXPECT_FALSE(CheckGroup(c, d, 2, six));
    six.Intercept = {10, 11, 12, 12, 0};
    EXPECT_TRUE(CheckGroup(c, d, 2, six));

    // What the exchange held stays when the person adds to it, though no control offers it.
    g.CallString = {201, 0, 0, 0, 0};
    g.Intercept = {35, 0, 0, 0, 0};
    TGroup added = g;
    added.CallString[1] = 215;
    added.Intercept[1] = 12;
    ASSERT_FALSE(StoreGroup(e, d, 2, added));
    EXPECT_EQ(g.CallString, (std::array<std::int32_t, 5>{201, 215, 0, 0, 0}));
    EXPECT_EQ(g.Intercept, (std::array<std::uint16_t, 5>{12, 35, 0, 0, 0}));
}

// On firmware "23,8", toggling a group's Rus or book triggers is refused. So are a change to
// ActivePauseAfter8 and an auto-dial text with 'P', while eight digits pass.
TEST(GroupGates, OldFirmwareKeepsItsBooksAndRusTrigger) {
    SampleConfig s({.model = "KVT700-1", .firmware = "23,8"});
    ASSERT_TRUE(s.loaded);
    const TEditContext c = EditContextOf(*s.engine);
    for (int k : {int(lines::RusSTA_ON), int(lines::w_extnum_1th), int(lines::b_extnum)}) {
        TGroup g = s.data->Groups[0];
        g.Trigger[static_cast<std::size_t>(k)] ^= 1;
        EXPECT_TRUE(CheckGroup(c, *s.data, 0, g)) << k;
    }
    TSL sl = s.data->Trunks[0];
    sl.ActivePauseAfter8 ^= 1;
    EXPECT_TRUE(CheckTrunk(c, *s.data, 0, sl));
    sl = s.data->Trunks[0];
    sl.AutoDial = "12P";
    EXPECT_TRUE(CheckTrunk(c, *s.data, 0, sl));
    sl.AutoDial = "12345678";
    EXPECT_FALSE(CheckTrunk(c, *s.data, 0, sl));
}

// Firmware "24,7" takes '#', '*' and A, P, T in either case for auto-dial, all of which "24,2"
// refuses. 'B' is refused, and the text stops at eight characters, though backspace is still
// taken.
TEST(AutoDial, AlphabetFromFirmwareAndLength) {
    TEditContext old, now;
    old.Model = now.Model = "KVT700-1";
    old.Flags = MakeTableVerRWFlags("KVT700-1", "24,2");
    now.Flags = MakeTableVerRWFlags("KVT700-1", "24,7");
    for (char k : std::string("#*APTapt")) {
        EXPECT_TRUE(AcceptAutoDialKey(now, "1", k)) << k;
        EXPECT_FALSE(AcceptAutoDialKey(old, "1", k)) << k;
    }
    EXPECT_FALSE(AcceptAutoDialKey(now, "1", 'B'));
    EXPECT_FALSE(AcceptAutoDialKey(now, "12345678", '9'));
    EXPECT_TRUE(AcceptAutoDialKey(now, "12345678", kBackspace));
}

// On the RD16 plan, 210 is index 8 and 208 is not in the plan. Its direct call refuses the 00 form
// but takes four digits.
TEST(RdSample, LinesOfTheRdPlan) {
    SampleConfig s({.model = "RD16", .firmware = "24,7"});
    ASSERT_TRUE(s.loaded);
    const TEditContext c = EditContextOf(*s.engine);
    EXPECT_EQ(LineOfNumber(c, 210), 8);
    EXPECT_EQ(LineOfNumber(c, 208), -1);  // no such line in the plan
    const int i = LineOfNumber(c, 211);
    TAL al = s.data->Lines[static_cast<std::size_t>(i)];
    al.DirectCall = "00234";
    EXPECT_TRUE(StoreLine(*s.engine, *s.data, i, al));
    al.DirectCall = "0023";
    EXPECT_FALSE(StoreLine(*s.engine, *s.data, i, al));
}

}  // namespace
}  // namespace stanset
