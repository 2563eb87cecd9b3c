// stanset-cli set on the conferences, the redirect table and the key tables: the editors' rules and
// messages, end to end on a file read from the simulated exchange.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/config_json.h"
#include "support/set_fixture.h"
#include "link/codecs.h"
#include "tables/features/key_tables_edit.h"

namespace stanset {
namespace {

namespace fs = std::filesystem;
using cli::TJson;
using testing::CliRun;

class SetConferencesTest : public testing::SetFixture {
protected:
    // The key record of the sample's first system phone, as a dump numbers it, and another phone.
    static std::pair<int, int> KeyRecord() {
        // The sample config is built only to read which phones it lists. at() throws if it lists
        // fewer than two, which fails the test.
        testing::SampleConfig s;
        const auto phones = StaChoices(*s.data);
        // Adding 1 turns the logical station index into the record number the dump prints. The
        // second phone's number is a value the console binding can take.
        return {GetLogSTA(s.engine->Identity.Model, phones.at(0).Number) + 1, phones.at(1).Number};
    }
};

TEST_F(SetConferencesTest, AcceptedValuesReachTheFileAndTheNamesList) {
    const TJson before = Dump("kvt.ats");
    ASSERT_FALSE(Record(before, "conferences", 0).is_null());  // numbered from 0, as the window lists them
    ASSERT_EQ(Record(before, "redirects", 205)["State"], 0);
    // Members are given as a JSON array and kept in the order given. MemberCount is not set here
    // but follows from the list: [207,205] gives 2.
    const CliRun run = Cli(Set({"conferences.1.Member=[207,205]", "conferences.1.Name=Сбыт",
                                "redirects.205.Target=207"}));
    ASSERT_EQ(run.code, 0) << run.err;
    const TJson d = Dump("new.ats");
    EXPECT_EQ(Record(d, "conferences", 1)["Member"], TJson::parse("[207,205]"));
    EXPECT_EQ(Record(d, "conferences", 1)["MemberCount"], 2);
    EXPECT_EQ(Record(d, "conferences", 1)["Name"], "Сбыт");
    // Comparing the untouched conference and redirect with the earlier dump checks that set
    // changed only the named records.
    EXPECT_EQ(Record(d, "conferences", 0), Record(before, "conferences", 0));
    EXPECT_EQ(Record(d, "redirects", 205)["Target"], 207);
    EXPECT_EQ(Record(d, "redirects", 207), Record(before, "redirects", 207));
    EXPECT_TRUE(fs::exists(Path("dat/conf.nms")));

    // Taken away again.
    ASSERT_EQ(Cli({"set", "new.ats", "--out", "again.ats", "redirects.205.Target=0", "conferences.1.Member=[]"}).code, 0);
    const TJson again = Dump("again.ats");
    EXPECT_EQ(Record(again, "redirects", 205)["Target"], 0);
    EXPECT_EQ(Record(again, "conferences", 1)["Member"], TJson::array());
}

TEST_F(SetConferencesTest, KeysAndTheConsoleReachTheFile) {
    const auto [record, console] = KeyRecord();
    const TJson before = Dump("kvt.ats");
    TJson keys = Record(before, "stakeys", record)["KeyText"];
    // The record holds 48 key texts. The first and last are changed, so both ends of the list are
    // written and read back.
    ASSERT_EQ(keys.size(), 48u);
    keys[0] = "710";
    keys[47] = "Conf3";
    const std::string at = "stakeys." + std::to_string(record) + ".";
    // KeyText is passed on the command line as the whole array, dumped to JSON text.
    const CliRun run = Cli(Set({at + "KeyText=" + keys.dump(), at + "ConsoleBinding=" + std::to_string(console)}));
    ASSERT_EQ(run.code, 0) << run.err;
    const TJson d = Dump("new.ats");
    EXPECT_EQ(Record(d, "stakeys", record)["KeyText"], keys);
    EXPECT_EQ(Record(d, "stakeys", record)["ConsoleBinding"], console);

    // Each refused assignment runs alone on kvt.ats with its own output name, and that file must
    // not be created. The cases are a bad key text, a console binding to 205, and the printed-only
    // KeyCount.
    for (const auto& [assignment, says] : {std::pair<std::string, std::string>{at + "KeyText=[\"SL12\"]", "Некорректное значение клавиши."},
                                           {at + "ConsoleBinding=205", "no system phone"},
                                           {at + "KeyCount=12", "not editable"}}) {
        const CliRun refused = Cli({"set", "kvt.ats", "--out", "refused.ats", assignment});
        EXPECT_NE(refused.code, 0) << assignment;
        EXPECT_NE(refused.err.find(says), std::string::npos) << refused.err;
        EXPECT_FALSE(fs::exists(Path("refused.ats"))) << assignment;
    }
}

TEST_F(SetConferencesTest, ARefusedOrUneditableValueLeavesNothingBehind) {
    // Exit code 1 comes with an editor's message for a value the rules reject. Code 2 is for a
    // field that cannot be set or a record that does not exist. The redirect cases reject 2 and
    // the trunk 204 as targets, and they reject 204 as the port being redirected.
    const Refusal cases[] = {
        {"conferences.1.Member=[204]", 1, "no subscriber line or system phone"},  // 204 is a trunk
        {"conferences.1.Member=[205,205]", 1, "already a member"},
        {"conferences.1.MemberCount=3", 2, "not editable"},
        {"conferences.99.Name=X", 2, "no record"},
        {"redirects.205.Target=2", 1, "Введен неправильный номер."},
        {"redirects.205.Target=204", 1, "Введен неправильный номер."},
        {"redirects.204.Target=205", 1, "Порт недоступен для данной операции"},
        {"redirects.205.State=-1", 2, "not editable"},
    };
    for (const Refusal& k : cases) ExpectRefused("conferences.2.Name=Склад", k);
}

}  // namespace
}  // namespace stanset
