/*
 * Tests TNamesList, which keeps one file of names for each kind under a "dat" subfolder of a base
 * folder, and which creates each file on a first start with a fixed count of empty CRLF lines.
 * Each test builds a list on a temporary folder and acts through StoreName, NameOf and Count. It
 * then compares the raw bytes on disk, often opening a fresh list to see what persists. The cases
 * cover hand-edited line ends, byte 26 as an end of file, names outside Windows-1251, indices out
 * of range, and folders or files that cannot be read or written, which WriteFailed reports.
 * CheckName and the static FilesOf and FolderOf are checked as well.
 */
#include "files/names_list.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace stanset {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// Gives the on-disk form of n empty entries, each ending in CRLF; for example, EmptyLines(3) is
// "\r\n\r\n\r\n".
std::string EmptyLines(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "\r\n";
    return s;
}

// One file kind, with its file name and the number of empty entries a first start writes for it.
struct Kind {
    TNameFile file;
    std::string name;
    int created;
};

std::vector<Kind> AllKinds() {
    std::vector<Kind> kinds = {
        {TNameKind::Ports, "port.nms", 150},        {TNameKind::GGS, "ggs.nms", 10},
        {TNameKind::Df, "df.nms", 10},              {TNameKind::Groups, "group.nms", 60},
        {TNameKind::CommonBook, "global_ext_num.nms", 30}, {TNameKind::Naveden, "naveden.nms", 100},
        {TNameKind::Conferences, "conf.nms", 60},
    };
    // The group books are twenty files told apart by g, from 0 to 19, with 20 entries each; with
    // the seven single kinds that makes the 27 files counted after a start.
    for (int g = 0; g < 20; ++g)
        kinds.push_back({{TNameKind::GroupBook, g}, "group_ext_num" + std::to_string(g) + ".nms", 20});
    return kinds;
}

class NamesListTest : public ::testing::Test {
protected:
    testing::TempDir tmp_;
    // Members are initialized in declaration order, so tmp_ must stay above dat_, which calls
    // tmp_.Path().
    fs::path dat_ = fs::path(tmp_.Path()) / "dat";
};

TEST_F(NamesListTest, FirstStartCreatesEveryFileWithItsEmptyEntries) {
    TNamesList names(tmp_.Path());
    EXPECT_FALSE(names.WriteFailed());
    const auto kinds = AllKinds();
    for (const auto& k : kinds) {
        EXPECT_EQ(ReadBytes(dat_ / k.name), EmptyLines(k.created)) << k.name;
        EXPECT_EQ(names.Count(k.file), k.created) << k.name;
        EXPECT_EQ(names.PathOf(k.file), (dat_ / k.name).string());
    }
    // Nothing else, no temporary file left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dat_), fs::directory_iterator()), 27);
}

TEST_F(NamesListTest, EachKindKeepsItsNamesInItsOwnFile) {
    const auto kinds = AllKinds();
    {
        TNamesList names(tmp_.Path());
        // Each kind stores into its last entry, created-1, so the count stays the same; the inner
        // scope destroys this list before a second one reads the files back.
        for (const auto& k : kinds) EXPECT_EQ(names.StoreName(k.file, k.created - 1, k.name), 0) << k.name;
    }
    TNamesList again(tmp_.Path());
    for (const auto& k : kinds) {
        // The stored name is the kind's own file name, so a mix-up between kinds would show in the
        // bytes.
        EXPECT_EQ(ReadBytes(dat_ / k.name), EmptyLines(k.created - 1) + k.name + "\r\n") << k.name;
        EXPECT_EQ(again.NameOf(k.file, k.created - 1), k.name);
        EXPECT_EQ(again.NameOf(k.file, 0), "");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dat_), fs::directory_iterator()), 27);
}

TEST_F(NamesListTest, HandEditedFilesAreReadLineByLine) {
    const std::string longLine(200000, 'x');
    struct Case {
        std::string bytes;
        std::vector<std::string> entries;  // the first entries; the rest up to count are empty
        // The count expected after reading; a file longer than the default of 10 keeps all its
        // lines (12 here), and a shorter one is padded out to 10.
        int count;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}, 10},
        {"a\nb\n", {"a", "b"}, 10},                      // LF only
        {"a\r\nb", {"a", "b"}, 10},                      // no final line end
        {"a\nb\r\n\x1a" "c\r\nd\r\n", {"a", "b"}, 10},   // byte 26 ends the file
        {"a\x1a" "b\r\n", {"a"}, 10},
        {"\x1a" "a\r\n", {}, 10},
        {"", {}, 10},
        {"\r\n\n" "c\r\n", {"", "", "c"}, 10},
        {EmptyLines(11) + "l\r\n", {"", "", "", "", "", "", "", "", "", "", "", "l"}, 12},  // longer: all kept
        {longLine + "\r\nb\r\n", {longLine, "b"}, 10},
        {std::string("\0\xff\r\nb", 5), {std::string("\0я", 3), "b"}, 10},  // binary bytes
    };
    for (const auto& c : cases) {
        // The folder is made before any list exists, so the hand-written file is what the list
        // finds; on later passes the folder is already there and the call changes nothing.
        fs::create_directory(dat_);
        WriteBytes(dat_ / "df.nms", c.bytes);
        TNamesList names(tmp_.Path());
        // Only the first 20 bytes label a failure, which keeps the 200000-byte line out of the
        // output.
        const std::string what = c.bytes.substr(0, 20);
        EXPECT_FALSE(names.WriteFailed()) << what;
        ASSERT_EQ(names.Count(TNameKind::Df), c.count) << what;
        for (int i = 0; i < c.count; ++i) {
            const std::string expected = i < static_cast<int>(c.entries.size()) ? c.entries[i] : "";
            EXPECT_EQ(names.NameOf(TNameKind::Df, i), expected) << what << " entry " << i;
        }
        // Reading alone must not rewrite the file, even when it is short or uses LF line ends.
        EXPECT_EQ(ReadBytes(dat_ / "df.nms"), c.bytes) << "reading leaves the file alone";
    }
}

