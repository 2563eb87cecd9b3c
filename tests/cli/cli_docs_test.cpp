// The manual pages and the completion are walked from the finished option tables: every
// subcommand and option the tool's help lists is in them, whatever was added since; and
// --user-workdir puts the working folder where the window program started from its menu
// entry keeps it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "cli/man_page.h"
#include "support/cli_run.h"
#include "support/temp_dir.h"

namespace stanset {
namespace {

namespace fs = std::filesystem;
using testing::RunCli;

// The names of a help's "Subcommands:" section.
std::vector<std::string> Subcommands(const std::string& help) {
    std::vector<std::string> out;
    // The text starts at the section title. The getline just below drops the title line, and each
    // line up to the first empty one is an entry: its name runs from column 2 to the first space
    // after it, so "  read   ..." gives "read".
    std::istringstream lines(help.substr(help.find("Subcommands:")));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line) && !line.empty()) out.push_back(line.substr(0, line.find(' ', 2)).substr(2));
    return out;
}

std::string AsRoff(std::string option) {
    // A backslash goes in before each hyphen, and the search goes on two characters later to pass
    // the backslash and the hyphen: "--out" becomes "\-\-out".
    for (auto at = option.find('-'); at != std::string::npos; at = option.find('-', at + 2)) option.insert(at, "\\");
    return option;
}

TEST(CliDocsTest, EverySubcommandAndOptionOfTheHelpIsInThePageAndTheCompletion) {
    testing::TempDir dir;
    const auto help = RunCli(dir.Path(), {"--help"}, 20);
    ASSERT_EQ(help.code, 0);
    const std::vector<std::string> commands = Subcommands(help.out);
    // At least ten subcommands must be found, so a help whose layout no longer parses cannot pass
    // with an empty list.
    ASSERT_GE(commands.size(), 10u) << help.out;
    const auto man = RunCli(dir.Path(), {"--generate-man"}, 20);
    const auto completion = RunCli(dir.Path(), {"--generate-bash-completion"}, 20);
    ASSERT_EQ(man.code, 0) << man.err;
    ASSERT_EQ(completion.code, 0) << completion.err;
    EXPECT_EQ(man.out.find("generate"), std::string::npos) << "hidden options stay hidden";

    const std::regex option("--[a-z][a-z-]*");
    for (const std::string& c : commands) {
        // A subcommand's part of the page runs from its ".SS name" line up to the next line that
        // starts with ".S" (.SS or .SH).
        const auto from = man.out.find("\n.SS " + c + "\n");
        ASSERT_NE(from, std::string::npos) << c;
        const std::string part = man.out.substr(from, man.out.find("\n.S", from + 1) - from);
        const auto sub = RunCli(dir.Path(), {c, "--help"}, 20);
        // The options are the text of the subcommand's help up to the first blank line after
        // "Options:"; each "--name" found there must appear, escaped for roff, in the page.
        const std::string options = sub.out.substr(0, sub.out.find("\n\n", sub.out.find("Options:")));
        for (auto m = std::sregex_iterator(options.begin(), options.end(), option); m != std::sregex_iterator(); ++m) {
            if (m->str() == "--help") continue;
            EXPECT_NE(part.find(AsRoff(m->str())), std::string::npos) << c << " " << m->str();
        }
        // Every subcommand's part must name --user-workdir, whether or not the option is matched
        // in its help.
        EXPECT_NE(part.find(AsRoff("--user-workdir")), std::string::npos) << c;
        // The completion script must hold a case label of the form "    name)" for each
        // subcommand.
        EXPECT_NE(completion.out.find("\n    " + c + ")\n"), std::string::npos) << c;
    }
}

TEST(CliDocsTest, UserWorkdirIsTheDataFolderCreatedOnFirstUse) {
    testing::TempDir dir;
    const std::string data = (fs::path(dir.Path()) / "data").string();
    // The variable is saved here and restored at the end, so the rest of the test process sees the
    // value it had before.
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string kept = old ? old : "";
    setenv("XDG_DATA_HOME", data.c_str(), 1);

    // An empty boards string is passed as it is; the first use of --user-workdir must create
    // data/stanset/dat.
    const auto first = RunCli(dir.Path(), {"new", "--model", "RD16", "--boards", "", "--user-workdir", "--out",
                                           "x.ats"}, 20);
    EXPECT_EQ(first.code, 0) << first.err;
    EXPECT_TRUE(fs::is_directory(fs::path(data) / "stanset" / "dat"));
    // --user-workdir together with --workdir is a usage error, exit 2.
    EXPECT_EQ(RunCli(dir.Path(), {"backups", "--user-workdir", "--workdir", dir.Path()}, 20).code, 2);

    std::ofstream(fs::path(dir.Path()) / "file") << "x";
    // With XDG_DATA_HOME pointing at a regular file, the folder cannot be made, and the tool exits
    // 2 and says so.
    setenv("XDG_DATA_HOME", (fs::path(dir.Path()) / "file").c_str(), 1);
    const auto blocked = RunCli(dir.Path(), {"backups", "--user-workdir"}, 20);
    EXPECT_EQ(blocked.code, 2);
    EXPECT_NE(blocked.err.find("cannot create"), std::string::npos) << blocked.err;

    if (old) setenv("XDG_DATA_HOME", kept.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
}

// Text that roff would take for a request or an escape is printed as it is.
TEST(ManPageTest, TextIsEscapedForRoff) {
    docs::TManPage page("tool", "does things");
    docs::TManSection s("Notes");
    // Each text has a part that roff would read as markup: a line starting with '.', a backslash,
    // and hyphens in option names.
    s.paragraphs = {".cfg starts a line", "a \\ backslash and 'quotes'", "--user-workdir, -1 and a-b"};
    s.entries = {{"--out FILE", ".ats file"}};
    page.sections.push_back(s);
    const std::string roff = docs::Roff(page, "1.0");
    // The expected output has "\&" before a leading dot and "\e" for a backslash. Hyphens are
    // escaped inside option names and "-1", but "a-b" is left as it is. An entry's option comes
    // out bold with its argument in italics.
    for (const char* expected : {"\n\\&.cfg starts a line\n", "a \\e backslash", "\\-\\-user\\-workdir, \\-1 and a-b",
                                 "\\fB\\-\\-out\\fR \\fIFILE\\fR\n\\&.ats file\n"})
        EXPECT_NE(roff.find(expected), std::string::npos) << expected << "\n" << roff;
}

}  // namespace
}  // namespace stanset
