// SPDX-License-Identifier: GPL-3.0-or-later
// The KUVAR-AC page against a simulated accelerometer, as an operator uses it.
#include "tests/e2e/sim_process.h"
#include "tests/e2e/window_driver.h"

#include <QMenu>
#include <QSettings>

#include <gtest/gtest.h>

using namespace kuvar;

namespace {

// Each test gets a fresh window from TWindowFixture and a temporary directory for the simulator's
// link. Members are initialised in declaration order, so `w` and `ac` must stay below `fixture`,
// because they bind to the window it has just built.
class AcPage : public ::testing::Test {
protected:
    QTemporaryDir simDir;
    TWindowFixture fixture;
    TfKUVAR& w = *fixture.window;
    const modules::TAcControls& ac = w.AcPage.TestSeam();

    // EXPECT is used rather than ASSERT because gtest's ASSERT macros only work in functions
    // returning void. The caller keeps the returned pointer so that the simulator stays alive for
    // the rest of the test.
    std::unique_ptr<TSimProcess> StartSim(const QStringList& options = {}) {
        auto sim = std::make_unique<TSimProcess>(QStringLiteral("ac"),
                                                 simDir.filePath(QStringLiteral("ac")), options);
        EXPECT_TRUE(sim->Started());
        EXPECT_TRUE(fixture.OpenPort(sim->Link()));
        return sim;
    }
    // The log lines that arrived after `from`.
    QStringList LogSince(int from) const {
        // Take LogLines() before an action and pass it here to get only what the action added. A
        // `from` past the end gives an empty list.
        return w.LeftColumn.Memo1->toPlainText().split(QLatin1Char('\n')).mid(from);
    }
    int LogLines() const {
        return w.LeftColumn.Memo1->toPlainText().split(QLatin1Char('\n')).size();
    }
    void Click(QWidget* button) { fixture.ClickButton(button); }
};

} // namespace

// The simulator answers as ID 3 with scale 4. ID Find must therefore replace the typed 9 with 3
// and fill scale, mode and version from the module. It shows the single-sensor question before
// searching, and it shows no wrong-product box.
TEST_F(AcPage, IdFindFillsThePageFromTheModule) {
    auto sim = StartSim({QStringLiteral("--id"), QStringLiteral("3"), QStringLiteral("--scale"),
                         QStringLiteral("4")});
    ac.eID->setText(QStringLiteral("9"));
    Click(ac.btACIDFind);
    EXPECT_EQ(ac.eID->text(), QStringLiteral("3"));
    EXPECT_EQ(ac.cbACScale->currentText(), QStringLiteral("4"));
    EXPECT_EQ(ac.cbACMode->currentText(), QStringLiteral("0"));
    EXPECT_TRUE(ac.edACVersion->text().contains(QStringLiteral("KUVAR-AC")))
        << ac.edACVersion->text().toStdString();
    EXPECT_FALSE(fixture.boxes.seen.contains(QStringLiteral("KUVAR-AC 제품이 아닙니다.")));
    EXPECT_TRUE(fixture.boxes.seen.contains(
        QStringLiteral("센서 ID를 찾습니다. 센서가 1개만 연결되어 있습니까?")));
}

// Nothing answers ID Find: no product is judged; "No answer" stays and the box names the port and
// the rate to check.
TEST_F(AcPage, IdFindOnASilentLineNamesTheLineToCheck) {
    auto sim = StartSim({QStringLiteral("--silent")});
    Click(ac.btACIDFind);
    EXPECT_FALSE(fixture.boxes.seen.contains(QStringLiteral("KUVAR-AC 제품이 아닙니다.")));
    EXPECT_TRUE(fixture.boxes.seen.contains(
        QStringLiteral("%1 포트에서 115200 bps로 응답한 모듈이 없습니다. 케이블, 포트, "
                       "통신속도를 확인하세요.")
            .arg(sim->Link())))
        << fixture.boxes.seen.join(QLatin1Char('|')).toStdString();
    // Status field 0 carries the outcome of the search.
    EXPECT_EQ(w.StatusText(0), QStringLiteral("No answer"));
}

