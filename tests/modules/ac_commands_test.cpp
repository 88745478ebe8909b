// SPDX-License-Identifier: GPL-3.0-or-later
#include "modules/ac_commands.h"

#include <QTest>
#include <gtest/gtest.h>

#include "module_replies.h"
#include "protocol/messages.h"

using namespace kuvar;

namespace kuvar::modules {
namespace {

using namespace testing;

// PageHost stands for the window around the KUVAR-AC page. Its module answers each frame sent. It
// records the frames, questions, messages, status texts and requested delays that the tests read.
class AcCommandsTest : public ::testing::Test {
protected:
    AcCommandsTest() {
        // Echo is the default module. Tests replace h.module after Connect, and the frames they
        // expect show the replacement is asked at each send.
        h.module = Echo;
        h.Ac.Connect(h.state, h);
    }
    PageHost h;
    // g collects the errors reported during a test; the table-driven tests use their own guard for
    // each host.
    RecordingGuard g;
};

// "[3 02 ID]" sets ID 3 and mode 0. Every later frame then goes to module 3: SCALE, then STOP,
// then VER. The VER reply is shown as the version and leaves RxMode at AcVersion.
TEST_F(AcCommandsTest, IdFindTakesIdModeAndScaleThenChecksTheProduct) {
    h.module = [](const std::string& frame) -> Strings {
        if (frame == "<0 ID>")
            return {Reply("[3 02 ID]")};
        if (frame == "<3 SCALE>")
            return {Reply("[3 SCALE 4]")};
        if (frame == "<3 VER>")
            return {Reply("[3 KUVAR-AC V1.2]")};
        return Echo(frame);
    };
    h.ac.btACIDFind->click();
    // The ID Find question is asked exactly once, before any frame is sent.
    EXPECT_EQ(h.questions, Strings{protocol::kIdFindQuestion});
    EXPECT_EQ(h.frames, (Strings{"<0 ID>", "<3 SCALE>", "<3 STOP>", "<3 VER>"}));
    EXPECT_EQ(Qs(h.ac.eID->text()), "3");
    EXPECT_EQ(Qs(h.ac.cbACMode->currentText()), "0");
    // The scale comes from the SCALE reply's 4, which is sent only after the ID reply has been
    // read.
    EXPECT_EQ(Qs(h.ac.cbACScale->currentText()), "4") << "the scale reply comes after the ID's";
    EXPECT_EQ(Qs(h.ac.edACVersion->text()), "[3 KUVAR-AC V1.2]");
    EXPECT_TRUE(h.messages.empty());
    EXPECT_EQ(h.state.RxMode, protocol::RxModes::AcVersion);
}

// With a silent module, each query is tried six times and each series ends with "No answer".
// SCALE, STOP and VER fall back to the typed ID 7.
TEST_F(AcCommandsTest, IdFindWithoutModuleTriesBothQueriesAndNamesTheLineToCheck) {
    h.module = Silent;
    h.ac.eID->setText(QStringLiteral("7"));
    h.ac.edACVersion->setText(QStringLiteral("old KUVAR-AC"));
    h.ac.btACIDFind->click();
    EXPECT_EQ(h.frames,
              (Repeat("<0 ID>", 6) + Repeat("<7 SCALE>", 6) + Strings{"<7 STOP>", "<7 VER>"}));
    EXPECT_EQ(h.status0,
              TryConnect(1, 6) + Strings{"No answer"} + TryConnect(1, 6) + Strings{"No answer"});
    // Nothing came back: no product to judge, so the box names what was tried instead.
    EXPECT_EQ(h.messages,
              Strings{protocol::NoModuleAnsweredMessage("/dev/ttyUSB0", "115200").Text()});
    EXPECT_EQ(Qs(h.ac.edACVersion->text()), "") << "the old version text was emptied";
}

// A module that names its ID but gives no version text did answer: the product check holds.
TEST_F(AcCommandsTest, IdFindAnsweredWithoutVersionRefusesTheProduct) {
    // Only VER goes unanswered, so there is an ID and a scale but no version text for the product
    // check.
    h.module = [](const std::string& frame) -> Strings {
        if (frame == "<0 ID>")
            return {Reply("[3 02 ID]")};
        if (frame == "<3 SCALE>")
            return {Reply("[3 SCALE 4]")};
        return {};
    };
    h.ac.btACIDFind->click();
    EXPECT_EQ(h.messages, Strings{protocol::kNotKuvarAc});
}

// The VER reply names KUVAR-GY, and the check refuses it with the same message as a missing
// version.
TEST_F(AcCommandsTest, IdFindOfAGyroModuleNamesTheWrongProduct) {
    h.module = [](const std::string& frame) -> Strings {
        return frame == "<1 VER>" ? Strings{Reply("[1 KUVAR-GY V1]")} : Echo(frame);
    };
    h.ac.btACIDFind->click();
    EXPECT_EQ(h.messages, Strings{protocol::kNotKuvarAc});
}

// Answering No to the question sends nothing, not even STOP.
TEST_F(AcCommandsTest, IdFindAnsweredNoSendsNothing) {
    h.answer = [](const std::string&) { return false; };
    h.ac.btACIDFind->click();
    EXPECT_TRUE(h.frames.empty());
}

// One row per command button: the text typed first, the button, the expected question, the frames
// in order, and the RxMode afterwards.
struct AcCommandCase {
    const char* name;
    std::function<void(const modules::TAcControls&)> setUp;
    std::function<QWidget*(const modules::TAcControls&)> button;
    std::string question;
    Strings frames;
    std::int32_t rxMode;
};

// ID Change saves under the new ID 5. Restore sends no SAVE. Version? asks no question and leaves
// RxMode at AcVersion, while the others leave it at 0.
TEST_F(AcCommandsTest, EveryCommandStopsTheStreamAsksSendsAndSaves) {
    const AcCommandCase cases[] = {
        {"ID Change",
         [](const modules::TAcControls& p) { p.edACNewID->setText("5"); },
         [](const modules::TAcControls& p) { return p.btIDchange; },
         protocol::IdChangeQuestion("1", "5").Text(),
         {"<1 STOP>", "<1 ID 5>", "<5 SAVE>"},
         0},
        {"Baudrate",
         [](const modules::TAcControls& p) { p.cbACBaudrate->setEditText("57600"); },
         [](const modules::TAcControls& p) { return p.btACBaudrate; },
         protocol::BaudrateQuestion("57600").Text(),
         {"<1 STOP>", "<1 SPEED 2>", "<1 SAVE>"},
         0},
        {"SCALE",
         [](const modules::TAcControls& p) { p.cbACScale->setEditText("8"); },
         [](const modules::TAcControls& p) { return p.btACScale; },
         protocol::ScaleQuestion("8").Text(),
         {"<1 STOP>", "<1 SCALE 8>", "<1 SAVE>"},
         0},
        {"Interval",
         [](const modules::TAcControls& p) { p.edACINT->setText("50"); },
         [](const modules::TAcControls& p) { return p.btACINT; },
         protocol::IntervalQuestion("50").Text(),
         {"<1 STOP>", "<1 INTERVAL 50>", "<1 SAVE>"},
         0},
        {"Mode as typed",
         [](const modules::TAcControls& p) { p.cbACMode->setEditText("7"); },
         [](const modules::TAcControls& p) { return p.btACMode; },
         protocol::ModeQuestion("7").Text(),
         {"<1 STOP>", "<1 MODE 7>", "<1 SAVE>"},
         0},
        {"Restore",
         [](const modules::TAcControls&) {},
         [](const modules::TAcControls& p) { return p.btACRESTORE; },
         protocol::kRestoreQuestion,
         {"<1 STOP>", "<1 RESTORE>"},
         0},
        {"Version?",
         [](const modules::TAcControls&) {},
         [](const modules::TAcControls& p) { return p.btACVersion; },
         "",
         {"<1 STOP>", "<1 VER>"},
         protocol::RxModes::AcVersion},
    };
    for (const auto& c : cases) {
        // Every case gets its own host and guard, so frames, messages and state never carry over
        // from the previous command.
        PageHost host;
        host.module = Echo;
        RecordingGuard guard;
        host.Ac.Connect(host.state, host);
        c.setUp(host.ac);
        Press(c.button(host.ac));
        EXPECT_TRUE(guard.errors.empty()) << c.name;
        EXPECT_EQ(host.frames, c.frames) << c.name;
        EXPECT_EQ(host.questions, c.question.empty() ? Strings{} : Strings{c.question}) << c.name;
        EXPECT_EQ(host.state.RxMode, c.rxMode) << c.name;
        // Every command leaves the stream paused after it is done.
        EXPECT_TRUE(host.state.StreamPaused) << c.name;
        EXPECT_TRUE(host.messages.empty()) << c.name;
    }
}

// Even with a silent module, the ID box shows 9 at once and SAVE goes to module 9.
TEST_F(AcCommandsTest, IdChangeTakesTheNewIdAtOnceWhateverTheModuleSays) {
    h.module = Silent;
    h.ac.edACNewID->setText(QStringLiteral("9"));
    h.ac.btIDchange->click();
    EXPECT_EQ(Qs(h.ac.eID->text()), "9");
    EXPECT_EQ(h.frames, (Strings{"<1 STOP>", "<1 ID 9>", "<9 SAVE>"}));
}

// "[1 OK 50]" is not the reply INTERVAL waits for, so the default interval of 100 is tried six
// times. The status shows one try each for the echoed STOP and SAVE, and six tries plus "No
// answer" for INTERVAL.
TEST_F(AcCommandsTest, IntervalEndsOnlyOnAnIntReplyAndSavesAfterNoAnswer) {
    h.module = [](const std::string& frame) -> Strings {
        return frame.find("INTERVAL") != std::string::npos ? Strings{Reply("[1 OK 50]")}
                                                           : Echo(frame);
    };
    h.ac.btACINT->click();
    EXPECT_EQ(h.frames, Strings{"<1 STOP>"} + Repeat("<1 INTERVAL 100>", 6) + Strings{"<1 SAVE>"});
    EXPECT_EQ(h.status0,
              TryConnect(1, 1) + TryConnect(1, 6) + Strings{"No answer"} + TryConnect(1, 1));
}

TEST_F(AcCommandsTest, BaudrateWaitsASecondPerTry) {
    h.module = Silent;
    h.ac.btACBaudrate->click();
    // Stop request 20, stop sequence 500, six tries of 1000, SAVE's 140 ms once (silent).
    EXPECT_EQ(h.delayMs, 20 + 500 + 6 * 1000 + 140);
    EXPECT_EQ(h.frames, Strings{"<1 STOP>"} + Repeat("<1 SPEED 1>", 6) + Strings{"<1 SAVE>"});
}

TEST_F(AcCommandsTest, BaudrateWithoutACommandIsRefusedBeforeAnythingHappens) {
    // Each of these texts is refused before the stop sequence: exactly one error, no question, no
    // frame, and the stream left running.
    for (const char* rate : {"9600", "", "115200 ", "abc"}) {
        PageHost host;
        RecordingGuard guard;
        host.Ac.Connect(host.state, host);
        host.ac.cbACBaudrate->setEditText(QString::fromLatin1(rate));
        host.ac.btACBaudrate->click();
        ASSERT_EQ(guard.errors.size(), 1u) << rate;
        // The error quotes the entry in double quotes, so an empty entry shows as "" and a
        // trailing space stays visible.
        EXPECT_NE(guard.errors[0].find(std::string("\"") + rate + "\""), std::string::npos)
            << guard.errors[0];
        EXPECT_TRUE(host.frames.empty()) << rate;
        EXPECT_TRUE(host.questions.empty()) << rate;
        EXPECT_FALSE(host.state.StreamPaused) << rate;
    }
}

// With the port closed, the stop sequence reports it and sends nothing. The question is still
// asked and answered Yes, and the closed port is reported a second time.
TEST_F(AcCommandsTest, ClosedPortIsReportedByTheStopSequenceAndAgainAfterYes) {
    h.portOpen = false;
    h.ac.btACScale->click();
    EXPECT_TRUE(h.frames.empty());
    EXPECT_EQ(h.messages, (Strings{protocol::kOpenComPort, protocol::kOpenComPort}));
}

// A remembered value: how the operator leaves it (drop-down or mouse-down through the connected
// hooks), the text present then, and what No puts back.
struct RememberCase {
    const char* name;
    std::function<void(const modules::TAcControls&, const QString&)> setText;
    std::function<void(const modules::TAcControls&)> remember; // null: never remembered since start
    std::function<QWidget*(const modules::TAcControls&)> button;
    std::function<QString(const modules::TAcControls&)> shown;
    // The text present when the hook fires. Restored is what No puts back: "08" comes back as "8",
    // mode "x" as "0", interval "fast" as "100", and a value never remembered as "0".
    const char* textWhenRemembered;
    const char* restored;
};

// Opening and closing the popup fires the drop-down hook without choosing an item, so the typed
// text stays.
void DropDown(QComboBox* combo) {
    combo->showPopup();
    combo->hidePopup();
}

TEST_F(AcCommandsTest, NoPutsTheRememberedValueBackAndLeavesTheStreamStopped) {
    auto scale = [](const modules::TAcControls& p, const QString& t) {
        p.cbACScale->setEditText(t);
    };
    auto baud = [](const modules::TAcControls& p, const QString& t) {
        p.cbACBaudrate->setEditText(t);
    };
    auto mode = [](const modules::TAcControls& p, const QString& t) { p.cbACMode->setEditText(t); };
    auto newId = [](const modules::TAcControls& p, const QString& t) { p.edACNewID->setText(t); };
    auto interval = [](const modules::TAcControls& p, const QString& t) { p.edACINT->setText(t); };
    auto scaleText = [](const modules::TAcControls& p) { return p.cbACScale->currentText(); };
    auto baudText = [](const modules::TAcControls& p) { return p.cbACBaudrate->currentText(); };
    auto modeText = [](const modules::TAcControls& p) { return p.cbACMode->currentText(); };
    auto newIdText = [](const modules::TAcControls& p) { return p.edACNewID->text(); };
    auto intervalText = [](const modules::TAcControls& p) { return p.edACINT->text(); };
    const RememberCase cases[] = {
        {"scale 08", scale, [](const modules::TAcControls& p) { DropDown(p.cbACScale); },
         [](const modules::TAcControls& p) { return p.btACScale; }, scaleText, "08", "8"},
        {"scale never", scale, nullptr, [](const modules::TAcControls& p) { return p.btACScale; },
         scaleText, "", "0"},
        {"baud", baud, [](const modules::TAcControls& p) { DropDown(p.cbACBaudrate); },
         [](const modules::TAcControls& p) { return p.btACBaudrate; }, baudText, "38400", "38400"},
        {"mode text", mode, [](const modules::TAcControls& p) { DropDown(p.cbACMode); },
         [](const modules::TAcControls& p) { return p.btACMode; }, modeText, "x", "0"},
        {"new id", newId,
         [](const modules::TAcControls& p) { QTest::mouseClick(p.edACNewID, Qt::LeftButton); },
         [](const modules::TAcControls& p) { return p.btIDchange; }, newIdText, "12", "12"},
        {"interval text", interval,
         [](const modules::TAcControls& p) { QTest::mouseClick(p.edACINT, Qt::RightButton); },
         [](const modules::TAcControls& p) { return p.btACINT; }, intervalText, "fast", "100"},
        {"interval never", interval, nullptr,
         [](const modules::TAcControls& p) { return p.btACINT; }, intervalText, "", "0"},
    };
    for (const auto& c : cases) {
        PageHost host;
        host.module = Echo;
        // Every question is answered No, so each command stops at its STOP frame.
        host.answer = [](const std::string&) { return false; };
        RecordingGuard guard;
        host.Ac.Connect(host.state, host);
        if (c.remember) {
            c.setText(host.ac, QString::fromLatin1(c.textWhenRemembered));
            c.remember(host.ac);
        }
        // The operator picks another value, then answers No.
        c.setText(host.ac, QStringLiteral("57600"));
        Press(c.button(host.ac));
        EXPECT_EQ(host.frames, Strings{"<1 STOP>"}) << c.name;
        EXPECT_TRUE(host.state.StreamPaused) << c.name;
        EXPECT_EQ(Qs(c.shown(host.ac)), c.restored) << c.name;
    }
}

TEST_F(AcCommandsTest, SaveSettingWaitsThenEndsOnTheSaveReplyInStreamMode) {
    // SAVE is sent alone with waits of 200 and 500 ms. The echoed reply leaves RxMode at AcStream
    // and SaveAcked set.
    Press(h.ac.AbColBitBtn3);
    EXPECT_EQ(h.frames, Strings{"<1 SAVE>"});
    EXPECT_EQ(h.state.RxMode, protocol::RxModes::AcStream);
    EXPECT_TRUE(h.state.SaveAcked);
    EXPECT_EQ(h.delayMs, 200 + 500);
}

// Start and Stop only flip StreamPaused, name the PendingAction and arm the timer; neither sends a
// frame itself.
TEST_F(AcCommandsTest, StartAndStopOnlyArmTheTimer) {
    h.state.StreamPaused = true;
    Press(h.ac.btACStart);
    EXPECT_FALSE(h.state.StreamPaused);
    EXPECT_EQ(h.state.PendingAction, "AC_START");
    EXPECT_TRUE(h.timerArmed);
    Press(h.ac.btACStop);
    EXPECT_TRUE(h.state.StreamPaused);
    EXPECT_EQ(h.state.PendingAction, "AC_STOP");
    EXPECT_TRUE(h.frames.empty());
}

} // namespace
} // namespace kuvar::modules