TEST_F(NamesListTest, AShortenedFileTakesNamesForItsMissingEntriesAndIsWrittenWhole) {
    fs::create_directory(dat_);
    WriteBytes(dat_ / "df.nms", "0\n1\n2\n3\n4\n");
    TNamesList names(tmp_.Path());
    EXPECT_EQ(names.NameOf(TNameKind::Df, 7), "");
    EXPECT_EQ(names.StoreName(TNameKind::Df, 7, "x"), 0);
    // The five LF lines are entries 0 to 4, entries 5, 6, 8 and 9 are empty padding up to the
    // count of 10, and the store rewrites all ten lines with CRLF.
    EXPECT_EQ(ReadBytes(dat_ / "df.nms"), "0\r\n1\r\n2\r\n3\r\n4\r\n\r\n\r\nx\r\n\r\n\r\n");
    EXPECT_EQ(names.NameOf(TNameKind::Df, 7), "x");
}

TEST_F(NamesListTest, CyrillicNamesAreWindows1251OnDisk) {
    {
        TNamesList names(tmp_.Path());
        EXPECT_EQ(names.StoreName(TNameKind::Df, 3, "Вход Ёж"), 0);
        EXPECT_EQ(names.StoreName(TNameKind::Df, 4, "日本"), 0);          // not in Windows-1251
        EXPECT_EQ(names.StoreName(TNameKind::Df, 5, "a\r\nb\x1a" "c"), 0);  // would split the file
        EXPECT_EQ(names.NameOf(TNameKind::Df, 3), "Вход Ёж");
    }
    // The file expected on disk: three empty lines, the first name in Windows-1251, two question
    // marks for the two characters the encoding lacks, the third name with CR, LF and byte 26 each
    // turned into a space, and then four empty entries up to 10.
    EXPECT_EQ(ReadBytes(dat_ / "df.nms"), EmptyLines(3) + "\xC2\xF5\xEE\xE4 \xA8\xE6\r\n??\r\na  b c\r\n" + EmptyLines(4));
    TNamesList again(tmp_.Path());
    EXPECT_EQ(again.Count(TNameKind::Df), 10);
    EXPECT_EQ(again.NameOf(TNameKind::Df, 3), "Вход Ёж");
    // The spaces persist, so reading back gives the cleaned name, not the one that was stored.
    EXPECT_EQ(again.NameOf(TNameKind::Df, 5), "a  b c");
}

