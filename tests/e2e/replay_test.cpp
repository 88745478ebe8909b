// SPDX-License-Identifier: GPL-3.0-or-later
// Replaying a recording in the real window: a run of kuvar-sim recorded by REC and replayed in a
// fresh window ends with the displays and the charts as the live run left them, jumps back and
// forth, and never touches a port; a file that cannot be replayed is refused with its message and
// the views as they were, and a huge one is read with progress and can be cancelled while the
// window goes on.
#include "tests/e2e/sim_process.h"
#include "tests/app/test_file.h"
#include "tests/e2e/window_driver.h"

#include "app/command_line.h"
#include "app/log_options.h"
#include "app/recording_file.h"
#include "base/time_text.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

using namespace kuvar;

namespace {

struct TPageCase {
    const char* name;
    bool gy;
};

std::string PageCaseName(const ::testing::TestParamInfo<TPageCase>& info) {
    return info.param.name;
}

// What the window shows of one page: the three displays' texts, the chart's points and, on the
// KUVAR-GY page, the indicator's pitch, roll and course.
struct TPageState {
    QStringList displays;
    int points = 0;
    std::array<float, 3> indicator{};
    bool operator==(const TPageState&) const = default;
};

TPageState StateOf(TfKUVAR& w, bool gy) {
    if (gy) {
        const TAbVCInd& attitude = *w.GyPage.TestSeam().abGYCircle;
        return {{w.GyPage.TestSeam().ssGYRoll->Text(), w.GyPage.TestSeam().ssGYPitch->Text(),
                 w.GyPage.TestSeam().ssGYYaw->Text()},
                w.GyPage.Chart().Chart().Series(0).Count(),
                {attitude.Pitch(), attitude.Roll(), attitude.Course()}};
    }
    return {{w.AcPage.TestSeam().ssACX->Text(), w.AcPage.TestSeam().ssACY->Text(),
             w.AcPage.TestSeam().ssACZ->Text()},
            w.AcPage.Chart().Chart().Series(0).Count()};
}

void PrintTo(const TPageState& s, std::ostream* os) {
    *os << s.displays.join(QLatin1Char(' ')).toStdString() << " / " << s.points << " points / "
        << s.indicator[0] << " " << s.indicator[1] << " " << s.indicator[2];
}

// Resident memory of this process in KiB.
long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
    }
    return 0;
}

// Waits until the replay has read its file through and either refused it or begun.
bool LoadEnded(TfKUVAR& w) {
    return WaitFor([&] { return !w.Replay->Loading(); }, 60000);
}

class Replay : public ::testing::TestWithParam<TPageCase> {
protected:
    QTemporaryDir dir;
    QTemporaryDir simDir;
};

} // namespace

