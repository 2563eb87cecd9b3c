// Where a line, trunk or group is used: the fields' declarations and the search over them.
#include <gtest/gtest.h>

#include "engine/where_used.h"
#include "support/sample_config.h"
#include "tables/lines/groups.h"

namespace stanset {
namespace {

using testing::SampleConfig;

std::array<bool, kTableCount> Every() {
    std::array<bool, kTableCount> all;
    all.fill(true);
    return all;
}

// Every field says what its value names, "nothing" included, so that a field added later
// cannot be left out of the search; and what a reference leans on exists.
TEST(WhereUsedDeclarationsTest, EveryFieldDeclaresWhatItNames) {
    for (int t = 0; t < kTableCount; ++t) {
        const TTableFields* fields = FieldsOf(static_cast<TTableIndex>(t));
        if (!fields) continue;
        for (const TFieldInfo& f : fields->Fields()) {
            SCOPED_TRACE(std::string(TableKeyName(t)) + " " + f.Name);
            EXPECT_TRUE(f.Type == TFieldType::Decimal || f.Ref.Kind != TRefKind::Undeclared) << "declares no kind";
            EXPECT_EQ(f.Ref.Kind == TRefKind::Parsed, f.Ref.Parse != nullptr);
            EXPECT_TRUE(f.Ref.Kind != TRefKind::Parsed || f.Type == TFieldType::Text || f.Type == TFieldType::TextList);
            for (const std::string& other : {f.Ref.CountField, f.Ref.WhenField}) {
                if (other.empty()) continue;
                const int k = fields->FieldIndex(other);
                ASSERT_GE(k, 0) << other;
                EXPECT_EQ(fields->Fields()[static_cast<std::size_t>(k)].Type, TFieldType::Number) << other;
            }
        }
    }
}

TEST(WhereUsedParsersTest, KeyTextsAndDialledNumbersNameWhatTheyCall) {
    SampleConfig s;
    ASSERT_TRUE(s.loaded);
    const TEditContext c = EditContextOf(*s.engine);
    // A program number stands for its line.
    TPortPtr* port = FindPort(*s.data, 205);
    ASSERT_TRUE(port);
    (*port)->Line.ProgramNumber = "1205";
    using K = TRefKind;
    const struct {
        const char* text;
        std::vector<TRefTarget> targets;
    } cases[] = {
        {"205", {{K::Line, 205}}},   {" 2 05", {{K::Line, 205}}}, {"310", {{K::Line, 310}}},
        {"1205", {{K::Line, 205}}},  {"1999", {}},                {"SL202", {{K::Trunk, 202}}},
        {"SL02", {{K::Trunk, 202}}}, {"SL3x", {}},                {"710", {{K::Group, 10}}},
        {"729", {{K::Group, 29}}},   {"730", {}},                 {"Conf1", {}},
        {"061", {}},                 {"55", {}},                  {"541", {}},
        {"01", {}},                  {"9", {}},                   {"", {}},
        {"00234", {}},               {"2055", {}},
    };
    for (const auto& k : cases) EXPECT_EQ(ParseKeyText(c, *s.data, k.text), k.targets) << k.text;
    // A direct call is dialled, never a key.
    EXPECT_EQ(ParseDialledNumber(c, *s.data, "SL202"), std::vector<TRefTarget>{});
    EXPECT_EQ(ParseDialledNumber(c, *s.data, "1205"), (std::vector<TRefTarget>{{K::Line, 205}}));
}

class WhereUsedTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(s.loaded); }
    // A value stored as a window stores it, through the table's declared field.
    void Set(TTableIndex table, int record, const std::string& field, TFieldValue value) {
        const TTableFields& f = *FieldsOf(table);
        std::vector<TNameChange> names;
        const int k = f.FieldIndex(field);
        ASSERT_GE(k, 0) << field;
        TCheck r = f.Apply(*s.engine, *s.data, record, {{k, std::move(value)}}, names);
        if (!r) r = f.Finish(*s.engine, *s.data);
        ASSERT_FALSE(r) << field << ": " << r->Message;
    }
    std::vector<std::string> Where(TRefKind kind, int number) const {
        std::vector<std::string> out;
        for (const TWherePlace& p : WhereUsed(EditContextOf(*s.engine), *s.data, tables, kind, number))
            out.push_back(PlaceText(p));
        return out;
    }
    SampleConfig s;
    std::array<bool, kTableCount> tables = Every();
};