TEST_F(NamesListTest, IndicesOutOfRangeReadEmptyAndStoreNothing) {
    TNamesList names(tmp_.Path());
    const std::string ports = ReadBytes(dat_ / "port.nms");
    const std::string book0 = ReadBytes(dat_ / "group_ext_num0.nms");
    struct Case {
        TNameFile file;
        int index;
    } cases[] = {
        {TNameKind::Ports, -1}, {TNameKind::Ports, 150}, {TNameKind::Ports, INT_MAX}, {TNameKind::Ports, INT_MIN},
        {{TNameKind::GroupBook, 0}, 20}, {{TNameKind::GroupBook, 20}, 0}, {{TNameKind::GroupBook, -1}, 0},
        {static_cast<TNameKind>(99), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(names.NameOf(c.file, c.index), "") << c.index;
        // An index out of range, a group-book number outside 0 to 19 or an unknown kind value each
        // gives -1, and WriteFailed stays false.
        EXPECT_EQ(names.StoreName(c.file, c.index, "x"), -1) << c.index;
        EXPECT_FALSE(names.WriteFailed());
    }
    EXPECT_EQ(names.Count(TNameKind::Ports), 150);
    // Count for a group book past the last one is 0, not an error.
    EXPECT_EQ(names.Count({TNameKind::GroupBook, 20}), 0);
    EXPECT_EQ(ReadBytes(dat_ / "port.nms"), ports);
    EXPECT_EQ(ReadBytes(dat_ / "group_ext_num0.nms"), book0);
}

TEST_F(NamesListTest, AFolderThatCannotBeWrittenSetsTheFlagAndKeepsTheName) {
    // A plain file sits where the dat folder should be, so every write fails.
    WriteBytes(dat_, "not a folder");
    TNamesList names(tmp_.Path());
    EXPECT_TRUE(names.WriteFailed());
    // The count is still the default 150, though no file was read or written.
    EXPECT_EQ(names.Count(TNameKind::Ports), 150);
    EXPECT_EQ(names.StoreName(TNameKind::Ports, 2, "Бухгалтерия"), -1);
    EXPECT_TRUE(names.WriteFailed());
    // The name is kept in memory for this run even though StoreName returned -1.
    EXPECT_EQ(names.NameOf(TNameKind::Ports, 2), "Бухгалтерия");
    EXPECT_EQ(ReadBytes(dat_), "not a folder");
}

TEST_F(NamesListTest, AFileThatCannotBeReadLeavesItsKindEmptyAndTheFileAlone) {
    // A directory stands in for one file; for the other, a FIFO, a plain blocking open would wait
    // for a writer.
    fs::create_directories(dat_ / "df.nms");
    ASSERT_EQ(::mkfifo((dat_ / "ggs.nms").c_str(), 0644), 0);  // must not stall the start
    TNamesList names(tmp_.Path());
    EXPECT_TRUE(names.WriteFailed());
    for (TNameKind kind : {TNameKind::Df, TNameKind::GGS}) {
        // A kind whose file could not be read has count 0, so every store to it is out of range.
        EXPECT_EQ(names.Count(kind), 0);
        EXPECT_EQ(names.StoreName(kind, 0, "x"), -1);
    }
    // Neither path is replaced by a fresh file.
    EXPECT_TRUE(fs::is_directory(dat_ / "df.nms"));
    EXPECT_TRUE(fs::is_fifo(dat_ / "ggs.nms"));
    // The failure at the start does not taint a later good store.
    EXPECT_EQ(names.StoreName(TNameKind::Groups, 0, "y"), 0);
    // WriteFailed follows the latest store, so a good store clears the flag set at the start.
    EXPECT_FALSE(names.WriteFailed());
}

// A typed name the files cannot hold is refused, naming what they lack, before anything
// would store it as '?'.
TEST(NameCheck, NamesTheCharactersWindows1251Lacks) {
    struct Case {
        std::string name;
        const char* lacks;  // empty: taken
    } cases[] = {
        {"Бухгалтерия Ёж №5 «Касса» – €", ""},
        {"", ""},
        {"a\r\nb", ""},
        {"😀中文", "😀, 中, 文"},
        {"Склад 中 и 中", "中"},
        {"Касса\xFF", "\\xFF"},
        {"\xD0", "\\xD0"},  // a sequence cut short
    };
    for (const Case& k : cases) {
        const TCheck r = CheckName(k.name);
        if (!*k.lacks) {
            EXPECT_FALSE(r) << k.name << ": " << r->Message;
            continue;
        }
        ASSERT_TRUE(r) << k.name;
        EXPECT_EQ(r->Caption, "Ошибка");
        // The characters a name lacks are listed once each, in order of first appearance and
        // separated by ", "; a byte that is not valid UTF-8 is shown as a \x escape, as in the
        // last two cases.
        EXPECT_NE(r->Message.find(std::string("нет символов ") + k.lacks), std::string::npos) << r->Message;
        EXPECT_NE(r->Message.find("Windows-1251"), std::string::npos) << r->Message;
    }
}

// What a command must keep aside before a names list of the folder exists.
TEST_F(NamesListTest, TheFolderAndFilesAreKnownBeforeTheListIsMade) {
    // FilesOf and FolderOf are static, so the paths are known before any list touches the disk;
    // the folder must not exist yet at this point.
    const std::vector<std::string> files = TNamesList::FilesOf(tmp_.Path());
    EXPECT_EQ(fs::path(TNamesList::FolderOf(tmp_.Path())), dat_);
    EXPECT_FALSE(fs::exists(dat_));
    TNamesList names(tmp_.Path());
    std::vector<std::string> made;
    for (const auto& f : fs::directory_iterator(dat_)) made.push_back(f.path().string());
    std::sort(made.begin(), made.end());
    std::vector<std::string> known = files;
    std::sort(known.begin(), known.end());
    EXPECT_EQ(made, known);
    // The ports file comes first in what FilesOf returns.
    EXPECT_EQ(files.front(), names.PathOf(TNameKind::Ports));
}

TEST_F(NamesListTest, NoFolderGivenMeansTheCurrentOne) {
    const fs::path before = fs::current_path();
    fs::current_path(tmp_.Path());
    // The base folder is taken from the current directory when the list is constructed; the old
    // directory is restored right away, and the stored base must still be the temporary folder.
    TNamesList names;
    fs::current_path(before);
    EXPECT_EQ(fs::path(names.BaseFolder()), fs::path(tmp_.Path()));
    EXPECT_EQ(names.StoreName(TNameKind::Conferences, 1, "c"), 0);
    // Conferences have 60 entries: one empty line, the name at index 1, then 58 more empty lines.
    EXPECT_EQ(ReadBytes(dat_ / "conf.nms"), "\r\nc\r\n" + EmptyLines(58));
}

}  // namespace
}  // namespace stanset