// What must hold: a run recorded live and replayed as fast as possible in a new window leaves the
// same values on the displays and the same number of points on the chart; a jump back shows the
// run up to there, and playing on ends as before; no port is opened, and the connect button asks
// before it ends the replay.
TEST_P(Replay, ARecordedRunEndsWithTheDisplaysAndChartOfTheLiveRun) {
    const bool gy = GetParam().gy;
    const QString path = dir.filePath(QStringLiteral("run.csv"));
    TPageState live;
    {
        TSimProcess sim(gy ? QStringLiteral("gy") : QStringLiteral("ac"),
                        simDir.filePath(QStringLiteral("sim")),
                        {QStringLiteral("--interval"), QStringLiteral("5")});
        ASSERT_TRUE(sim.Started());
        TWindowFixture fixture;
        TfKUVAR& w = *fixture.window;
        if (gy)
            fixture.ClickButton(w.TopPanel.btGY);
        ASSERT_TRUE(fixture.OpenPort(sim.Link()));
        w.Recorder->chooseFile = [&](QWidget*, const QString&) { return path; };
        fixture.ClickButton(w.TopPanel.btRecord);
        ASSERT_TRUE(w.Recorder->Recording()) << w.StatusText(0).toStdString();
        fixture.ClickButton(gy ? static_cast<QWidget*>(w.GyPage.StartButton())
                               : w.AcPage.StartButton());
        ASSERT_TRUE(WaitFor([&] { return StateOf(w, gy).points >= 300; }, 20000));
        fixture.ClickButton(gy ? static_cast<QWidget*>(w.GyPage.StopButton())
                               : w.AcPage.StopButton());
        ASSERT_TRUE(WaitFor([&] { return fixture.LogContains(QStringLiteral("STOP]")); }, 5000));
        WaitFor([] { return false; }, 200);
        live = StateOf(w, gy);

        // With the port open a replay is refused, and nothing changes.
        w.Replay->Load(path);
        EXPECT_TRUE(fixture.boxes.seen.contains(QStringLiteral(
            "포트가 열려 있는 동안에는 기록을 재생할 수 없습니다. 포트를 닫으세요.")))
            << fixture.boxes.seen.join('\n').toStdString();
        EXPECT_FALSE(w.Replay->Active());
        EXPECT_EQ(StateOf(w, gy), live);
        fixture.ClickButton(w.TopPanel.btConnect);
        ASSERT_TRUE(WaitFor([&] { return !w.Recorder->Writing(); }, 10000));
    }
    ASSERT_GE(live.points, 300);

    TWindowFixture fixture;
    TfKUVAR& w = *fixture.window;
    const TPageState empty = StateOf(w, gy);
    w.Replay->Load(path);
    ASSERT_TRUE(LoadEnded(w));
    ASSERT_TRUE(w.Replay->Replaying()) << w.StatusText(0).toStdString();
    EXPECT_TRUE(w.StatusText(0).startsWith(QStringLiteral("Replaying ") + path))
        << w.StatusText(0).toStdString();
    // The page of the recording's frames is shown, and the bar stands beside the window.
    EXPECT_EQ(w.PageControl1->currentWidget(), gy ? w.GyPage.Sheet() : w.AcPage.Sheet());
    ASSERT_NE(w.Replay->Bar(), nullptr);
    EXPECT_TRUE(w.Replay->Bar()->isVisible());
    TReplayPlayer& player = *w.Replay->Player();
    w.Replay->Bar()->SpeedBox->setCurrentIndex(2); // as fast as possible
    ASSERT_TRUE(WaitFor([&] { return player.Finished(); }, 60000));
    EXPECT_EQ(StateOf(w, gy), live);
    EXPECT_TRUE(WaitFor([&] { return fixture.LogContains(QStringLiteral("STOP]")); }, 5000));
    EXPECT_FALSE(w.Link->PortOpen());
    EXPECT_TRUE(w.Replay->Bar()->PositionLabel->text().contains(
        QStringLiteral("프레임 %1개").arg(player.FramesFed())))
        << w.Replay->Bar()->PositionLabel->text().toStdString();

    // Back to the middle of the run: the views start afresh and show it up to there.
    player.SetPaused(true);
    player.JumpTo((player.FirstMs() + player.LastMs()) / 2);
    ASSERT_TRUE(WaitFor([&] { return !player.Jumping(); }, 30000));
    const TPageState middle = StateOf(w, gy);
    EXPECT_GT(middle.points, 0);
    EXPECT_LT(middle.points, live.points);
    EXPECT_EQ(w.Replay->Bar()->Position->value(), (player.PositionMs() - player.FirstMs()) / 100);
    // Paused, it stays there.
    WaitFor([] { return false; }, 100);
    EXPECT_EQ(StateOf(w, gy), middle);
    fixture.ClickButton(w.Replay->Bar()->PlayButton);
    ASSERT_TRUE(WaitFor([&] { return player.Finished(); }, 60000));
    EXPECT_EQ(StateOf(w, gy), live);

    // The connect button asks first: No leaves the replay and opens nothing.
    fixture.boxes.SetAnswer(QMessageBox::No);
    fixture.ClickButton(w.TopPanel.btConnect);
    EXPECT_TRUE(
        fixture.boxes.seen.contains(QStringLiteral("기록 재생을 끝내고 포트를 열겠습니까?")));
    EXPECT_TRUE(w.Replay->Replaying());
    EXPECT_FALSE(w.Link->PortOpen());
    // Ending the replay leaves the views as they are.
    fixture.ClickButton(w.Replay->Bar()->EndButton);
    EXPECT_FALSE(w.Replay->Active());
    EXPECT_FALSE(w.Replay->Bar()->isVisible());
    EXPECT_EQ(StateOf(w, gy), live);
    EXPECT_NE(StateOf(w, gy), empty);
}

