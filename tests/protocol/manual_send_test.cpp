// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/manual_send.h"

#include <gtest/gtest.h>

#include "fake_window.h"

namespace kuvar::protocol {
namespace {

using testing::FakeWindow;
using testing::Reply;
using Strings = std::vector<std::string>;

// Each case pairs a manual line, as typed, with the exact frame expected on the wire, checksum and
// CR appended; even the empty line sends its two checksum characters and CR.
TEST(ManualSend, SendsTheLineAsTypedAndSwitchesToLogOnly) {
    const struct {
        int line;
        std::string text, frame;
    } cases[] = {
        {1, "<1 VER>", "<1 VER>52\r"},
        {2, "", "00\r"},
        {3, "abc", "abc60\r"},
    };
    for (const auto& c : cases) {
        FakeWindow w;
        w.lines[c.line] = c.text;
        // Stream mode, a stored last frame and a half-received buffer set up the state a send must
        // reset: afterwards the window is in log-only mode, both strings are empty and the stream
        // is not paused.
        w.state.RxMode = RxModes::AcStream;
        w.state.LastFrame = "[1 02 +1 -2 +3]";
        w.state.RxBuffer = "[1 02 +1";
        ManualSend(w.state, w, c.line);
        EXPECT_EQ(w.frames, Strings{c.frame});
        // The first host event is the 200 ms wait, so it comes before the write.
        EXPECT_EQ(w.events.front(), "delay 200");
        EXPECT_EQ(w.state.RxMode, RxModes::LogOnly);
        EXPECT_EQ(w.state.LastFrame, "");
        EXPECT_EQ(w.state.RxBuffer, "");
        EXPECT_FALSE(w.state.StreamPaused);
    }
}

// Once the send has switched to log-only, a later measurement frame reaches the log but never the
// AC view.
TEST(ManualSend, StreamFramesAfterASendAreOnlyLogged) {
    FakeWindow w;
    w.lines[1] = "<1 VER>";
    w.state.RxMode = RxModes::AcStream;
    ManualSend(w.state, w, 1);
    w.framer.Feed(Reply("[1 02 +1 -2 +3]"));
    EXPECT_EQ(w.log, Strings{"[1 02 +1 -2 +3]"});
    EXPECT_TRUE(w.acFrames.empty());
}

// With the port closed, the state is still cleared and the mode still switched; only the message
// appears and no frame is written.
TEST(ManualSend, ClosedPortShowsTheMessageAfterClearing) {
    FakeWindow w;
    w.portOpen = false;
    w.lines[1] = "<1 VER>";
    w.state.LastFrame = "x";
    w.state.RxMode = RxModes::GyStream;
    ManualSend(w.state, w, 1);
    EXPECT_TRUE(w.frames.empty());
    EXPECT_EQ(w.messages, Strings{"Open Com port."});
    EXPECT_EQ(w.state.LastFrame, "");
    EXPECT_EQ(w.state.RxMode, RxModes::LogOnly);
}

} // namespace
} // namespace kuvar::protocol