// A module did answer, with a version text of the other product: that box still comes.
TEST_F(AcPage, IdFindOfAnAttitudeModuleNamesTheWrongProduct) {
    // A plain local here, because the test body returns void and can ASSERT directly. The "gy"
    // simulator replies with the other product's version text.
    TSimProcess sim(QStringLiteral("gy"), simDir.filePath(QStringLiteral("gy")));
    ASSERT_TRUE(sim.Started());
    ASSERT_TRUE(fixture.OpenPort(sim.Link()));
    Click(ac.btACIDFind);
    EXPECT_TRUE(ac.edACVersion->text().contains(QStringLiteral("KUVAR-GY")))
        << ac.edACVersion->text().toStdString();
    EXPECT_TRUE(fixture.boxes.seen.contains(QStringLiteral("KUVAR-AC 제품이 아닙니다.")));
    // The boxes are joined into one text, so no box of any wording may mention a silent line.
    EXPECT_FALSE(fixture.boxes.seen.join(QLatin1Char('|')).contains(QStringLiteral("응답한 모듈")));
}

// Hold keeps the chart's view still while frames go on arriving: the displays, the log and the
// history move on; Live shows the newest points again.
TEST_F(AcPage, HeldChartStaysStillWhileTheStreamGoesOn) {
    // A 10 ms interval fills 20 points well within the 4 s wait.
    auto sim = StartSim({QStringLiteral("--interval"), QStringLiteral("10")});
    Click(ac.btACStart);
    charts::TChart& chart = ac.Chart1->Chart();
    ASSERT_TRUE(WaitFor([&] { return chart.Series(0).Count() >= 20; }, 4000));
    // Hold is pressed once the chart has data. The axis range, point count, log length and X
    // display are recorded as the baseline.
    Click(ac.Chart1->HoldButton());
    ASSERT_TRUE(ac.Chart1->Navigation().Held());
    const double first = chart.BottomAxis().Minimum();
    const double last = chart.BottomAxis().Maximum();
    const int points = chart.Series(0).Count();
    const int lines = LogLines();
    const double x = ac.ssACX->Value();
    // Thirty more points and a changed X value show that frames and displays advance while the
    // view is held.
    ASSERT_TRUE(WaitFor(
        [&] { return chart.Series(0).Count() >= points + 30 && ac.ssACX->Value() != x; }, 8000));
    EXPECT_GT(LogLines(), lines);
    EXPECT_EQ(chart.BottomAxis().Minimum(), first);
    EXPECT_EQ(chart.BottomAxis().Maximum(), last);

    Click(ac.Chart1->HoldButton());
    EXPECT_FALSE(ac.Chart1->Navigation().Held());
    // Worked example: with 25 points at Hold and at least 55 at release, the maximum must reach 54
    // or more. This is the position of the newest point when positions count from zero.
    EXPECT_GE(chart.BottomAxis().Maximum(), points + 29);
    const double newest = chart.BottomAxis().Maximum();
    // Live must keep moving with new frames, not just jump once to the newest point.
    ASSERT_TRUE(WaitFor([&] { return chart.BottomAxis().Maximum() > newest + 5; }, 4000))
        << "live, the view follows the stream";
    Click(ac.btACStop);
}