INSTANTIATE_TEST_SUITE_P(Pages, Replay,
                         ::testing::Values(TPageCase{"Ac", false}, TPageCase{"Gy", true}),
                         PageCaseName);

namespace {

QByteArray RecordingHeader(const char* version) {
    QByteArray h = "# KUVAR recording\r\n# program: kuvar ";
    h += version;
    h += "\r\n# port: /dev/ttyUSB0\r\n# baud rate: 115200\r\n";
    h += "time,kind,page,unit,value1,value2,value3,raw\r\n";
    return h;
}

QByteArray FrameRows(int count) {
    QByteArray rows;
    TIsoTimeText times;
    for (int i = 0; i < count; ++i) {
        TRecordRow row;
        row.kind = TRecordRow::TKind::Frame;
        row.unixMs = 1'781'000'000'000 + i * 10;
        row.values = {double(i), 2, 3};
        row.unit = "mg";
        row.raw = "[1 00 " + std::to_string(i) + " 2 3]";
        TRecordingFile::AppendRow(row, rows, times);
    }
    return rows;
}

QString WriteFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes,
                  qint64 sparseTo = 0) {
    return test::WriteTestFile(QDir(dir.path()), name, bytes, sparseTo);
}

constexpr qint64 kTenGigabytes = qint64{10} << 30;

} // namespace

// What must hold: each file that cannot be replayed is refused in status panel 0 with what is
// wrong, and the views keep what they showed; a file cut short is replayed up to its last whole
// row and says so.
TEST(ReplayFaults, EachBadFileIsRefusedWithItsMessageAndTheViewsKeepTheirPoints) {
    QTemporaryDir dir;
    TWindowFixture fixture;
    TfKUVAR& w = *fixture.window;
    const QString good = WriteFile(dir, "good.csv", RecordingHeader("2.6.0") + FrameRows(50));
    w.Replay->Load(good);
    ASSERT_TRUE(LoadEnded(w));
    ASSERT_TRUE(w.Replay->Replaying()) << w.StatusText(0).toStdString();
    w.Replay->Player()->SetSpeed(TReplayPacer::kAsFastAsPossible);
    ASSERT_TRUE(WaitFor([&] { return w.Replay->Player()->Finished(); }, 30000));
    const TPageState before = StateOf(w, false);
    ASSERT_EQ(before.points, 50);

    struct Case {
        const char* name;
        QByteArray bytes;
        qint64 sparseTo;
        const char* message;
    } cases[] = {
        {"notes.csv", "time,value\r\n1,2\r\n", 0, ": not a KUVAR recording"},
        {"huge-zeros.csv", "", kTenGigabytes, ": not a KUVAR recording"},
        {"newer.csv", RecordingHeader("9.0").replace("value3,raw", "value3,flags,raw"), 0,
         ": made by kuvar 9.0, newer than this program (kuvar "},
        {"bad-row.csv", RecordingHeader("2.6.0") + FrameRows(3) + "yesterday,frame\r\n", 0,
         ": line 9 is not a row of a recording"},
        {"header-only.csv", RecordingHeader("2.6.0"), 0, ": the recording holds no rows"},
    };
    for (const Case& c : cases) {
        const QString path = WriteFile(dir, c.name, c.bytes, c.sparseTo);
        w.Replay->Load(path);
        ASSERT_TRUE(LoadEnded(w)) << c.name;
        // The replay there was goes on.
        EXPECT_TRUE(w.Replay->Replaying()) << c.name;
        EXPECT_EQ(w.Replay->Bar()->FileLabel->text(), QStringLiteral("good.csv")) << c.name;
        EXPECT_TRUE(w.StatusText(0).startsWith(QStringLiteral("Cannot replay ") + path +
                                               QString::fromUtf8(c.message)))
            << c.name << ": " << w.StatusText(0).toStdString();
        EXPECT_EQ(StateOf(w, false), before) << c.name;
        EXPECT_EQ(QFileInfo(path).size(), c.sparseTo ? c.sparseTo : c.bytes.size()) << c.name;
    }

    // A file whose last row was cut short: its whole rows, and a word about the rest.
    const QString cut = WriteFile(dir, "cut.csv",
                                  RecordingHeader("2.6.0") + FrameRows(20) +
                                      FrameRows(21).mid(FrameRows(20).size(), 30));
    w.Replay->Load(cut);
    ASSERT_TRUE(LoadEnded(w));
    ASSERT_TRUE(w.Replay->Replaying()) << w.StatusText(0).toStdString();
    EXPECT_TRUE(w.StatusText(0).contains(QStringLiteral("last row was cut short")))
        << w.StatusText(0).toStdString();
    w.Replay->Player()->SetSpeed(TReplayPacer::kAsFastAsPossible);
    ASSERT_TRUE(WaitFor([&] { return w.Replay->Player()->Finished(); }, 30000));
    EXPECT_EQ(StateOf(w, false).points, 20);
    EXPECT_EQ(w.AcPage.TestSeam().ssACX->Value(), 19);
}

