// SPDX-License-Identifier: GPL-3.0-or-later
#include "modules/gy_commands.h"

#include <gtest/gtest.h>

#include "module_replies.h"
#include "protocol/messages.h"

using namespace kuvar;

namespace kuvar::modules {
namespace {

using namespace testing;

// Each test gets one host with the GY page connected to the host's link state, with the host
// itself acting as transaction host. `g` collects error texts, which tests read through its
// `errors` list.
class GyCommandsTest : public ::testing::Test {
protected:
    GyCommandsTest() {
        // Echo is the module's behaviour for every frame unless a test replaces `h.module`.
        h.module = Echo;
        h.Gy.Connect(h.state, h);
    }
    // Read in the indicator's own order: pitch, roll, course.
    std::array<float, 3> Indicator() const {
        return {h.gy.abGYCircle->Pitch(), h.gy.abGYCircle->Roll(), h.gy.abGYCircle->Course()};
    }
    PageHost h;
    RecordingGuard g;
};

TEST_F(GyCommandsTest, IdFindSetsIdModeRadioButtonsAndUnitLabels) {
    // The module answers the identity query with ID 2 and the version query with a version line.
    // Every other frame falls back to Echo.
    h.module = [](const std::string& frame) -> Strings {
        if (frame == "<0>")
            return {Reply("[2 18 ID]")};
        if (frame == "<2 VER>")
            return {Reply("[2 KUVAR-GY V3]")};
        return Echo(frame);
    };
    Press(h.gy.btGYIDfind);
    // After the identity query, STOP and VER go to the ID just found (2), not to the box's earlier
    // value. No scale query follows on this page.
    EXPECT_EQ(h.frames, (Strings{"<0>", "<2 STOP>", "<2 VER>"})) << "no scale query";
    EXPECT_EQ(Qs(h.gy.edGYID->text()), "2");
    EXPECT_EQ(Qs(h.gy.cbGYMode->currentText()), "1");
    EXPECT_TRUE(h.gy.rbGYDegSpeed->isChecked());
    EXPECT_FALSE(h.gy.rbGYDegrees->isChecked());
    EXPECT_EQ(Qs(h.gy.lbGYRoll->text()), "Roll(mDegrees/Sec)");
    EXPECT_EQ(Qs(h.gy.lbGYYaw->text()), "Yaw(mDegrees/Sec)");
    EXPECT_EQ(Qs(h.gy.edGYVersion->text()), "[2 KUVAR-GY V3]");
    EXPECT_TRUE(h.messages.empty());
    // The search ends after sending VER, so RxMode is left at GyVersion while waiting for that
    // reply.
    EXPECT_EQ(h.state.RxMode, protocol::RxModes::GyVersion);
}

// The identity reply of each mode: 0 and 1 name their unit in the radio buttons and the three
// value labels; any other mode fills only the ID and mode boxes and leaves the rest as it was.
TEST_F(GyCommandsTest, IdentityReplyShowsTheUnitOfModeZeroOrOneOnly) {
    // Each row holds the reply, the text the mode box should show, the unit suffix expected on all
    // three labels, and whether Degrees (rather than the rate button) should be checked.
    const struct {
        const char* reply;
        const char* mode;
        std::string unit; // in the three value labels
        bool degrees;
    } cases[] = {
        {"[4 0]", "0", "(Degrees)", true},
        {"[4 1]", "1", "(mDegrees/Sec)", false},
        {"[4 5 x]", "5", "(mDegrees/Sec)", false}, // as mode 1 left it
    };
    // GyIdQuery makes the dispatcher handle each reply as an identity reply, as it would during an
    // ID search.
    h.state.RxMode = protocol::RxModes::GyIdQuery;
    for (const auto& c : cases) {
        // The rows run in order on one host, so the third row's labels still carry the unit that
        // the second row left.
        h.Receive(c.reply);
        EXPECT_EQ(Qs(h.gy.edGYID->text()), "4") << c.reply;
        EXPECT_EQ(Qs(h.gy.cbGYMode->currentText()), c.mode) << c.reply;
        EXPECT_EQ(h.gy.rbGYDegrees->isChecked(), c.degrees) << c.reply;
        EXPECT_EQ(h.gy.rbGYDegSpeed->isChecked(), !c.degrees) << c.reply;
        EXPECT_EQ(Qs(h.gy.lbGYRoll->text()), "Roll" + c.unit) << c.reply;
        EXPECT_EQ(Qs(h.gy.lbGYPitch->text()), "Pitch" + c.unit) << c.reply;
        EXPECT_EQ(Qs(h.gy.lbGYYaw->text()), "Yaw" + c.unit) << c.reply;
    }
}

TEST_F(GyCommandsTest, IdFindWithoutModuleQueriesTheVersionAndNamesTheLineToCheck) {
    h.module = Silent;
    Press(h.gy.btGYIDfind);
    // With no answer, the identity query goes out six times. Then STOP and VER are sent to ID 1,
    // the ID box's value at that point.
    EXPECT_EQ(h.frames, (Repeat("<0>", 6) + Strings{"<1 STOP>", "<1 VER>"}));
    // The status line counts the six tries before "No answer". The message quotes the host's port
    // and rate texts.
    EXPECT_EQ(h.status0, TryConnect(1, 6) + Strings{"No answer"});
    EXPECT_EQ(h.messages,
              Strings{protocol::NoModuleAnsweredMessage("/dev/ttyUSB0", "115200").Text()});
}

// One row of the command table. `setUp` fills the controls and `button` picks the control to
// press. `question` is the confirmation expected, empty when none is asked. `frames` is every
// frame written, and `delayMs` is the total time the host's Delay was asked for.
struct GyCommandCase {
    const char* name;
    std::function<void(const modules::TGyControls&)> setUp;
    std::function<QWidget*(const modules::TGyControls&)> button;
    std::string question;
    Strings frames;
    int delayMs;
};

TEST_F(GyCommandsTest, EveryCommandStopsTheStreamAsksSendsAndSaves) {
    // Every stop first: the request's 20 ms and one 500 ms wait for the echoed STOP.
    constexpr int stop = 520;
    // The delay added by the SAVE step. For example, Baudrate totals 520 + 1000 + 140 = 1660 ms.
    constexpr int save = 140;
    // ID Change sends SAVE to the new ID 4, because the module answers there after the change.
    // Reset, Yaw Reset and Version send no SAVE.
    const GyCommandCase cases[] = {
        {"ID Change",
         [](const modules::TGyControls& p) { p.edGYNewID->setText("4"); },
         [](const modules::TGyControls& p) { return p.btGYNewID; },
         protocol::IdChangeQuestion("1", "4").Text(),
         {"<1 STOP>", "<1 ID 4>", "<4 SAVE>"},
         stop + save},
        {"Baudrate",
         [](const modules::TGyControls& p) { p.cbGYBaudrate->setEditText("38400"); },
         [](const modules::TGyControls& p) { return p.btGYBaudrate; },
         protocol::BaudrateQuestion("38400").Text(),
         {"<1 STOP>", "<1 SPEED 3>", "<1 SAVE>"},
         stop + 1000 + save},
        {"SCALE waits a second",
         [](const modules::TGyControls& p) { p.cbGYScale->setEditText("8"); },
         [](const modules::TGyControls& p) { return p.Button7; },
         protocol::ScaleQuestion("8").Text(),
         {"<1 STOP>", "<1 SCALE 8>", "<1 SAVE>"},
         stop + 1000 + save},
        {"Interval",
         [](const modules::TGyControls& p) { p.edGYINT->setText("250"); },
         [](const modules::TGyControls& p) { return p.btGYINT; },
         protocol::IntervalQuestion("250").Text(),
         {"<1 STOP>", "<1 INTERVAL 250>", "<1 SAVE>"},
         stop + save},
        {"Mode",
         [](const modules::TGyControls& p) { p.cbGYMode->setEditText("1"); },
         [](const modules::TGyControls& p) { return p.btGYMode; },
         protocol::ModeQuestion("1").Text(),
         {"<1 STOP>", "<1 MODE 1>", "<1 SAVE>"},
         stop + 500 + save},
        {"Reset",
         [](const modules::TGyControls&) {},
         [](const modules::TGyControls& p) { return p.btGYRESET; },
         protocol::kRestoreQuestion,
         {"<1 STOP>", "<1 RESTORE>"},
         stop},
        {"Yaw Reset",
         [](const modules::TGyControls&) {},
         [](const modules::TGyControls& p) { return p.btGYAngleReset; },
         protocol::kYawResetQuestion,
         {"<1 STOP>", "<1 INIT>"},
         stop + 500},
        {"Version?",
         [](const modules::TGyControls&) {},
         [](const modules::TGyControls& p) { return p.btGYVersion; },
         "",
         {"<1 STOP>", "<1 VER>"},
         stop},
    };
    // Each row builds a fresh host and guard so that frames, questions and accumulated delay start
    // empty. The fixture's `h` is not used here.
    for (const auto& c : cases) {
        PageHost host;
        host.module = Echo;
        RecordingGuard guard;
        host.Gy.Connect(host.state, host);
        c.setUp(host.gy);
        Press(c.button(host.gy));
        EXPECT_TRUE(guard.errors.empty()) << c.name;
        EXPECT_EQ(host.frames, c.frames) << c.name;
        // An empty `question` means the command must ask nothing at all.
        EXPECT_EQ(host.questions, c.question.empty() ? Strings{} : Strings{c.question}) << c.name;
        EXPECT_EQ(host.delayMs, c.delayMs) << c.name;
        // Every command leaves the stream paused once it is done.
        EXPECT_TRUE(host.state.StreamPaused) << c.name;
    }
}

TEST_F(GyCommandsTest, IntervalIsSentOnceWhateverTheModuleAnswers) {
    h.module = Silent;
    Press(h.gy.btGYINT);
    // Unlike MODE, INTERVAL is written once and is followed by SAVE even when the module stays
    // silent. No "No answer" status appears.
    EXPECT_EQ(h.frames, (Strings{"<1 STOP>", "<1 INTERVAL 100>", "<1 SAVE>"}));
    EXPECT_TRUE(h.status0.empty());
}

TEST_F(GyCommandsTest, NoLeavesTheControlsAsTheOperatorLeftThem) {
    // Answering No to every question.
    h.answer = [](const std::string&) { return false; };
    h.gy.cbGYScale->setEditText(QStringLiteral("08"));
    h.gy.edGYNewID->setText(QStringLiteral("x"));
    for (QWidget* button : std::initializer_list<QWidget*>{
             h.gy.Button7, h.gy.btGYNewID, h.gy.btGYINT, h.gy.btGYMode, h.gy.btGYBaudrate}) {
        h.frames.clear();
        Press(button);
        // Only STOP was written, so the stream is stopped before the question is asked, and a No
        // sends nothing further.
        EXPECT_EQ(h.frames, Strings{"<1 STOP>"}) << Qs(button->objectName());
    }
    // Refused commands leave even unusual texts such as "08" and "x" untouched. The interval box
    // keeps its starting text "100".
    EXPECT_EQ(Qs(h.gy.cbGYScale->currentText()), "08");
    EXPECT_EQ(Qs(h.gy.edGYNewID->text()), "x");
    EXPECT_EQ(Qs(h.gy.edGYINT->text()), "100");
    EXPECT_TRUE(h.state.StreamPaused);
}

TEST_F(GyCommandsTest, ModeSetsTheRadioButtonsFromTheBoxEvenAfterNoAnswer) {
    const struct {
        const char* mode;
        bool degrees, rates;
    } cases[] = {{"1", false, true}, {"0", true, false}, {"2", true, false}};
    h.module = Silent;
    // Degrees starts checked so that mode 1 visibly moves the selection.
    h.gy.rbGYDegrees->setChecked(true);
    for (const auto& c : cases) {
        h.frames.clear();
        h.gy.cbGYMode->setEditText(QString::fromLatin1(c.mode));
        Press(h.gy.btGYMode);
        // A silent module gets MODE six times, and SAVE is still sent afterwards.
        EXPECT_EQ(h.frames, Strings{"<1 STOP>"} +
                                Repeat(std::string("<1 MODE ") + c.mode + ">", 6) +
                                Strings{"<1 SAVE>"})
            << c.mode;
        EXPECT_EQ(h.gy.rbGYDegrees->isChecked(), c.degrees) << c.mode;
        EXPECT_EQ(h.gy.rbGYDegSpeed->isChecked(), c.rates) << c.mode;
    }
    // The MODE command never rewrites the unit labels; they keep their bare starting text.
    EXPECT_EQ(Qs(h.gy.lbGYRoll->text()), "Roll") << "the labels follow the ID reply only";
}

TEST_F(GyCommandsTest, ModeEndsOnTheFirstFrameWithABracket) {
    h.module = [](const std::string& frame) -> Strings {
        // "MODE 0 OK" carries no bracket, so it does not end the wait and all six tries still go
        // out.
        return frame.find("MODE") != std::string::npos ? Strings{Reply("MODE 0 OK")} : Echo(frame);
    };
    Press(h.gy.btGYMode);
    EXPECT_EQ(h.frames, Strings{"<1 STOP>"} + Repeat("<1 MODE 0>", 6) + Strings{"<1 SAVE>"});
}

TEST_F(GyCommandsTest, YawResetLevelsTheIndicatorEvenWithoutAnswer) {
    h.module = Silent;
    h.gy.abGYCircle->SetPitch(10);
    h.gy.abGYCircle->SetRoll(20);
    h.gy.abGYCircle->SetCourse(30);
    h.gy.ssGYYaw->SetValue(30);
    Press(h.gy.btGYAngleReset);
    // INIT is retried six times like MODE, but no SAVE follows it.
    EXPECT_EQ(h.frames, Strings{"<1 STOP>"} + Repeat("<1 INIT>", 6)) << "no SAVE follows";
    EXPECT_EQ(h.status0.back(), "No answer");
    // The indicator is levelled to zero whether or not the module answered. The yaw display is not
    // touched.
    EXPECT_EQ(Indicator(), (std::array<float, 3>{0, 0, 0}));
    EXPECT_EQ(h.gy.ssGYYaw->Value(), 30) << "the displays keep their values";
}

TEST_F(GyCommandsTest, YawResetAnsweredNoLeavesTheIndicator) {
    h.answer = [](const std::string&) { return false; };
    h.gy.abGYCircle->SetCourse(30);
    Press(h.gy.btGYAngleReset);
    // When the question is answered No, nothing is sent and the indicator's course stays at 30.
    EXPECT_EQ(h.gy.abGYCircle->Course(), 30);
}

TEST_F(GyCommandsTest, BaudrateWithoutACommandIsRefused) {
    // Both texts are refused before anything is written or asked. Each produces exactly one error
    // that quotes the text.
    for (const char* rate : {"9600", "38400x"}) {
        h.frames.clear();
        g.errors.clear();
        h.gy.cbGYBaudrate->setEditText(QString::fromLatin1(rate));
        Press(h.gy.btGYBaudrate);
        ASSERT_EQ(g.errors.size(), 1u) << rate;
        EXPECT_NE(g.errors[0].find(rate), std::string::npos) << g.errors[0];
        EXPECT_TRUE(h.frames.empty()) << rate;
        EXPECT_TRUE(h.questions.empty()) << rate;
    }
}

TEST_F(GyCommandsTest, SaveSettingKeepsTheGyroStreamShown) {
    // Each SAVE write queues two chunks, a stream frame and then the SAVE reply. Because each
    // Delay delivers one chunk, the first try sees only the stream frame and a second SAVE goes
    // out. The reply queued by the first write then ends the second try.
    h.module = [](const std::string& frame) -> Strings {
        if (frame == "<1 SAVE>")
            return {Reply("[1 01 +00100 +00200 +00300]"), Reply("[1 SAVE]")};
        return {};
    };
    Press(h.gy.AbColBitBtn4);
    EXPECT_EQ(h.state.RxMode, protocol::RxModes::GyStream);
    // The stream frame's +00100 is in tenths of a degree, so roll shows 10.
    EXPECT_DOUBLE_EQ(h.gy.ssGYRoll->Value(), 10) << "a frame during the wait is shown";
    EXPECT_EQ(h.frames, (Strings{"<1 SAVE>", "<1 SAVE>"})) << "the SAVE reply came in try 2";
    // Once back in GyStream, later frames keep updating the display: +00400 shows as 40.
    h.Receive("[1 01 +00400 +00200 +00300]");
    EXPECT_DOUBLE_EQ(h.gy.ssGYRoll->Value(), 40);
}

TEST_F(GyCommandsTest, StopOnEitherPageFreezesBothViewsAndStartReleasesThem) {
    h.state.RxMode = protocol::RxModes::GyStream;
    PageHost& w = h;
    // The AC page shares the same LinkState and host, so its Stop pauses the stream that the GY
    // view reads.
    w.Ac.Connect(w.state, w);
    Press(w.ac.btACStop);
    w.timerArmed = false; // the stop sequence is not what this test looks at
    w.Receive("[1 01 +00100 +00200 +00300]");
    // The frame arriving while paused is dropped, so roll keeps its starting value of 0.
    EXPECT_EQ(w.gy.ssGYRoll->Value(), 0);
    Press(h.gy.btGYSTART);
    EXPECT_FALSE(w.state.StreamPaused);
    EXPECT_EQ(w.state.PendingAction, "GY_START");
    EXPECT_EQ(w.delayMs, 10) << "the gyro's Start waits 10 ms before arming the timer";
    // The timer armed by Start is disarmed again so that only the frame's display is checked.
    w.timerArmed = false;
    w.Receive("[1 01 +00100 +00200 +00300]");
    EXPECT_DOUBLE_EQ(w.gy.ssGYRoll->Value(), 10);
}

} // namespace
} // namespace kuvar::modules