TEST_F(AcPage, StartShowsTheStreamAndStopFreezesIt) {
    auto sim = StartSim({QStringLiteral("--interval"), QStringLiteral("20")});
    Click(ac.btACStart);
    ASSERT_TRUE(WaitFor([&] { return ac.Chart1->Chart().Series(0).Count() >= 10; }, 4000));
    // The module stands near 1 g on its Z axis.
    EXPECT_GT(ac.ssACZ->Value(), 800);
    EXPECT_LT(ac.ssACZ->Value(), 1200);
    // Each frame adds one point to each of the three axis series, so their counts stay equal.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ac.Chart1->Chart().Series(i).Count(), ac.Chart1->Chart().Series(0).Count());
    }

    // The clock starts before Stop, so the elapsed time covers the whole stop sequence up to the
    // module's reply.
    QElapsedTimer clock;
    clock.start();
    Click(ac.btACStop);
    ASSERT_TRUE(WaitFor(
        [&] { return w.LeftColumn.Memo1->toPlainText().contains(QStringLiteral("STOP]")); }, 3000));
    EXPECT_LT(clock.elapsed(), 1500) << "the stop sequence ends on the module's STOP reply";
    // The 100 ms pause lets frames already in flight land before the baseline is taken. The 300 ms
    // pause then must add nothing.
    WaitFor([] { return false; }, 100);
    const int points = ac.Chart1->Chart().Series(0).Count();
    const int lines = LogLines();
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(ac.Chart1->Chart().Series(0).Count(), points);
    EXPECT_EQ(LogLines(), lines) << "the module has stopped streaming";
}

// setEditText types a value without picking a list item. The question box takes the fixture's
// default answer, and the log then shows the SCALE command followed by SAVE.
TEST_F(AcPage, ScaleWithYesChangesTheModuleAndSavesIt) {
    auto sim = StartSim();
    ac.cbACScale->setEditText(QStringLiteral("8"));
    Click(ac.btACScale);
    EXPECT_TRUE(
        fixture.boxes.seen.contains(QStringLiteral("센서 Full Scale를 8로 변경하시겠습니까?")));
    EXPECT_TRUE(w.LeftColumn.Memo1->toPlainText().contains(QStringLiteral("[1 SCALE 8]")));
    EXPECT_TRUE(w.LeftColumn.Memo1->toPlainText().contains(QStringLiteral("[1 SAVE]")))
        << "SendSave follows the change";
    // The next frames carry the new scale digit.
    const int from = LogLines();
    Click(ac.btACStart);
    ASSERT_TRUE(WaitFor(
        [&] { return LogSince(from).join(QLatin1Char('\n')).contains(QStringLiteral("[1 08 ")); },
        3000));
}

// Opening and closing the list is what makes the page remember "1". Typing "3" afterwards is the
// unconfirmed edit that No must undo.
TEST_F(AcPage, NoPutsTheRememberedValueBack) {
    auto sim = StartSim();
    ac.cbACMode->setEditText(QStringLiteral("1"));
    ac.cbACMode->showPopup(); // the list drops down: "1" is remembered
    ac.cbACMode->hidePopup();
    ac.cbACMode->setEditText(QStringLiteral("3"));
    fixture.boxes.SetAnswer(QMessageBox::No);
    const int from = LogLines();
    Click(ac.btACMode);
    EXPECT_EQ(ac.cbACMode->currentText(), QStringLiteral("1"));
    EXPECT_FALSE(LogSince(from).join(QLatin1Char('\n')).contains(QStringLiteral("MODE")));
    // StreamPaused lives in the link's state behind its test seam.
    EXPECT_TRUE(w.Link->TestSeam().State.StreamPaused) << "the stream stays stopped after No";
}

// The watcher samples status field 0 every 20 ms and records each change. It can only fire during
// Click, so the handler must run the event loop while it waits between tries.
TEST_F(AcPage, SilentModuleGivesSixTriesAndNoAnswer) {
    auto sim = StartSim({QStringLiteral("--silent")});
    ac.edACINT->setText(QStringLiteral("50"));
    QStringList status;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (status.isEmpty() || status.last() != w.StatusText(0)) {
            status << w.StatusText(0);
        }
    });
    watch.start(20);
    QElapsedTimer clock;
    clock.start();
    Click(ac.btACINT);
    watch.stop();
    // Six sends, each followed by its 500 ms wait; "Try Connect 6" gives way to "No answer" at
    // once, so a sampler sees the counts up to 5.
    EXPECT_GE(clock.elapsed(), 6 * 500);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_TRUE(status.contains(QStringLiteral("Try Connect %1[sec]").arg(i)))
            << status.join(QLatin1Char('|')).toStdString();
    }
    EXPECT_TRUE(status.contains(QStringLiteral("No answer")));
    EXPECT_EQ(w.StatusText(0), QStringLiteral("No answer")) << "SendSave ends silently after it";
    // A seventh count would mean the retry loop overran its six sends.
    EXPECT_FALSE(status.contains(QStringLiteral("Try Connect 7[sec]")));
}

