// stanset-cli set on the phone books: numbers and comments through the editors' rules,
// end to end on a file read from the simulated exchange.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/config_json.h"
#include "support/set_fixture.h"

namespace stanset {
namespace {

namespace fs = std::filesystem;
using cli::TJson;
using testing::CliRun;

// The tests run set on kvt.ats from the fixture, dump the new.ats it writes, and diff the two
// files.
class SetBooksTest : public testing::SetFixture {
protected:
    // Returns the first record in list whose key field equals value. The comparison is between
    // JSON values, so the type matters: "071" matches a string Entry and 12 an integer Number.
    // With no match it returns a static null TJson, which keeps the returned reference valid after
    // the call.
    static const TJson& Keyed(const TJson& list, const char* key, const TJson& value) {
        for (const TJson& r : list)
            if (r[key] == value) return r;
        static const TJson none;
        return none;
    }
};

TEST_F(SetBooksTest, NumbersAndCommentsOfEachBook) {
    // Letters in numbers are typed in lower case, and the dump is expected to show them in upper
    // case: 8p4951234567 becomes 8P4951234567 and pat1 becomes PAT1.
    const CliRun run = Cli(Set({"commonbook.071.Number=8p4951234567", "commonbook.071.Comment=Склад",
                                "groupbooks.12.Numbers.085=0123456789*#pat1", "groupbooks.12.Comments.085=Дежурный",
                                "bwbooks.55.Number=9#"}));
    ASSERT_EQ(run.code, 0) << run.err;
    const CliRun dump = Cli({"dump", "new.ats"});
    ASSERT_EQ(dump.code, 0) << dump.err;
    const TJson d = TJson::parse(dump.out);
    const TJson& common = Keyed(d["commonbook"], "Entry", "071");
    EXPECT_EQ(common["Number"], "8P4951234567");
    EXPECT_EQ(common["Comment"], "Склад");
    const TJson& group = Keyed(d["groupbooks"], "Number", 12);
    EXPECT_EQ(group["Numbers"]["085"], "0123456789*#PAT1");
    EXPECT_EQ(group["Comments"]["085"], "Дежурный");
    const TJson& black = Keyed(d["bwbooks"], "Entry", 55);
    // Section was never set; the black-list entry 55 is expected to report the black section.
    EXPECT_EQ(black["Section"], "black");
    EXPECT_EQ(black["Number"], "9#");
    // The comments reached the names files of their books.
    EXPECT_TRUE(fs::exists(Path("dat/global_ext_num.nms")));
    EXPECT_TRUE(fs::exists(Path("dat/group_ext_num2.nms")));
    // Of the five assignments, only the three numbers are stored in the .ats file, so the diff of
    // the two files is expected to hold three lines.
    const CliRun diff = Cli({"diff", "kvt.ats", "new.ats"});
    EXPECT_EQ(std::count(diff.out.begin(), diff.out.end(), '\n'), 3) << diff.out;  // comments live beside the file
}

TEST_F(SetBooksTest, ARefusedNumberLeavesNothingBehind) {
    // The middle value is the exit code each case expects. It is 1 where a book's rules reject the
    // value with the editor's own message. It is 2 where the path names a key, a record or a field
    // that cannot be set.
    const Refusal cases[] = {
        {"commonbook.070.Number=12345678901234567", 1, "Слишком много символов."},
        {"groupbooks.29.Numbers.070=12-3", 1, "Ошибка во введенных данных"},
        {"bwbooks.0.Number=123456789", 1, "Слишком много символов."},
        {"commonbook.070.Entry=071", 2, "not editable"},
        {"groupbooks.30.Numbers.070=1", 2, "no record"},
        {"groupbooks.10.Numbers.090=1", 2, "no field"},
    };
    // Every case is checked next to the same valid comment assignment.
    for (const Refusal& k : cases) ExpectRefused("commonbook.072.Comment=Касса", k);
}

}  // namespace
}  // namespace stanset