// What must hold: a 10 GB recording (a header, then zeros up to 10 GB, as a sparse file) is read
// on a worker with its progress shown while the window goes on; Cancel ends the read, the views
// keep what they showed, and the memory stays flat.
TEST(ReplayFaults, AHugeFileIsReadWithProgressAndCancelWhileTheWindowGoesOn) {
    QTemporaryDir dir;
    TWindowFixture fixture;
    TfKUVAR& w = *fixture.window;
    const QString path =
        WriteFile(dir, "huge.csv", RecordingHeader("2.6.0") + FrameRows(10), kTenGigabytes);
    const long residentBefore = ResidentKiB();
    w.Replay->Load(path);
    ASSERT_TRUE(w.Replay->Loading());
    ASSERT_TRUE(WaitFor(
        [&] {
            const QProgressDialog* p = w.Replay->Progress();
            return p && p->isVisible() && p->value() > 0;
        },
        30000))
        << "the progress shows";
    const int shown = w.Replay->Progress()->value();
    // The window goes on: its events run, and the progress moves.
    bool ran = false;
    QTimer::singleShot(0, &w, [&] { ran = true; });
    EXPECT_TRUE(WaitFor([&] { return ran; }, 5000));
    EXPECT_TRUE(WaitFor([&] { return w.Replay->Progress()->value() > shown; }, 30000));
    EXPECT_LT(ResidentKiB() - residentBefore, 64 * 1024) << "KiB more while reading";

    auto* cancel = w.Replay->Progress()->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    fixture.ClickButton(cancel);
    ASSERT_TRUE(LoadEnded(w));
    EXPECT_FALSE(w.Replay->Replaying());
    EXPECT_EQ(w.StatusText(0), QStringLiteral("Replay cancelled: ") + path +
                                   QStringLiteral(" was not read to its end"));
    EXPECT_EQ(StateOf(w, false).points, 0);
    EXPECT_TRUE(WaitFor([&] { return w.Replay->Progress() == nullptr; }, 5000));
}

// What must hold: --replay loads its file into the window as "Open recording…" does, and opens no
// port.
TEST(ReplayCommandLine, ReplaysTheFileItNames) {
    QTemporaryDir dir;
    const QString path = WriteFile(dir, "run.csv", RecordingHeader("2.6.0") + FrameRows(30));
    TWindowFixture fixture;
    TfKUVAR& w = *fixture.window;
    ApplyCommandLine(ParseCommandLine({QStringLiteral("kuvar"), QStringLiteral("--replay"), path}),
                     w);
    ASSERT_TRUE(LoadEnded(w));
    ASSERT_TRUE(w.Replay->Replaying()) << w.StatusText(0).toStdString();
    w.Replay->Player()->SetSpeed(TReplayPacer::kAsFastAsPossible);
    ASSERT_TRUE(WaitFor([&] { return w.Replay->Player()->Finished(); }, 30000));
    EXPECT_EQ(StateOf(w, false).points, 30);
    EXPECT_EQ(w.AcPage.TestSeam().ssACX->Value(), 29);
    EXPECT_FALSE(w.Link->PortOpen());
}