// After the SPEED command the module talks at the new rate. Clicking Connect closes the port, and
// it is reopened at 57600 so that a manual VER still gets its answer.
TEST_F(AcPage, BaudrateChangeThenTheProgramsRateKeepsTalking) {
    auto sim = StartSim();
    ac.cbACBaudrate->setEditText(QStringLiteral("57600"));
    Click(ac.btACBaudrate);
    EXPECT_TRUE(w.LeftColumn.Memo1->toPlainText().contains(QStringLiteral("[1 SPEED 2]")));
    // The module now talks at 57600: the program follows, as the question told the operator.
    Click(w.TopPanel.btConnect);
    ASSERT_TRUE(fixture.OpenPort(sim->Link(), QStringLiteral("57600")));
    fixture.ClickButton(w.LeftColumn.btClear);
    w.LeftColumn.edSend1->setText(QStringLiteral("<1 VER>"));
    Click(w.LeftColumn.bt360Send1);
    EXPECT_TRUE(
        WaitFor([&] { return fixture.LogContains(QStringLiteral("[1 VER KUVAR-AC")); }, 3000))
        << w.LeftColumn.Memo1->toPlainText().toStdString();
}

// Status field 1 shows the last text sent. If it is unchanged, nothing went out, while field 0
// names the refused rate.
TEST_F(AcPage, UnknownRateIsRefusedWithoutSending) {
    auto sim = StartSim();
    ac.cbACBaudrate->setEditText(QStringLiteral("9600"));
    const QString sentBefore = w.StatusText(1);
    Click(ac.btACBaudrate);
    EXPECT_TRUE(w.StatusText(0).contains(QStringLiteral("9600"))) << w.StatusText(0).toStdString();
    EXPECT_EQ(w.StatusText(1), sentBefore);
}

// The point axis's labels chosen in a chart's menu are kept per chart in kuvar.conf and stand at
// the next start.
TEST(ChartPreferences, PointAxisChoiceIsKeptPerChart) {
    // Both windows share one conf file. The first lives in a block so that it is destroyed, and
    // its preferences written, before the second start reads them.
    QTemporaryDir dir;
    const QString conf = dir.filePath(QStringLiteral("kuvar.conf"));
    auto start = [&] {
        auto window = std::make_unique<TfKUVAR>(TAppPaths{
            dir.filePath(QStringLiteral("UserSet.dat")), QStringLiteral(KUVAR_PICTURES), conf});
        window->show();
        return window;
    };
    using L = charts::TChart::TPointLabels;
    {
        auto w = start();
        EXPECT_EQ(w->GyPage.Chart().Chart().PointLabels(), L::Number);
        QMenu menu;
        w->GyPage.Chart().Navigation().FillMenu(menu);
        // The third action of each submenu is taken as the clock labels, as the following checks
        // expect.
        for (QAction* action : menu.actions())
            if (action->menu())
                action->menu()->actions()[2]->trigger();
        EXPECT_EQ(w->GyPage.Chart().Chart().PointLabels(), L::Clock);
        // The attitude page's chart stores its choice under "Chart2". The AC chart's labels stay
        // Number after the restart, so the choice is kept per chart.
        EXPECT_EQ(QSettings(conf, QSettings::IniFormat).value(QStringLiteral("Chart2/PointAxis")),
                  QStringLiteral("clock"));
    }
    auto w = start();
    EXPECT_EQ(w->GyPage.Chart().Chart().PointLabels(), L::Clock);
    EXPECT_EQ(w->AcPage.Chart().Chart().PointLabels(), L::Number);
}
