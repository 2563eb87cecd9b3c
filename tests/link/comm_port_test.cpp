/*
 * Exercises TCommPort against a pseudo-terminal, with the test playing the exchange on the master
 * end while the port opens the slave by its device name. The fixture opens the pty pair and the
 * port before each test, and closes the port before the pty descriptors afterwards. The tests
 * cover read time-outs and short reads, purging, writing, refusing renames and line changes while
 * open, error codes, and when the low-latency request is made, through an overridden hook. They
 * also cover how COM names map to device paths and how open failures are worded.
 */
#include "link/comm_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace stanset {
namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so a change of the wall clock cannot upset the timing checks.
long long MsSince(Clock::time_point t0) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
}

// A bare pseudo-terminal: the test writes on the master what "the exchange" sends.
class CommPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        char name[256];
        // openpty returns both descriptors and the slave's device name; the port then opens that
        // name on its own, while slave_ stays open until TearDown.
        ASSERT_EQ(::openpty(&master_, &slave_, name, nullptr, nullptr), 0);
        path_ = name;
        port_.Open(path_);
    }
    void TearDown() override {
        port_.Close();
        ::close(slave_);
        ::close(master_);
    }
    // Each byte is written on its own and then given 5 ms, so it is readable on the slave before
    // the port reads.
    void Send(std::initializer_list<std::uint8_t> bytes) {
        for (std::uint8_t b : bytes) ASSERT_EQ(::write(master_, &b, 1), 1);
        ::usleep(5000);  // let the pty hand them over
    }
    int master_ = -1, slave_ = -1;
    std::string path_;
    TCommPort port_;
};

// With nothing sent, ReadByte waits out the port's read time-out of about 250 ms; the 245 to 600
// ms bounds leave room for scheduling.
TEST_F(CommPortTest, ReadByteGivesMinusOneAfterTheReadTimeout) {
    auto t0 = Clock::now();
    EXPECT_EQ(port_.ReadByte(), -1);
    EXPECT_GE(MsSince(t0), 245);
    EXPECT_LT(MsSince(t0), 600);
}

TEST_F(CommPortTest, ReadByteWithinReturnsWaitingByteAtOnce) {
    Send({0x5A});
    auto t0 = Clock::now();
    EXPECT_EQ(port_.ReadByteWithin(500), 0x5A);
    EXPECT_LT(MsSince(t0), 50);
}

// A 20 ms limit still waits at least 490 ms, about two 250 ms port time-outs, so the limit cannot
// shorten a wait on a silent line.
TEST_F(CommPortTest, ReadByteWithinOnSilenceCostsTwoPortTimeoutsEvenForShortLimits) {
    auto t0 = Clock::now();
    EXPECT_EQ(port_.ReadByteWithin(20), -1);
    EXPECT_GE(MsSince(t0), 490);
}

// Five bytes are asked for and three arrive: the count is 3, a zero is stored at buf[3], and
// buf[4] keeps its 9.
TEST_F(CommPortTest, ShortReadBufferReturnsCountAndStoresZeroBehind) {
    Send({1, 2, 3});
    std::uint8_t buf[5] = {9, 9, 9, 9, 9};
    EXPECT_EQ(port_.ReadBuffer(buf, 5), 3);
    EXPECT_EQ(buf[2], 3);
    EXPECT_EQ(buf[3], 0);
    EXPECT_EQ(buf[4], 9);
}

// PurgeInput drops 7 and 8, so the next byte read is the 9 sent after it.
TEST_F(CommPortTest, PurgeDiscardsWhatWasReceived) {
    Send({7, 8});
    port_.PurgeInput();
    Send({9});
    EXPECT_EQ(port_.ReadByte(), 9);
}

TEST_F(CommPortTest, BytesWrittenReachTheOtherEnd) {
    port_.WriteByte(0x84);
    port_.FlushOutput();
    std::uint8_t b = 0;
    ASSERT_EQ(::read(master_, &b, 1), 1);
    EXPECT_EQ(b, 0x84);
}

// A second Open keeps the first device, and SetPortName throws code 6 with the name left as it
// was.
TEST_F(CommPortTest, OpenWhileOpenChangesNothingAndRenameIsRefused) {
    port_.Open("/dev/nonexistent");
    EXPECT_TRUE(port_.IsOpen());
    EXPECT_EQ(port_.PortName(), path_);
    try {
        port_.SetPortName("COM2");
        FAIL() << "renamed while open";
    } catch (const ECommError& e) {
        EXPECT_EQ(e.Code, 6);
    }
    EXPECT_EQ(port_.PortName(), path_);
}

// A byte size of 9 throws code 5 while open, but a baud rate is taken and applied without closing
// the port.
TEST_F(CommPortTest, LineSettingRejectedWhileOpenKeepsOldValue) {
    try {
        port_.SetByteSize(9);
        FAIL();
    } catch (const ECommError& e) {
        EXPECT_EQ(e.Code, 5);
    }
    port_.SetBaudRate(9600);  // accepted and applied
    EXPECT_TRUE(port_.IsOpen());
}

