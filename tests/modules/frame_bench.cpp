// SPDX-License-Identifier: GPL-3.0-or-later
// Times stream frames from the framer to the displays and charts of both pages (not a test):
// kuvar_modules_bench [frames]
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "page_host.h"

using namespace kuvar;

namespace {

// Feeds the same frame `count` times straight into the host's framer, so each pass runs framing,
// dispatch and whichever page view the current RxMode selects. Returns the mean wall-clock time of
// one frame in microseconds.
double MicrosPerFrame(modules::testing::PageHost& h, const char* frame, int count) {
    // Two checksum characters and a CR are appended, as PageHost::Receive does, so the framer
    // treats each pass as one complete reply.
    const std::string bytes = std::string(frame) + "00\r";
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
        h.framer.Feed(bytes);
    const std::chrono::duration<double, std::micro> spent =
        std::chrono::steady_clock::now() - start;
    return spent.count() / count;
}

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform lets both pages and their charts be built without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The number of frames in each measurement is the first argument, or 200000 when none is
    // given.
    const int count = argc > 1 ? std::atoi(argv[1]) : 200000;
    modules::testing::PageHost h;
    h.ac.Chart1->SetViewQuantity(1000);
    h.gy.Chart2->SetViewQuantity(1000);
    // RxMode decides which page's view decodes a frame, so each group of timings must run under
    // the matching stream mode.
    h.state.RxMode = protocol::RxModes::AcStream;
    std::printf("AC frame: %.2f us\n", MicrosPerFrame(h, "[1 02 +00012 -00034 +01000]", count));
    // Both GY frames run under GyStream. The digit pair after the ID, 01 or 11, chooses between
    // the angle path (values in tenths, indicator moved) and the rate path.
    h.state.RxMode = protocol::RxModes::GyStream;
    std::printf("GY angle frame: %.2f us\n",
                MicrosPerFrame(h, "[1 01 +00123 -00045 +01800]", count));
    std::printf("GY rate frame: %.2f us\n",
                MicrosPerFrame(h, "[1 11 +00123 -00045 +01800]", count));
    return 0;
}
