// stanset-cli where: every place a line, trunk or group is used, on a sample edited with set.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/config_json.h"
#include "support/set_fixture.h"

namespace stanset {
namespace {

using cli::TJson;
using testing::CliRun;

class WhereTest : public testing::SetFixture {};

// Line 205 of the sample, given a redirect and a direct call besides what the sample has:
// its own records, call strings, direct calls, direction tables, a redirect target, a
// conference, and the keys that name it by number or by its program number 123.
TEST_F(WhereTest, ALineIsFoundInEveryKindOfPlaceInDiffsWords) {
    ASSERT_EQ(Cli(Set({"redirects.207.Target=205", "lines.209.DirectCall=205"})).code, 0);
    const CliRun run = Cli({"where", "new.ats", "line", "205"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out,
              "lines 205\n"
              "redirects 205\n"
              "prognumbers 205\n"
              "lines 209 DirectCall\n"
              "groups 10 CallString\n"
              "groups 17 DirectCall\n"
              "directions 1 Row2\n"
              "redirects 207 Target\n"
              "conferences 0 Member\n"
              "stakeys 10 KeyText[10]\n"
              "stakeys 11 KeyText[2]\n"
              "stakeys 11 KeyText[26]\n"
              "stakeys 12 KeyText[10]\n"
              "stakeys 20 KeyText[10]\n"
              "stakeys 21 KeyText[2]\n"
              "stakeys 23 KeyText[2]\n"
              "stakeys 24 KeyText[10]\n"
              "stakeys 32 KeyText[10]\n"
              "stakeys 33 KeyText[2]\n"
              "stakeys 37 KeyText[2]\n"
              "stakeys 38 KeyText[2]\n"
              "stakeys 38 KeyText[26]\n"
              "stakeys 39 KeyText[2]\n");

    // The same places for scripts, records as dump numbers them.
    const CliRun json = Cli({"where", "new.ats", "line", "205", "--json"});
    ASSERT_EQ(json.code, 0) << json.err;
    const TJson places = TJson::parse(json.out);
    ASSERT_EQ(places.size(), 23u);
    EXPECT_EQ(places[0], TJson::parse(R"({"Table":"lines","Record":205})"));
    EXPECT_EQ(places[7], TJson::parse(R"({"Table":"redirects","Record":207,"Field":"Target"})"));
    EXPECT_EQ(places[22], TJson::parse(R"({"Table":"stakeys","Record":39,"Field":"KeyText[2]"})"));
}

TEST_F(WhereTest, ExitsZeroWhenFoundOneWhenNotTwoOnTrouble) {
    const struct {
        std::vector<std::string> args;
        int code;
        const char* says;  // on stderr
    } cases[] = {
        {{"where", "kvt.ats", "trunk", "206"}, 0, ""},
        {{"where", "kvt.ats", "group", "12"}, 0, ""},
        {{"where", "kvt.ats", "line", "235"}, 1, ""},  // port 235 is no line: a redirect it cannot have
        {{"where", "kvt.ats", "line", "999"}, 1, "999 is no line of this KVT700-1"},
        {{"where", "kvt.ats", "group", "30"}, 1, "30 is no group"},
        {{"where", "kvt.ats", "port", "205"}, 2, "port"},
        {{"where", "kvt.ats", "line"}, 2, "N"},
        {{"where", "kvt.ats", "line", "2x5"}, 2, "2x5"},
        {{"where", "missing.ats", "line", "205"}, 2, "Не смогли открыть файл"},
    };
    for (const auto& k : cases) {
        const CliRun run = Cli(k.args);
        EXPECT_EQ(run.code, k.code) << k.args[2] << " " << run.err;
        EXPECT_NE(run.err.find(k.says), std::string::npos) << run.err;
        if (k.code != 0) EXPECT_EQ(run.out, "") << k.args[2];
    }
    EXPECT_NE(Cli({"where", "--help"}).out.find("2 when the file cannot be read"), std::string::npos);
}

}  // namespace
}  // namespace stanset
