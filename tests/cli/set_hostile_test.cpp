// stanset-cli set and swap on hostile input: patches nested without end, numbers beyond 64
// bits, names the names files cannot hold, and names files or patches that are no files.
// Each is refused with a message, quickly, and leaves the working folder as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "cli/config_json.h"
#include "support/set_fixture.h"

namespace stanset {
namespace {

namespace fs = std::filesystem;
using cli::TJson;
using testing::CliRun;
using testing::ReadText;

class SetHostileTest : public testing::SetFixture {
protected:
    // The folder's files and their bytes, below it too, the tool's own output aside.
    std::map<std::string, std::string> Folder() const {
        std::map<std::string, std::string> out;
        for (const auto& f : fs::recursive_directory_iterator(dir_.Path())) {
            const std::string name = fs::relative(f.path(), dir_.Path()).string();
            if (name.starts_with(".cli-")) continue;
            out[name] = f.is_regular_file() ? ReadText(f.path().string()) : std::string("(not a file)");
        }
        return out;
    }
    static std::string Nested(const std::string& open, const std::string& inner, const std::string& close, int depth) {
        std::string s;
        s.reserve((open.size() + close.size()) * static_cast<std::size_t>(depth) + inner.size());
        for (int k = 0; k < depth; ++k) s += open;
        s += inner;
        for (int k = 0; k < depth; ++k) s += close;
        return s;
    }
};

// Nothing nested deeper than 8 levels is even parsed, let alone flattened: the patch is
// refused at once with one line naming the limit.
TEST_F(SetHostileTest, DeeplyNestedPatchesAreRefusedNamingTheLimit) {
    struct Case {
        const char* what;
        std::string patch;
        int code;  // 2 and the limit named, or what the patch gets otherwise
        bool tooDeep;
    } cases[] = {
        {"arrays 5,000 deep", "{\"lines\":[{\"Number\":205,\"DirectCall\":" + Nested("[", "", "]", 5000) + "}]}", 2, true},
        {"arrays 50,000 deep", "{\"lines\":[{\"Number\":205,\"DirectCall\":" + Nested("[", "", "]", 50000) + "}]}", 2,
         true},
        {"objects 30,000 deep",
         "{\"lines\":[{\"Number\":205,\"Trigger\":" + Nested("{\"a\":", "1", "}", 30000) + "}]}", 2, true},
        {"nine levels", "{\"lines\":[{\"Number\":205,\"Trigger\":" + Nested("{\"a\":", "1", "}", 6) + "}]}", 2, true},
        {"eight levels", "{\"lines\":[{\"Number\":205,\"Trigger\":" + Nested("{\"a\":", "1", "}", 5) + "}]}", 2, false},
        {"brackets inside a text", "{\"lines\":[{\"Number\":205,\"Name\":\"" + std::string(100, '[') + "\"}]}", 0, false},
    };
    for (const Case& k : cases) {
        std::ofstream(Path("patch.json")) << k.patch;
        const auto before = Folder();
        const CliRun run = Cli(Set({"--json", "patch.json"}), 60);
        EXPECT_EQ(run.code, k.code) << k.what << ": " << run.err.substr(0, 300);
        const bool named = run.err.find("deeper than 8 levels") != std::string::npos;
        EXPECT_EQ(named, k.tooDeep) << k.what << ": " << run.err.substr(0, 300);
        if (k.tooDeep) {
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << k.what;
            EXPECT_LT(run.err.size(), 200u) << k.what;
        }
        if (k.code != 0) {
            EXPECT_TRUE(Folder() == before) << k.what;
        }
        fs::remove(Path("new.ats"));
        fs::remove_all(Path("dat"));
    }
    // A value on the command line meets the same limit.
    const CliRun deep = Cli(Set({"groups.12.CallString=" + Nested("[", "221", "]", 20000)}), 60);
    EXPECT_EQ(deep.code, 2) << deep.err.substr(0, 300);
    EXPECT_NE(deep.err.find("deeper than 8 levels"), std::string::npos) << deep.err.substr(0, 300);
    EXPECT_LT(deep.err.size(), 200u);
    EXPECT_FALSE(fs::exists(Path("new.ats")));
}

// A number beyond what 64 bits hold is refused with the field's message and the number as
// it was written, never read as another number.
TEST_F(SetHostileTest, NumbersBeyondSixtyFourBitsAreOutOfRange) {
    const Refusal cases[] = {
        {"stakeys.11.ConsoleBinding=18446744073709551615", 1, "ConsoleBinding: 18446744073709551615 is out of range"},
        {"trunks.202.BlockedWith=18446744073709551615", 1, "BlockedWith: 18446744073709551615 is out of range"},
        // Where the field holds -1, which 2^64-1 would read as.
        {"stakeys.12.ConsoleBinding=18446744073709551615", 1, "ConsoleBinding: 18446744073709551615 is out of range"},
        {"trunks.206.BlockedWith=18446744073709551615", 1, "BlockedWith: 18446744073709551615 is out of range"},
        {"lines.205.Priority=9223372036854775808", 1, "Priority: 9223372036854775808 is out of range"},
        {"lines.205.Priority=-9223372036854775809", 1, "Priority: -9223372036854775809 is out of range"},
        {"groups.12.CallString=[221,18446744073709551615]", 1, "CallString: 18446744073709551615 is out of range"},
        {"lines.205.SLOff=[18446744073709551614]", 1, "SLOff: 18446744073709551614 is out of range"},
    };
    for (const Refusal& k : cases) ExpectRefused("lines.205.Name=Касса", k);

    // The same through a patch.
    std::ofstream(Path("patch.json")) << R"({"trunks":[{"Number":202,"BlockedWith":18446744073709551615}]})";
    const CliRun run = Cli(Set({"--json", "patch.json"}));
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_NE(run.err.find("BlockedWith: 18446744073709551615 is out of range"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(Path("new.ats")));
}

// A name the names files cannot hold is refused naming the characters, whichever table
// takes it; nothing is stored as '?'.
TEST_F(SetHostileTest, NamesOutsideWindows1251AreRefusedNamingTheCharacters) {
    const Refusal cases[] = {
        {"lines.201.Name=😀中文", 1, "нет символов 😀, 中, 文"},
        {"trunks.206.Name=Город ☎", 1, "нет символов ☎"},
        {"groups.12.Name=中", 1, "нет символов 中"},
        {"prognumbers.203.Name=Склад ✓", 1, "нет символов ✓"},
        {"conferences.1.Name=会議", 1, "нет символов 会, 議"},
        {"commonbook.071.Comment=Такси 🚕", 1, "нет символов 🚕"},
        {"intercoms.1.Name=Вход ⌂", 1, "нет символов ⌂"},
    };
    for (const Refusal& k : cases) {
        const CliRun run = ExpectRefused("lines.205.Priority=3", k);
        EXPECT_NE(run.err.find("Windows-1251"), std::string::npos) << run.err;
    }
    // What Windows-1251 holds passes, quotes, dashes and the euro included.
    const CliRun run = Cli(Set({"lines.201.Name=«Касса» – №5 €"}));
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(Record(Dump("new.ats"), "lines", 201)["Name"], "«Касса» – №5 €");
}

// A set or swap that cannot save its file leaves the folder as it found it: no dat/, no
// names files, whether the folder had them or not.
TEST_F(SetHostileTest, AFailedSaveCreatesNothing) {
    const std::vector<std::string> commands[] = {
        {"set", "kvt.ats", "--out", "no/such/folder.ats", "lines.205.Name=Касса"},
        {"set", "kvt.ats", "--out", "no/such/folder.ats", "lines.205.Priority=3"},
        {"swap", "kvt.ats", "--out", "no/such/folder.ats", "--lines", "203,207"},
    };
    for (const bool namesKept : {false, true}) {
        if (namesKept) {
            // A folder holding some names files already, one of them with a name.
            fs::create_directory(Path("dat"));
            std::ofstream(Path("dat/port.nms"), std::ios::binary) << "\r\n\r\n\r\n\xCA\xE0\xF1\xF1\xE0\r\n";
            std::ofstream(Path("dat/group.nms"), std::ios::binary) << "\r\n";
        }
        for (const auto& args : commands) {
            const auto before = Folder();
            const CliRun run = Cli(args);
            EXPECT_EQ(run.code, 1) << args[0] << " " << args.back() << ": " << run.err;
            EXPECT_TRUE(Folder() == before) << args[0] << " " << args.back() << (namesKept ? " with names" : "");
        }
    }
    // Saved, the names stay.
    const CliRun run = Cli(Set({"lines.205.Name=Касса"}));
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(Record(Dump("new.ats"), "lines", 205)["Name"], "Касса");
}

// Something that is not a regular file where a names file belongs is refused at once, as
// the names list refuses it; the patch is read whatever it is but a folder.
TEST_F(SetHostileTest, NamesFilesAndPatchesThatAreNoFiles) {
    struct Case {
        const char* what;
        void (*make)(const std::string& dir);
        std::vector<std::string> args;
        int code;
        const char* says;
    } cases[] = {
        {"a FIFO as port.nms", [](const std::string& d) { ::mkfifo((d + "/dat/port.nms").c_str(), 0600); },
         {"set", "kvt.ats", "--out", "new.ats", "lines.205.Name=Касса"}, 1, "port.nms is not a regular file"},
        {"a FIFO as port.nms, no name set", [](const std::string& d) { ::mkfifo((d + "/dat/port.nms").c_str(), 0600); },
         {"set", "kvt.ats", "--out", "new.ats", "lines.205.Priority=3"}, 1, "port.nms is not a regular file"},
        {"a FIFO for swap", [](const std::string& d) { ::mkfifo((d + "/dat/port.nms").c_str(), 0600); },
         {"swap", "kvt.ats", "--out", "new.ats", "--lines", "203,207"}, 1, "port.nms is not a regular file"},
        {"a FIFO as a group book", [](const std::string& d) { ::mkfifo((d + "/dat/group_ext_num3.nms").c_str(), 0600); },
         {"set", "kvt.ats", "--out", "new.ats", "lines.205.Name=Касса"}, 1, "group_ext_num3.nms is not a regular file"},
        {"a folder as port.nms", [](const std::string& d) { fs::create_directory(d + "/dat/port.nms"); },
         {"set", "kvt.ats", "--out", "new.ats", "lines.205.Name=Касса"}, 1, "port.nms is not a regular file"},
        {"a folder as port.nms for swap", [](const std::string& d) { fs::create_directory(d + "/dat/port.nms"); },
         {"swap", "kvt.ats", "--out", "new.ats", "--trunks", "202,206"}, 1, "port.nms is not a regular file"},
        {"a folder as the patch", [](const std::string& d) { fs::create_directory(d + "/patch"); },
         {"set", "kvt.ats", "--out", "new.ats", "--json", "patch"}, 2, "--json patch is a folder, not a file"},
        {"a missing patch", [](const std::string&) {},
         {"set", "kvt.ats", "--out", "new.ats", "--json", "none.json"}, 2, "cannot read none.json"},
    };
    for (const Case& k : cases) {
        fs::remove_all(Path("dat"));
        fs::remove_all(Path("patch"));
        fs::create_directory(Path("dat"));
        k.make(dir_.Path());
        const auto before = Folder();
        const CliRun run = Cli(k.args, 30);
        EXPECT_EQ(run.code, k.code) << k.what << ": " << run.err;
        EXPECT_NE(run.err.find(k.says), std::string::npos) << k.what << ": " << run.err;
        EXPECT_EQ(run.err.find("unexpected failure"), std::string::npos) << k.what << ": " << run.err;
        EXPECT_FALSE(fs::exists(Path("new.ats"))) << k.what;
        EXPECT_TRUE(Folder() == before) << k.what;
    }
}

}  // namespace
}  // namespace stanset
