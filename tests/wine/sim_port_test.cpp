// The Win32 serial port against tarvel-sim on a pseudo-terminal that the wine prefix maps as a
// COM port: one simulator answers at 115200, another never answers a probe. The ports are named
// by TARVEL_WINE_SIM_PORT and TARVEL_WINE_SILENT_PORT (tests/wine/with_sims.sh sets them up).
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "exchanges/connect_exchange.h"
#include "exchanges/print_job.h"
#include "exchanges/short_command.h"
#include "link/comm_port_driver.h"
#include "link/presence_probe.h"
#include "link/stop_signal.h"

namespace tarvel {
namespace {

using Clock = std::chrono::steady_clock;

std::string portFromEnvironment(const char *variable) {
    const char *name = std::getenv(variable);
    return name ? name : "";
}

long long millisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

class SimPort : public ::testing::Test {
protected:
    void SetUp() override {
        answering_ = portFromEnvironment("TARVEL_WINE_SIM_PORT");
        silent_ = portFromEnvironment("TARVEL_WINE_SILENT_PORT");
        if (answering_.empty() || silent_.empty())
            GTEST_SKIP() << "run through tests/wine/with_sims.sh";
    }
    bool open(TCommPortDriver &port, const std::string &name, std::uint32_t speed) {
        port.setPortName(name);
        port.setBaudRateValue(speed);
        return port.Connect();
    }
    std::string answering_;
    std::string silent_;
};

TEST_F(SimPort, ConnectAsksTheStatusAtTheLinesSettings) {
    TCommPortDriver port;
    ConnectRequest request{answering_, 115200, "115200", 0x30};
    ConnectResult result = runConnect(port, request, ExchangeContext{});
    ASSERT_TRUE(result.opened) << result.openFailure.systemText;
    EXPECT_EQ(result.probeAnswer, "06");
    ASSERT_TRUE(result.status.has_value());
    EXPECT_TRUE(result.status->ran);
    EXPECT_EQ(result.status->replyHex.substr(0, 4), "023F");
    EXPECT_FALSE(result.status->memoLines.empty());
}

// The simulator hears only its own speed, 8N1 and a raw line: a wrong speed gets no answer,
// and a speed set on the open port is in force at once.
TEST_F(SimPort, SpeedSetOnTheOpenPortIsInForceAtOnce) {
    TCommPortDriver port;
    LineTimings quick;
    quick.inputMs = 100;
    port.setTimings(quick);
    ASSERT_TRUE(open(port, answering_, 9600));
    EXPECT_EQ(Zapros(port), "00");
    port.setBaudRateValue(115200);
    EXPECT_EQ(Zapros(port), "06");
}

TEST_F(SimPort, ModeQueryAndPrintJob) {
    TCommPortDriver port;
    ASSERT_TRUE(open(port, answering_, 115200));
    ShortCommandResult mode = runModeQuery(port, 0x30, ExchangeContext{});
    EXPECT_TRUE(mode.ran);
    EXPECT_EQ(mode.replyHex.substr(0, 4), "0245");

    PrintJobResult job = runPrintJob(port, {"plain", "!bold", "?double"}, 0x30, ExchangeContext{});
    ASSERT_EQ(job.lines.size(), 3u);
    for (const PrintedLine &line : job.lines) {
        EXPECT_EQ(line.probeAnswer, "06");
        EXPECT_TRUE(line.sent);
    }
}

TEST_F(SimPort, AnAnswerIsTakenTheMomentItArrives) {
    TCommPortDriver port;
    ASSERT_TRUE(open(port, answering_, 115200));
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        EXPECT_EQ(Zapros(port), "06");
        EXPECT_LT(millisecondsSince(start), 150); // far below the 200 ms a wasted wait costs
    }
}

TEST_F(SimPort, AnUnansweredReadGivesUpAfterTheInputTimeOut) {
    TCommPortDriver port;
    ASSERT_TRUE(open(port, silent_, 115200));
    const auto start = Clock::now();
    EXPECT_EQ(Zapros(port), "00");
    const long long took = millisecondsSince(start);
    EXPECT_GE(took, 195);
    EXPECT_LT(took, 1200);
}

TEST_F(SimPort, AStopWakesAReadAtOnce) {
    TCommPortDriver port;
    LineTimings slow;
    slow.inputMs = 10000;
    port.setTimings(slow);
    StopSignal stop;
    port.setStopSignal(&stop);
    ASSERT_TRUE(open(port, silent_, 115200));
    std::thread stopper([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop.request();
    });
    const auto start = Clock::now();
    std::uint8_t byte = 0x42;
    EXPECT_FALSE(port.ReadByte(byte));
    stopper.join();
    EXPECT_LT(millisecondsSince(start), 2000);
    EXPECT_EQ(byte, 0x42);
    EXPECT_TRUE(port.Connected());
    // Once the stop is cleared the port reads again.
    stop.reset();
    port.setTimings(LineTimings{});
    EXPECT_EQ(Zapros(port), "00");
}

// Windows opens a serial port for one program only; wine does not, so the refusal of a held
// port is the system's to test, not this program's.

// The port keeps the line settings of its previous user: here one that left RTS/CTS and
// XON/XOFF handshake, a NUL filter, abort-on-error and another speed. Connect must set every
// field the line needs, whichever step of the device's own setting fails.
TEST_F(SimPort, ConnectLeavesNoLineSettingOfThePortsPreviousUser) {
    {
        const std::wstring path = L"\\\\.\\" + std::wstring(answering_.begin(), answering_.end());
        HANDLE other = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(other, INVALID_HANDLE_VALUE);
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        ASSERT_TRUE(GetCommState(other, &dcb));
        dcb.BaudRate = 9600;
        dcb.Parity = EVENPARITY;
        dcb.fParity = TRUE;
        dcb.fOutxCtsFlow = TRUE;
        dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
        dcb.fOutX = TRUE;
        dcb.fInX = TRUE;
        dcb.fNull = TRUE;
        dcb.fAbortOnError = TRUE;
        dcb.XonChar = 0x11;
        dcb.XoffChar = 0x13;
        SetCommState(other, &dcb); // the modem-line steps may fail on a pseudo-terminal
        DCB left{};
        left.DCBlength = sizeof left;
        ASSERT_TRUE(GetCommState(other, &left));
        CloseHandle(other);
        // What the previous user left is there to be undone (wine keeps the speed and the
        // handshakes in the terminal's settings; Windows drivers keep the rest too).
        EXPECT_EQ(left.BaudRate, 9600u);
        EXPECT_TRUE(left.fOutxCtsFlow);
        EXPECT_TRUE(left.fOutX);
        EXPECT_TRUE(left.fInX);
    }

    TCommPortDriver port;
    ASSERT_TRUE(open(port, answering_, 115200)) << port.lastOpenFailure().systemText;
    DCB now{};
    now.DCBlength = sizeof now;
    ASSERT_TRUE(GetCommState(static_cast<HANDLE>(port.nativeHandle()), &now));
    EXPECT_EQ(now.BaudRate, 115200u);
    EXPECT_EQ(now.ByteSize, 8);
    EXPECT_EQ(now.Parity, NOPARITY);
    EXPECT_EQ(now.StopBits, ONESTOPBIT);
    EXPECT_TRUE(now.fBinary);
    EXPECT_FALSE(now.fParity);
    EXPECT_FALSE(now.fOutxCtsFlow);
    EXPECT_FALSE(now.fOutxDsrFlow);
    EXPECT_FALSE(now.fDsrSensitivity);
    EXPECT_NE(now.fRtsControl, static_cast<DWORD>(RTS_CONTROL_HANDSHAKE));
    EXPECT_NE(now.fRtsControl, static_cast<DWORD>(RTS_CONTROL_TOGGLE));
    EXPECT_NE(now.fDtrControl, static_cast<DWORD>(DTR_CONTROL_HANDSHAKE));
    EXPECT_FALSE(now.fOutX);
    EXPECT_FALSE(now.fInX);
    EXPECT_FALSE(now.fNull);
    EXPECT_FALSE(now.fAbortOnError);
    EXPECT_NE(now.XonChar, now.XoffChar);

    // And the register is heard at the line's settings.
    ShortCommandResult mode = runModeQuery(port, 0x30, ExchangeContext{});
    EXPECT_TRUE(mode.ran);
    EXPECT_EQ(mode.replyHex.substr(0, 4), "0245");
}

} // namespace
} // namespace tarvel