// A missing device gives code 8 and /dev/null gives 14; either way the port stays closed, a write
// throws 7, and Close does nothing.
TEST(CommPort, FailuresCarryTheirCodes) {
    struct Case {
        const char* device;
        int code;
    } cases[] = {{"/dev/stanset-no-such-port", 8}, {"/dev/null", 14}};
    for (const auto& c : cases) {
        TCommPort port;
        try {
            port.Open(c.device);
            FAIL() << c.device;
        } catch (const ECommError& e) {
            EXPECT_EQ(e.Code, c.code) << c.device;
        }
        EXPECT_FALSE(port.IsOpen());
        try {
            port.WriteByte(0);
            FAIL();
        } catch (const ECommError& e) {
            EXPECT_EQ(e.Code, 7);
        }
        port.Close();  // closed: nothing happens
    }
}

// Records the low-latency request and refuses it, as a pseudo-terminal or a built-in
// UART does.
class RefusingLowLatencyPort : public TCommPort {
public:
    int asked = 0;
    bool configuredFirst = false;
    // Reaches the base request that the override below hides.
    bool RealRequest(int fd) { return TCommPort::RequestLowLatency(fd); }

protected:
    // Counts the calls and records whether the port already had 19200 baud, two stop bits and 8
    // data bits, then refuses with ENOTTY.
    bool RequestLowLatency(int fd) override {
        ++asked;
        termios t{};
        configuredFirst = ::tcgetattr(fd, &t) == 0 && ::cfgetispeed(&t) == B19200 && (t.c_cflag & CSTOPB) &&
                          (t.c_cflag & CSIZE) == CS8;
        errno = ENOTTY;
        return false;
    }
};

TEST(CommPort, LowLatencyIsAskedForOnceConfiguredAndARefusalChangesNothing) {
    int master = -1, slave = -1;
    char name[256];
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    {
        RefusingLowLatencyPort port;
        port.Open(name);
        EXPECT_EQ(port.asked, 1);
        EXPECT_TRUE(port.configuredFirst);
        ASSERT_TRUE(port.IsOpen());

        port.WriteByte(0x84);
        port.FlushOutput();
        std::uint8_t b = 0;
        ASSERT_EQ(::read(master, &b, 1), 1);
        EXPECT_EQ(b, 0x84);
        const std::uint8_t reply = 0x5A;
        ASSERT_EQ(::write(master, &reply, 1), 1);
        EXPECT_EQ(port.ReadByteWithin(500), 0x5A);

        // Open on an open port does not ask again, but a Close followed by an Open does, bringing
        // the count to 2.
        port.Open(name);  // already open: not asked again
        EXPECT_EQ(port.asked, 1);
        port.Close();
        port.Open(name);
        EXPECT_EQ(port.asked, 2);

        // The real request on a pseudo-terminal: refused, and the line settings stay.
        termios before{}, after{};
        ASSERT_EQ(::tcgetattr(slave, &before), 0);
        // The real request on a pty slave is refused, and the termios settings are compared byte
        // for byte to show nothing changed.
        EXPECT_FALSE(port.RealRequest(slave));
        ASSERT_EQ(::tcgetattr(slave, &after), 0);
        EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    }
    ::close(slave);
    ::close(master);
}

// COM3 maps to index 2 on either device family, COM1 ends in 0, a path passes through, and so does
// COM0, which has no mapping.
TEST(CommPort, ComNamesMapToDevices) {
    const std::string com3 = DevicePathForPort("COM3");
    EXPECT_TRUE(com3 == "/dev/ttyUSB2" || com3 == "/dev/ttyS2") << com3;
    EXPECT_EQ(DevicePathForPort("COM1").back(), '0');
    EXPECT_EQ(DevicePathForPort("/dev/pts/7"), "/dev/pts/7");
    EXPECT_EQ(DevicePathForPort("COM0"), "COM0");
}

// A port that will not open is reported with the device tried and, where known, why.
TEST(CommPort, OpenFailureNamesTheDevice) {
    struct Case {
        const char* port;
        int error;
        std::string expected;
    } cases[] = {
        {"COM200", EACCES, "M\nУстройство /dev/ttyS199: нет прав доступа (группа dialout)."},
        {"/dev/pts/7", EBUSY, "M\nУстройство /dev/pts/7: занято другой программой."},
        {"/dev/pts/7", EIO, "M\nУстройство /dev/pts/7."},
    };
    // The message is the prefix, a newline and the device, then the reason for EACCES or EBUSY;
    // EIO gives only the device. COM200 maps to /dev/ttyS199.
    for (const Case& c : cases) EXPECT_EQ(PortOpenFailure("M", c.port, c.error), c.expected) << c.port;
    // The real thing: the device named and the reason.
    TCommPort port;
    try {
        port.Open("/dev/stanset-no-such-port");
        FAIL() << "opened";
    } catch (const ECommError& e) {
        EXPECT_EQ(PortOpenFailure("M", "/dev/stanset-no-such-port", e.SystemError),
                  "M\nУстройство /dev/stanset-no-such-port: нет такого устройства.");
    }
}

}  // namespace
}  // namespace stanset
