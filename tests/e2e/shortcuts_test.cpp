// SPDX-License-Identifier: GPL-3.0-or-later
// The operator's keys on the real window against a simulated module, pressed while typing in a
// manual line: each does what its button does, and nothing is typed.
#include "tests/e2e/sim_process.h"
#include "tests/e2e/window_driver.h"

#include "charts/line_series.h"

#include <QShortcut>
#include <QTest>

#include <gtest/gtest.h>

using namespace kuvar;

namespace {

// Each test gets a fresh window and a temporary folder for the simulators' paths. SetUp leaves the
// focus in the first manual line, which holds a known command, so a shortcut that leaked into the
// editor would change that text.
class Shortcuts : public ::testing::Test {
protected:
    QTemporaryDir simDir;
    TWindowFixture fixture;
    TfKUVAR& w = *fixture.window;

    // Keys are sent to the editor inside this window, so the window must be active first. A failed
    // wait stops the test rather than sending keys to an inactive window.
    void SetUp() override {
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        w.LeftColumn.edSend1->setFocus();
        w.LeftColumn.edSend1->setText(QStringLiteral("<1 VER>"));
    }
    // The key, pressed where the operator types.
    void Press(QKeySequence key) {
        // Only the first combination of the sequence is sent, which is enough because every key
        // used here is a single combination. For example, Ctrl+2 is sent as Key_2 with the Control
        // modifier.
        const QKeyCombination combination = key[0];
        QTest::keyClick(w.LeftColumn.edSend1, combination.key(), combination.keyboardModifiers());
    }
    // The text set in SetUp must be unchanged after every shortcut: any character typed by the key
    // would show up here.
    void ExpectNothingTyped() {
        EXPECT_EQ(w.LeftColumn.edSend1->text(), QStringLiteral("<1 VER>"));
    }
    // The page the tab widget shows, which the tests compare with each page's sheet.
    QWidget* Shown() const { return w.PageControl1->currentWidget(); }
};

} // namespace

// The simulator's link is typed into Port No before F2. The first press opens that port and the
// second closes it again.
TEST_F(Shortcuts, F2OpensAndClosesThePort) {
    TSimProcess sim(QStringLiteral("ac"), simDir.filePath(QStringLiteral("ac")));
    ASSERT_TRUE(sim.Started());
    w.TopPanel.ePortNo->setEditText(sim.Link());
    Press(Qt::Key_F2);
    EXPECT_TRUE(w.Link->PortOpen());
    Press(Qt::Key_F2);
    EXPECT_FALSE(w.Link->PortOpen());
    ExpectNothingTyped();
}

// Ctrl+2 comes first, so the check on Ctrl+1 sees a change of page whichever page was shown at
// start.
TEST_F(Shortcuts, CtrlDigitsShowThePages) {
    Press(QKeySequence(Qt::CTRL | Qt::Key_2));
    EXPECT_EQ(Shown(), w.GyPage.Sheet());
    Press(QKeySequence(Qt::CTRL | Qt::Key_1));
    EXPECT_EQ(Shown(), w.AcPage.Sheet());
    ExpectNothingTyped();
}

// Start and Stop are those of the page shown.
TEST_F(Shortcuts, F5AndF6StartAndStopThePageShown) {
    // Each case holds the simulator kind, the key that shows its page, and how to count the points
    // in the first series of that page's chart.
    struct Case {
        const char* kind;
        QKeySequence page;
        std::function<int()> points;
    } cases[] = {
        {"ac", QKeySequence(Qt::CTRL | Qt::Key_1),
         [&] { return w.AcPage.Chart().Chart().Series(0).Count(); }},
        {"gy", QKeySequence(Qt::CTRL | Qt::Key_2),
         [&] { return w.GyPage.Chart().Chart().Series(0).Count(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // A short interval keeps the stream fast enough to reach ten points within the five-second
        // wait.
        TSimProcess sim(QString::fromLatin1(c.kind), simDir.filePath(QString::fromLatin1(c.kind)),
                        {QStringLiteral("--interval"), QStringLiteral("20")});
        ASSERT_TRUE(sim.Started());
        ASSERT_TRUE(fixture.OpenPort(sim.Link()));
        // The window is activated and the editor focused again after the port is opened, before
        // any key is sent.
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        w.LeftColumn.edSend1->setFocus();
        Press(c.page);
        Press(Qt::Key_F5);
        // Ten points show that F5 started the stream on the page just shown; the count is printed
        // on failure.
        ASSERT_TRUE(WaitFor([&] { return c.points() >= 10; }, 5000)) << c.points();
        Press(Qt::Key_F6);
        // Stopped: the stream ends (a frame or two may still be on the way).
        const int stopped = c.points();
        // The 300 ms wait lets frames still in flight arrive, and at most two extra points are
        // allowed. A larger growth means the stream still runs.
        WaitFor([] { return false; }, 300);
        EXPECT_LE(c.points(), stopped + 2);
        ExpectNothingTyped();
        // The port is closed before the next case, so the next simulator's link opens on a closed
        // port.
        fixture.ClickButton(w.TopPanel.btConnect);
        ASSERT_FALSE(w.Link->PortOpen());
    }
}

// chooseFile returns a fixed path in the temporary folder, so F9 starts the recording without a
// file dialog.
TEST_F(Shortcuts, F9StartsAndStopsTheRecording) {
    TSimProcess sim(QStringLiteral("ac"), simDir.filePath(QStringLiteral("ac")));
    ASSERT_TRUE(sim.Started());
    ASSERT_TRUE(fixture.OpenPort(sim.Link()));
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.LeftColumn.edSend1->setFocus();
    const QString path = simDir.filePath(QStringLiteral("rec.csv"));
    w.Recorder->chooseFile = [&](QWidget*, const QString&) { return path; };
    Press(Qt::Key_F9);
    EXPECT_TRUE(w.Recorder->Recording());
    Press(Qt::Key_F9);
    EXPECT_FALSE(w.Recorder->Recording());
    ExpectNothingTyped();
}

// Each button names its key after its own tip.
TEST_F(Shortcuts, TooltipsNameTheKeys) {
    // The whole tip is compared for each of these buttons. The record button's tip is checked only
    // for its ending, below.
    const struct {
        QWidget* button;
        const char* tip;
    } cases[] = {
        {w.TopPanel.btConnect, "ComPort Open or Close (F2)"},
        {w.TopPanel.btAC, "Download of data list (Ctrl+1)"},
        {w.TopPanel.btGY, "All Data Download (Ctrl+2)"},
        {w.AcPage.StartButton(), "Start (F5)"},
        {w.GyPage.StartButton(), "Start (F5)"},
        {w.AcPage.StopButton(), "Stop (F6)"},
        {w.GyPage.StopButton(), "Stop (F6)"},
    };
    // The object name is printed so a failure tells which button's tip differs.
    for (const auto& c : cases)
        EXPECT_EQ(c.button->toolTip().toStdString(), c.tip) << c.button->objectName().toStdString();
    EXPECT_TRUE(w.TopPanel.btRecord->toolTip().endsWith(QStringLiteral(" (F9)")))
        << w.TopPanel.btRecord->toolTip().toStdString();
}
