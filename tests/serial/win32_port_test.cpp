// SPDX-License-Identifier: GPL-3.0-or-later
// The serial component over the Win32 back end. The cases without a line run anywhere on
// Windows; the others need a COM port with a peer behind it, which scripts/test-windows.sh
// gives them under Wine (a COM port of the test's own Wine prefix mapped to a pseudo-terminal):
//   KUVAR_TEST_COM         the port, e.g. COM7
//   KUVAR_TEST_PEER        what is behind it: "sim" (the module simulator), "stream" (the
//                          simulator streaming from power-up), "echo" (every byte sent back) or
//                          "hangup" (the simulator hanging up two seconds after its start)
//   KUVAR_TEST_FRAME_LOG   with "stream": the simulator's log of the frames it sent
#include "serial/pumped_ui_thread.h"
#include "serial/va_comm.h"
#include "serial/va_comm_threads.h"
#include "serial/win32_backend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

namespace kuvar::serial::test {
namespace {

using namespace std::chrono_literals;

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

TEST(Win32DevicePath, ComNamesOpenInTheDeviceNamespace) {
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"COM3", "\\\\.\\COM3"},
        {"com12", "\\\\.\\com12"},
        {"\\\\.\\COM3", "\\\\.\\COM3"},
        {"\\\\.\\\\\\.\\COM3", "\\\\.\\COM3"}, // the NT pattern applied to the default name
        {"COM0", "COM0"},                      // no such port number: as typed
        {"COMX", "COMX"},
        {"\\\\.\\CNCA0", "\\\\.\\CNCA0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Win32DevicePath(c.name), c.path) << c.name;
}

TEST(Win32Backend, ErrorTextIsTheSystemsWithoutTheLineEnd) {
    TVaWin32Backend backend;
    const std::string text = backend.ErrorText(ERROR_FILE_NOT_FOUND);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.back(), '\n');
    EXPECT_NE(text.back(), '.');
    EXPECT_FALSE(backend.ErrorText(ERROR_ACCESS_DENIED).empty());
}

TEST(Win32Backend, LostDeviceCodesEndTheLink) {
    for (int code : {int(ERROR_OPERATION_ABORTED), int(ERROR_NOT_READY), int(ERROR_ACCESS_DENIED)})
        EXPECT_TRUE(IsDeviceGoneError(code)) << code;
    for (int code : {0, int(ERROR_IO_PENDING), int(ERROR_INVALID_PARAMETER)})
        EXPECT_FALSE(IsDeviceGoneError(code)) << code;
}

class Win32CommTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui = std::make_shared<TVaPumpedUiThread>();
        comm = std::make_unique<TVaComm>(ui);
        comm->ExceptionHandler = [this](const std::exception& e) { appErrors.push_back(e.what()); };
    }
    void TearDown() override {
        comm.reset();
        ui->PumpUntil([] { return TVaCommLiveWorkers() == 0; }, 5000ms);
        EXPECT_EQ(TVaCommLiveWorkers(), 0);
        ui->Shutdown();
    }
    // The port behind which the peer this case needs runs, or skips the case.
    bool UsePeer(const char* peer) {
        port = Env("KUVAR_TEST_COM");
        if (port.empty() || Env("KUVAR_TEST_PEER") != peer)
            return false;
        comm->SetDevicePath(port);
        comm->SetBaudrate(br115200);
        return true;
    }
    // Runs the UI thread's steps for the whole time.
    void PumpAll(std::chrono::milliseconds time) {
        ui->PumpUntil([] { return false; }, time);
    }
    void Collect() {
        comm->OnRxChar = [this](TVaCustomComm*, int) { received += comm->ReadText(); };
    }

    std::shared_ptr<TVaPumpedUiThread> ui;
    std::unique_ptr<TVaComm> comm;
    std::vector<std::string> appErrors;
    std::string port;
    std::string received;
};

#define NEED_PEER(peer)                                                                            \
    if (!UsePeer(peer)) {                                                                          \
        GTEST_SKIP() << "needs KUVAR_TEST_COM with KUVAR_TEST_PEER=" peer;                         \
    }                                                                                              \
    static_assert(true)

TEST_F(Win32CommTest, AMissingPortSaysSo) {
    comm->SetPortNum(199);
    try {
        comm->Open();
        FAIL() << "opened a port that does not exist";
    } catch (const EVaCommError& e) {
        EXPECT_STREQ(e.what(), "Specified device not found (\\\\.\\COM199).");
    }
    EXPECT_FALSE(comm->Active());
}

