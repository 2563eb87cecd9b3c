/*
 * Tests the port option, a two-byte Stanset_M.cfg file in a working folder that holds a COM port
 * number. StorePortOption checks the typed name, writes the file and updates portName. It reports
 * a refusal or a write failure as one UI message with the caption kError. ReadPortOption reads the
 * file back and tells a missing file or a wrong size apart from a port. Most cases make their own
 * temporary folder, so files left by one case cannot affect the next.
 */
#include "files/options.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "support/recording_ui.h"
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

// The caption expected on every error message.
const std::string kError = "Ошибка";

TEST(Options, AcceptedEntriesSetThePortAndWriteExactlyTwoBytes) {
    struct Case {
        const char* typed;
        int number;
    } cases[] = {
        {"COM1", 1}, {"COM16", 16}, {"COM99", 99}, {"COM01", 1}, {"COM+5", 5},
        {"COM-1", 255},  // only the low byte of the number is kept
    };
    for (const auto& c : cases) {
        for (const bool oldFile : {false, true}) {
            testing::TempDir tmp;
            const fs::path cfg = fs::path(tmp.Path()) / "Stanset_M.cfg";
            // An old file of the wrong size is overwritten, not refused.
            if (oldFile) WriteBytes(cfg, "\x07\x01\x02\x03\x04");  // of the wrong size
            testing::RecordingUI ui;
            std::string portName = "COM7";
            EXPECT_EQ(StorePortOption(tmp.Path(), c.typed, portName, ui), TPortOptionResult::Stored) << c.typed;
            EXPECT_EQ(portName, "COM" + std::to_string(c.number));
            EXPECT_TRUE(ui.Messages.empty());
            // The file holds the low byte of the number and then a zero byte; for example, COM16
            // gives the bytes 16 and 0.
            EXPECT_EQ(ReadBytes(cfg), std::string({static_cast<char>(c.number), '\0'})) << c.typed;
            const TPortOptionFile read = ReadPortOption(tmp.Path());
            EXPECT_EQ(read.State, TPortOptionState::Port);
            EXPECT_EQ(read.Number, c.number);
            // Only the config file remains in the folder, so no temporary file is left behind.
            EXPECT_EQ(std::distance(fs::directory_iterator(tmp.Path()), fs::directory_iterator()), 1);
        }
    }
}

TEST(Options, RefusedEntriesChangeNothing) {
    // Entries whose first three characters are not the expected Latin prefix get the second
    // message; every other malformed entry gets the first.
    const std::string capitalM = "Некорректный номер СОМ-порта.";
    const std::string smallM = "Некорректный номер СОм-порта.";
    struct Case {
        const char* typed;
        // A reference to one of the two strings above, which outlive the array.
        const std::string& message;
    } cases[] = {
        {"COM", capitalM},  {"COM123", capitalM}, {"", capitalM},     {"COM1234567", capitalM},
        {"com1", smallM},   {"СОМ1", smallM},  // Cyrillic letters: four characters, wrong prefix
        {"COM0", capitalM}, {"COM00", capitalM},  {"COM-0", capitalM},
        {"COMx", capitalM}, {"COM-", capitalM},   {"COM+", capitalM}, {"COM 1", capitalM}, {"COM1 ", capitalM},
        {"COM$F", capitalM},
    };
    for (const auto& c : cases) {
        testing::TempDir tmp;
        const fs::path cfg = fs::path(tmp.Path()) / "Stanset_M.cfg";
        // The file is given known bytes, so the test can see that a refusal leaves it untouched.
        WriteBytes(cfg, std::string("\x07\x00", 2));
        testing::RecordingUI ui;
        std::string portName = "COM7";
        EXPECT_EQ(StorePortOption(tmp.Path(), c.typed, portName, ui), TPortOptionResult::Refused) << c.typed;
        // On a refusal, portName keeps its previous value.
        EXPECT_EQ(portName, "COM7");
        ASSERT_EQ(ui.Messages.size(), 1u) << c.typed;
        EXPECT_EQ(ui.Messages[0].first, c.message) << c.typed;
        EXPECT_EQ(ui.Messages[0].second, kError);
        EXPECT_EQ(ReadBytes(cfg), std::string("\x07\x00", 2));
    }
}

TEST(Options, AFileThatCannotBeWrittenKeepsThePortForThisRun) {
    testing::TempDir tmp;
    const fs::path notAFolder = fs::path(tmp.Path()) / "plain";
    WriteBytes(notAFolder, "x");
    const fs::path cfgIsAFolder = fs::path(tmp.Path()) / "work";
    // The config path is taken by a directory, so the folder can be reached but the file cannot be
    // created.
    fs::create_directories(cfgIsAFolder / "Stanset_M.cfg");
    struct Case {
        fs::path workDir;
        std::string message;
    } cases[] = {
        {notAFolder, "Не могу перейти в базовую директорию."},
        {fs::path(tmp.Path()) / "missing", "Не могу перейти в базовую директорию."},
        {cfgIsAFolder, "Не могу создать файл конфигурации.(1)"},
    };
    for (const auto& c : cases) {
        testing::RecordingUI ui;
        std::string portName = "COM7";
        // A failed write still sets portName to COM3, so the port is used for the current run.
        EXPECT_EQ(StorePortOption(c.workDir.string(), "COM3", portName, ui), TPortOptionResult::NotWritten);
        EXPECT_EQ(portName, "COM3");
        ASSERT_EQ(ui.Messages.size(), 1u);
        EXPECT_EQ(ui.Messages[0], std::make_pair(c.message, kError));
    }
    EXPECT_EQ(ReadBytes(notAFolder), "x");
    EXPECT_TRUE(fs::is_directory(cfgIsAFolder / "Stanset_M.cfg"));
}

TEST(Options, ReadingTellsMissingPortAndBadSize) {
    testing::TempDir tmp;
    const fs::path cfg = fs::path(tmp.Path()) / "Stanset_M.cfg";
    // A folder with no file yet reads as Missing.
    EXPECT_EQ(ReadPortOption(tmp.Path()).State, TPortOptionState::Missing);

    // The default file reads back as port 1.
    ASSERT_TRUE(WriteDefaultPortOption(tmp.Path()));
    EXPECT_EQ(ReadBytes(cfg), "\x01\x01");
    EXPECT_EQ(ReadPortOption(tmp.Path()).Number, 1);

    // Empty, one-byte and three-byte files are all BadSize; only exactly two bytes give a port.
    for (const std::string& bytes : {std::string(), std::string("\x05"), std::string("\x05\x00\x00", 3)}) {
        WriteBytes(cfg, bytes);
        EXPECT_EQ(ReadPortOption(tmp.Path()).State, TPortOptionState::BadSize) << bytes.size();
    }
    // The bytes 200 and 0 read as number 200, which is formatted as "COM200".
    WriteBytes(cfg, std::string("\xC8\x00", 2));
    const TPortOptionFile read = ReadPortOption(tmp.Path());
    EXPECT_EQ(read.State, TPortOptionState::Port);
    EXPECT_EQ(PortNameOf(read.Number), "COM200");

    fs::remove(cfg);
    fs::create_directory(cfg);
    // A directory at the file's path reads as BadSize, not Missing.
    EXPECT_EQ(ReadPortOption(tmp.Path()).State, TPortOptionState::BadSize);
}

}  // namespace
}  // namespace stanset