// What must hold: "Open recording…" in REC's context menu and Ctrl+O ask for a file in the
// recordings' folder, and a file chosen is loaded; none chosen changes nothing.
TEST(ReplayEntry, TheMenuEntryAndCtrlOAskForARecording) {
    QTemporaryDir dir;
    const QString path = WriteFile(dir, "run.csv", RecordingHeader("2.6.0") + FrameRows(5));
    TWindowFixture fixture;
    TfKUVAR& w = *fixture.window;
    QStringList offered;
    QString answer;
    w.Replay->chooseFile = [&](QWidget*, const QString& folder) {
        offered << folder;
        return answer;
    };
    QAction* entry = nullptr;
    for (QAction* action : w.TopPanel.btRecord->actions()) {
        if (action->objectName() == QStringLiteral("acOpenRecording"))
            entry = action;
    }
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), QStringLiteral("기록 파일 열기…"));
    EXPECT_EQ(w.TopPanel.btRecord->contextMenuPolicy(), Qt::ActionsContextMenu);
    entry->trigger();
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered[0], QFileInfo(w.Recorder->SuggestedPath()).absolutePath());
    EXPECT_FALSE(w.Replay->Active()) << "no file chosen";

    answer = path;
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.LeftColumn.edSend1->setFocus();
    QTest::keyClick(w.LeftColumn.edSend1, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(offered.size(), 2);
    ASSERT_TRUE(LoadEnded(w));
    EXPECT_TRUE(w.Replay->Replaying()) << w.StatusText(0).toStdString();
}

// What must hold: with time stamps and sent frames on in the log, the replayed lines carry the
// recorded times and the frames the window sent then, in their order; a device's loss shows in
// status panel 0 with its port's name as it was.
TEST(ReplayLog, ShowsTheRecordedTimesAndTheFramesSent) {
    QTemporaryDir dir;
    TRecordRow sent;
    sent.kind = TRecordRow::TKind::Sent;
    sent.unixMs = 1'781'000'000'000 - 7;
    sent.raw = "<1 START>3F";
    QByteArray rows;
    TIsoTimeText times;
    TRecordingFile::AppendRow(sent, rows, times);
    // The device went away at the end, on a port whose name needs escapes.
    TRecordRow lost;
    lost.kind = TRecordRow::TKind::Link;
    lost.unixMs = 1'781'000'000'100;
    QByteArray port;
    TRecordingFile::AppendText("/dev/a \"b\"", port);
    lost.raw = "Device disconnected (" + port.toStdString() + ").";
    QByteArray end;
    TRecordingFile::AppendRow(lost, end, times);
    const QString path =
        WriteFile(dir, "run.csv", RecordingHeader("2.6.0") + rows + FrameRows(3) + end);
    TWindowFixture fixture;
    TfKUVAR& w = *fixture.window;
    TLogOptions options;
    options.timeStamps = true;
    options.sentFrames = true;
    w.Link->SetLogOptions(options);
    w.Replay->Load(path);
    ASSERT_TRUE(LoadEnded(w));
    ASSERT_TRUE(w.Replay->Replaying()) << w.StatusText(0).toStdString();
    w.Replay->Player()->SetSpeed(TReplayPacer::kAsFastAsPossible);
    ASSERT_TRUE(WaitFor([&] { return w.Replay->Player()->Finished(); }, 30000));
    TLogLines lines(options);
    const QString first = lines.Stamp(sent.unixMs) + QStringLiteral(" TX <1 START>3F");
    const QString last = lines.Stamp(1'781'000'000'020) + QStringLiteral(" RX [1 00 2 2 3]");
    ASSERT_TRUE(WaitFor([&] { return fixture.LogContains(last); }, 5000))
        << w.LeftColumn.Memo1->toPlainText().toStdString();
    const QString log = w.LeftColumn.Memo1->toPlainText();
    EXPECT_LT(log.indexOf(first), log.indexOf(last)) << log.toStdString();
    EXPECT_GE(log.indexOf(first), 0) << log.toStdString();
    EXPECT_EQ(w.StatusText(0), QStringLiteral("Device disconnected (/dev/a \"b\")."));
}
