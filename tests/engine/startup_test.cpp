// Engine start-up: the folder, the options file and the port, and the clock command when
// the exchange never acknowledges it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/clock.h"
#include "engine/main_class.h"
#include "support/fake_line.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

namespace stanset {
namespace {

namespace fs = std::filesystem;
using testing::FakeLine;
using testing::RecordingUI;
using testing::TempDir;

// Opens in binary mode so the bytes come back exactly as written, with no newline translation.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each case gets a fresh folder and a device path that cannot open, so the only thing that varies
// is the options file: absent, exactly two bytes, or three bytes.
TEST(EngineStartUp, OptionsFileCases) {
    struct Case {
        const char* name;
        const char* contents;  // nullptr: no file
        std::string message;
    } cases[] = {
        // The device tried, on a line of its own.
        {"missing", nullptr,
         "Исключение! Непонятная ошибка при открытии СОМ-порта.  Проверьте номер СОМ-порта. (1)\n"
         "Устройство /dev/stanset-no-such-port: нет такого устройства."},
        {"two bytes", "\x07\x01",
         "Исключение! Непонятная ошибка при открытии СОМ-порта. Проверьте номер СОМ-порта.\n"
         "Устройство /dev/stanset-no-such-port: нет такого устройства."},
        {"three bytes", "\x07\x01\x01", "Ошибочный формат файла(размер!=2)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path cfg = fs::path(dir.Path()) / "Stanset_M.cfg";
        // operator<< on a const char* stops at the first zero byte; none of the chosen contents
        // holds one, so every byte reaches the file.
        if (c.contents) std::ofstream(cfg, std::ios::binary) << c.contents;
        RecordingUI ui;
        TMainClass engine(ui, {dir.Path(), "/dev/stanset-no-such-port"});
        // The dat subfolder is created whatever happens to the options file or the port.
        EXPECT_TRUE(fs::is_directory(fs::path(dir.Path()) / "dat"));
        // The missing-file and two-byte cases expect different wording of the port message, so the
        // test also tells the two start-up paths apart.
        EXPECT_TRUE(ui.Showed(c.message));
        // Neither a refused options file nor an unopenable device may leave the engine ready or
        // the port open.
        EXPECT_FALSE(engine.Ready);
        EXPECT_FALSE(engine.Port.IsOpen());
        // Only when no file existed does the engine write one, and it is exactly two bytes, both
        // 1.
        if (!c.contents) {
            EXPECT_EQ(ReadFile(cfg), std::string("\x01\x01", 2));
        }
    }
}

// With the port never opened, ReadAll and WriteAll both return -1 and attempt no exchange;
// Shutdown must still be callable afterwards.
TEST(EngineStartUp, WithoutAnOpenPortAReadOrWriteIsNoLink) {
    TempDir dir;
    RecordingUI ui;
    TMainClass engine(ui, {dir.Path(), "/dev/stanset-no-such-port"});
    auto data = std::make_shared<TDataStream>();
    EXPECT_EQ(engine.ReadAll(ui, data), -1);
    EXPECT_EQ(engine.WriteAll(ui, data), -1);
    engine.Shutdown(ui);
}

TEST(EngineStartUp, PortNameComesFromTheFirstByte) {
    TempDir dir;
    std::ofstream(fs::path(dir.Path()) / "Stanset_M.cfg", std::ios::binary) << "\x0C\x01";
    RecordingUI ui;
    FakeLine line;
    // The FakeLine stands in for the device, so the device name is left empty.
    TMainClass engine(ui, {.workDir = dir.Path(), .device = {}, .line = &line});
    // The port name is COM followed by the first options byte in decimal: 0x0C gives COM12.
    EXPECT_EQ(engine.Identity.PortName, "COM12");
    EXPECT_EQ(engine.Identity.WorkDir, dir.Path());
    EXPECT_TRUE(ui.Messages.empty());
}

// Plays an exchange that identifies itself but refuses every clock command.
TEST(EngineClock, NeverAcknowledgedIsAFailure) {
    TempDir dir;
    RecordingUI ui;
    FakeLine line;
    int clockBytes = 0, clockCommands = 0;
    // OnWrite sees each byte the engine writes and answers by queuing bytes in Pending.
    line.OnWrite = [&](FakeLine& l, std::uint8_t b) {
        // While a clock command's payload is arriving, other byte values are not interpreted as
        // commands.
        if (clockBytes > 0) {
            // After the sixth payload byte the fake answers 1, which the engine does not take as
            // an acknowledgement.
            if (--clockBytes == 0) l.Pending.push_back(1);
        } else if (b == 0x85) {
            clockBytes = 6;
            ++clockCommands;
        } else if (b == 0x00) {
            // A zero byte is answered with a zero.
            l.Pending.push_back(0);
        } else if (b == 0x01) {
            // This fixed reply lets the engine identify the exchange during construction, before
            // any clock command.
            l.Pending = {21, 0, 0, 0, 0, 0, 6, 0x47, 2, 75, 150, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0};
        }
    };
    TMainClass engine(ui, {.workDir = dir.Path(), .device = {}, .line = &line});
    // SetClock reports failure when no clock command is acknowledged.
    EXPECT_FALSE(SetClock(engine, {2021, 5, 6, 7, 8, 9}));
    // The engine sends eleven clock commands in total before giving up.
    EXPECT_EQ(clockCommands, 11);
}

}  // namespace
}  // namespace stanset