bool UnderWine() {
    return ::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

TEST_F(Win32CommTest, ABusyPortNamesTheSystemsReason) {
    NEED_PEER("sim");
    if (UnderWine())
        GTEST_SKIP() << "Wine opens a serial device a second time despite no sharing";
    comm->Open();
    TVaComm second(ui);
    second.SetDevicePath(port);
    try {
        second.Open();
        FAIL() << "a port opened twice";
    } catch (const EVaCommError& e) {
        // Opened without sharing: the second open is refused by the system.
        const std::string text = e.what();
        EXPECT_EQ(text.rfind("Can't open specified device " + port + " (Error 5, ", 0), 0u) << text;
    }
}

// The rate set is the rate on the line: at another rate the module hears garbage and stays
// silent; at its own it answers.
TEST_F(Win32CommTest, TheModuleAnswersOnlyAtItsRate) {
    NEED_PEER("sim");
    Collect();
    comm->SetBaudrate(br9600);
    comm->Open();
    ASSERT_TRUE(comm->WriteText(std::string("<0 ID>1F\r")));
    PumpAll(500ms);
    EXPECT_EQ(received.find("[1 02 ID]"), std::string::npos) << received;
    comm->Close();
    received.clear();
    comm->SetBaudrate(br115200);
    comm->Open();
    ASSERT_TRUE(comm->WriteText(std::string("<0 ID>1F\r")));
    EXPECT_TRUE(ui->PumpUntil([&] { return received.find('\r') != std::string::npos; }, 5000ms));
    EXPECT_EQ(received.rfind("[1 02 ID]", 0), 0u) << received;
    EXPECT_TRUE(appErrors.empty());
}

// Every byte written comes back byte for byte: all 256 values, block after block through the
// write queue (each block as large as the queue allows), read back as they arrive.
TEST_F(Win32CommTest, BytesGoOutAndComeBackExactly) {
    NEED_PEER("echo");
    Collect();
    comm->Open();
    std::mt19937 random(7);
    std::string sent;
    for (int block = 0; block < 128; ++block) {
        std::string bytes(1024, '\0');
        for (char& c : bytes)
            c = static_cast<char>(random() & 0xFF);
        sent += bytes;
        ASSERT_TRUE(comm->WriteText(bytes));
        ASSERT_TRUE(ui->PumpUntil([&] { return received.size() >= sent.size(); }, 10000ms))
            << "block " << block << ": " << received.size() << " of " << sent.size();
    }
    PumpAll(100ms);
    EXPECT_TRUE(received == sent);
    EXPECT_TRUE(appErrors.empty());
}

// The stream that the simulator logs as sent arrives whole and in order: after the first line
// end (the port opened in the middle of a frame) every frame is the next one of the log. With
// writes going out meanwhile in direct mode, EV_TXEMPTY is watched too: its events end the event
// wait between received bytes, and bytes that come while no wait is pending raise no EV_RXCHAR
// of their own, which must not hold the stream up.
class Win32StreamTest : public Win32CommTest, public ::testing::WithParamInterface<bool> {};

TEST_P(Win32StreamTest, StreamFramesArriveWholeAndInOrder) {
    NEED_PEER("stream");
    const bool writing = GetParam();
    if (writing)
        comm->SetDirectWrite(true); // the default events then include ceTxEmpty
    int txEmpty = 0;
    comm->OnTxEmpty = [&](TVaCustomComm*) { ++txEmpty; };
    Collect();
    comm->Open();
    const auto end = std::chrono::steady_clock::now() + 3s;
    while (std::chrono::steady_clock::now() < end) {
        // A line end alone: the module takes it for an empty command and ignores it.
        if (writing)
            comm->WriteText("\r");
        PumpAll(10ms);
    }
    comm->Close();
    if (writing) {
        EXPECT_GT(txEmpty, 0);
    }
    const std::size_t first = received.find('\r');
    ASSERT_NE(first, std::string::npos);
    std::vector<std::string> frames;
    std::istringstream lines(received.substr(first + 1));
    for (std::string line; std::getline(lines, line, '\r');) {
        if (lines.eof())
            break; // the frame the close cut
        ASSERT_GE(line.size(), 3u) << line;
        frames.push_back(line.substr(0, line.size() - 2)); // less the checksum
    }
    ASSERT_GT(frames.size(), 100u);
    // The log may still be growing: the simulator appends as it writes.
    PumpAll(200ms);
    std::ifstream log(Env("KUVAR_TEST_FRAME_LOG"));
    ASSERT_TRUE(log.good()) << Env("KUVAR_TEST_FRAME_LOG");
    std::vector<std::string> logged;
    for (std::string line; std::getline(log, line);)
        logged.push_back(line.substr(line.find(' ') + 1));
    std::size_t at = 0;
    while (at < logged.size() && logged[at] != frames.front())
        ++at;
    ASSERT_LT(at, logged.size()) << "first frame not in the log: " << frames.front();
    ASSERT_LE(at + frames.size(), logged.size());
    for (std::size_t i = 0; i < frames.size(); ++i)
        ASSERT_EQ(frames[i], logged[at + i]) << "frame " << i;
    EXPECT_TRUE(appErrors.empty());
}

INSTANTIATE_TEST_SUITE_P(QueuedAndDirectWrites, Win32StreamTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Writing" : "Quiet"; });

double ProcessCpuSeconds() {
    FILETIME created, exited, kernel, user;
    ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto seconds = [](const FILETIME& t) {
        return ((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

// A line that hangs up (an adapter pulled) is reported once, and nothing spins after it.
TEST_F(Win32CommTest, AHangUpIsReportedOnceAndNothingSpins) {
    NEED_PEER("hangup");
    int lost = 0;
    comm->OnError = [&](TVaCustomComm*, int errors) {
        if (errors & CE_IOE)
            ++lost;
    };
    comm->Open();
    ASSERT_TRUE(ui->PumpUntil([&] { return lost > 0; }, 15000ms));
    EXPECT_TRUE(comm->DeviceLost());
    // The workers alone, the test's own pumping left out of the figure: a worker that loops
    // on a failing call shows here, one that reports again shows in the count once pumped.
    const double before = ProcessCpuSeconds();
    std::this_thread::sleep_for(3000ms);
    const double used = ProcessCpuSeconds() - before;
    PumpAll(500ms);
    EXPECT_EQ(lost, 1);
    EXPECT_LT(used, 0.03) << "seconds of CPU in 3 s after the hang-up";
    EXPECT_THROW(comm->WriteText("x"), EVaCommError);
}

} // namespace
} // namespace kuvar::serial::test
