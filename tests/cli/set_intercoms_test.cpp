// stanset-cli set on the direction tables, intercoms and loudspeaker channels: the
// editors' rules and messages, end to end on a file read from the simulated exchange.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/config_json.h"
#include "support/set_fixture.h"

namespace stanset {
namespace {

namespace fs = std::filesystem;
using cli::TJson;
using testing::CliRun;

class SetFeaturesTest : public testing::SetFixture {};

TEST_F(SetFeaturesTest, AcceptedValuesReachTheFileAndTheNamesList) {
    const TJson before = Dump("kvt.ats");
    ASSERT_FALSE(Record(before, "ggs", 1).is_null());
    // The sample's current value is read so that 1 - autoOff always changes it, whether the file
    // holds 0 or 1.
    const int autoOff = Record(before, "ggs", 1)["AutoOff"].get<int>();
    // Row1 is given out of order and comes back as [205,207], sorted.
    const CliRun run = Cli(Set({"directions.3.Row1=[207,205]", "directions.3.Row2=[]", "directions.3.Name=Касса",
                                "intercoms.1.OpenCode=4321", "intercoms.1.DayTable=3", "intercoms.1.Name=Вход",
                                "ggs.1.AutoOff=" + std::to_string(1 - autoOff)}));
    ASSERT_EQ(run.code, 0) << run.err;
    const TJson d = Dump("new.ats");
    EXPECT_EQ(Record(d, "directions", 3)["Row1"], TJson::parse("[205,207]"));
    EXPECT_EQ(Record(d, "directions", 3)["Row2"], TJson::array());
    EXPECT_EQ(Record(d, "directions", 3)["Row3"], TJson::array());  // below an empty row
    EXPECT_EQ(Record(d, "directions", 3)["Name"], "Касса");
    // OpenCode and DayTable are assigned as bare numbers but stored and dumped as strings.
    EXPECT_EQ(Record(d, "intercoms", 1)["OpenCode"], "4321");
    EXPECT_EQ(Record(d, "intercoms", 1)["DayTable"], "3");
    EXPECT_EQ(Record(d, "intercoms", 1)["Name"], "Вход");
    EXPECT_EQ(Record(d, "ggs", 1)["AutoOff"], 1 - autoOff);
    // The names given to direction 3 and intercom 1 leave their names files in dat beside the
    // written file.
    EXPECT_TRUE(fs::exists(Path("dat/naveden.nms")) && fs::exists(Path("dat/df.nms")));
}

TEST_F(SetFeaturesTest, ARefusedOrUneditableValueLeavesNothingBehind) {
    // Each case gives an assignment, the expected exit code and a text its error must contain.
    // Here 1 is a value an editor rule refuses, and 2 is a record or field that cannot be
    // addressed.
    const Refusal cases[] = {
        {"intercoms.1.OpenCode=1234567", 1, "Ошибка во введенных данных."},
        {"intercoms.1.OpenCode=12*", 1, "Ошибка во введенных данных."},
        {"intercoms.1.DayTable=99", 1, "no direction table"},
        {"intercoms.1.LinkPort=999", 1, "LinkPort"},
        {"intercoms.1.AllALOpening=2", 1, "0 or 1"},
        {"ggs.1.LinkPort=999", 1, "LinkPort"},
        {"ggs.1.AutoOff=3", 1, "0 or 1"},
        {"directions.3.Row1=[204]", 1, "no subscriber line"},  // port 204 is a trunk
        {"directions.3.Row2=[201,203,205,207,209,211]", 1, "at most 5"},
        {"directions.1.Row4=[207]", 1, "below an empty row"},  // its Row3 is empty
        {"directions.999.Row1=[201]", 2, "no record"},
        {"intercoms.1.Number=2", 2, "not editable"},
        {"ggs.1.Colour=1", 2, "no field"},
    };
    // Each refused assignment runs together with a valid Name assignment, so a single refused step
    // must leave no file even when another step was accepted.
    for (const Refusal& k : cases) ExpectRefused("directions.3.Name=Касса", k);
}

}  // namespace
}  // namespace stanset