TEST_F(WhereUsedTest, TrunksAndGroupsAreFoundWhereverTheyAreNamed) {
    Set(kTabTrunks, 206, "BlockedWith", std::int64_t{208});
    // Line 207 closes 202, 204 and 280 of its own already.
    Set(kTabLines, 207, "SLOffOwn", std::vector<std::int64_t>{202, 204, 206, 280});
    Set(kTabLines, 207, "SLOff", std::vector<std::int64_t>{202, 204, 206, 280});
    Set(kTabSTAKeys, 10, "KeyText", std::vector<std::string>{"SL206", "712"});
    EXPECT_EQ(Where(TRefKind::Trunk, 206), (std::vector<std::string>{"trunks 206", "lines 207 SLOff", "lines 207 SLOffOwn",
                                                                     "trunks 208 BlockedWith", "stakeys 10 KeyText[0]"}));
    // A trunk of the same number as a line is not that line.
    EXPECT_EQ(Where(TRefKind::Line, 206), std::vector<std::string>{});

    Set(kTabGroups, 14, "Intercept", std::vector<std::int64_t>{12});
    std::vector<std::string> group{"groups 12", "groupbooks 12"};
    for (int line : {221, 223, 225, 226, 227, 228, 229, 300, 302, 303, 304, 305, 306, 308})
        group.push_back("lines " + std::to_string(line) + " GroupIndex");
    for (const char* place : {"groups 11 Intercept", "groups 13 Intercept", "groups 14 Intercept", "stakeys 10 KeyText[1]"})
        group.push_back(place);
    EXPECT_EQ(Where(TRefKind::Group, 12), group);
}

// What the exchange holds past a list's count, and the target of a line that cannot be
// redirected, are not uses.
TEST_F(WhereUsedTest, EntriesPastTheCountAndTargetsOfLinesNotRedirectedDoNotCount) {
    TGroup& g = s.data->Groups[2];
    g.CallString = {201, 205, 0, 0, 0};
    g.CallStringCount = 1;
    const auto redirect = std::find_if(s.data->Redirects.begin(), s.data->Redirects.begin() + s.data->RedirectCount,
                                       [](const auto& r) { return r.State < 0; });
    ASSERT_NE(redirect, s.data->Redirects.begin() + s.data->RedirectCount);
    redirect->Target = 205;
    const auto found = Where(TRefKind::Line, 205);
    EXPECT_EQ(std::count(found.begin(), found.end(), "groups 12 CallString"), 0);
    for (const std::string& place : found) EXPECT_EQ(place.find("Target"), std::string::npos) << place;

    g.CallStringCount = 2;
    const auto counted = Where(TRefKind::Line, 205);
    EXPECT_EQ(std::count(counted.begin(), counted.end(), "groups 12 CallString"), 1);
}

// A table not read is not searched, and a line attached to an intercom is found as a port.
TEST_F(WhereUsedTest, TablesLeftOutAreNotSearchedAndAttachedPortsAreFound) {
    Set(kTabDirections, 3, "Row1", std::vector<std::int64_t>{205});
    tables[kTabDirections] = false;
    auto found = Where(TRefKind::Line, 205);
    EXPECT_EQ(std::count(found.begin(), found.end(), "directions 3 Row1"), 0);
    tables[kTabDirections] = true;
    found = Where(TRefKind::Line, 205);
    EXPECT_EQ(std::count(found.begin(), found.end(), "directions 3 Row1"), 1);

    Set(kTabIntercoms, 1, "LinkPort", std::string("207"));
    found = Where(TRefKind::Line, 207);
    EXPECT_EQ(std::count(found.begin(), found.end(), "intercoms 1 LinkPort"), 1);
    EXPECT_EQ(Where(TRefKind::Group, 207), std::vector<std::string>{});
}

}  // namespace
}  // namespace stanset
