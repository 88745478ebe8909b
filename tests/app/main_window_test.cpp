// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/delay.h"
#include "app/main_window.h"
#include "charts/chart.h"
#include "charts/history_file.h"
#include "modules/control_text.h"
#include "tests/widgets/paint_count.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace kuvar;

namespace {

QColor TextColour(const QLabel* label) {
    return label->palette().color(QPalette::WindowText);
}

class Window : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TAppPaths paths{dir.filePath(QStringLiteral("UserSet.dat")), QStringLiteral(KUVAR_PICTURES)};

    std::unique_ptr<TfKUVAR> Open() {
        auto window = std::make_unique<TfKUVAR>(paths);
        window->show();
        return window;
    }
};

} // namespace

TEST_F(Window, FirstStartCreatesTheFileAndShowsItsDefaults) {
    auto w = Open();
    EXPECT_EQ(QFile(paths.settingsFile).size(), kUserSetSize);
    EXPECT_EQ(w->TopPanel.ePortNo->currentText(), QStringLiteral("COM1"));
    EXPECT_EQ(w->TopPanel.cbBaudrate->currentText(), QStringLiteral("115200"));
    // The file's scale wins although the list offers only 2, 4 and 8.
    EXPECT_EQ(w->AcPage.TestSeam().cbACScale->currentText(), QStringLiteral("1"));
    EXPECT_EQ(w->AcPage.TestSeam().edACINT->text(), QStringLiteral("100"));
    EXPECT_TRUE(w->GyPage.TestSeam().rbGYDegrees->isChecked());
    EXPECT_FALSE(w->GyPage.TestSeam().rbGYDegSpeed->isChecked());
    EXPECT_EQ(w->PageControl1->currentIndex(), 2);
    EXPECT_EQ(TextColour(w->TopPanel.lbAC), kLime);
    EXPECT_EQ(TextColour(w->TopPanel.lbGY), kGreen);
    EXPECT_EQ(w->AcViewQuantity(), 300);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("KUVAR 통합프로그램 Ver2.6"));
}

// The left-axis range of both charts at the first showing of their pages, as a pair
// {minimum, maximum} for Chart1 and then Chart2.
struct ChartRanges {
    double acMin, acMax, gyMin, gyMax;
};
ChartRanges ShownRanges(TfKUVAR& w) {
    QTest::mouseClick(w.TopPanel.btGY, Qt::LeftButton);
    ChartRanges r{};
    r.acMin = w.AcPage.Chart().Chart().LeftAxis().Minimum();
    r.acMax = w.AcPage.Chart().Chart().LeftAxis().Maximum();
    r.gyMin = w.GyPage.Chart().Chart().LeftAxis().Minimum();
    r.gyMax = w.GyPage.Chart().Chart().LeftAxis().Maximum();
    return r;
}

// A new user sees the gyro chart at -30..30 degrees and the accelerometer chart at -1000..2000
// mg, although the new file holds 2000 and -1000 for both. Closing then writes what the boxes
// show, whether the gyro page was shown or not, so the next start shows the same.
TEST_F(Window, FirstStartShowsTheDesignRangesAndTheCloseKeepsThem) {
    for (bool showGyPage : {true, false}) {
        QFile::remove(paths.settingsFile);
        {
            auto w = Open();
            TUserSetRecord created;
            LoadUserSet(paths.settingsFile, created);
            EXPECT_EQ(QFile(paths.settingsFile).size(), kUserSetSize);
            EXPECT_EQ(created.Text(UserSetField::Chart2LeftMax), QStringLiteral("2000"));
            EXPECT_EQ(created.Text(UserSetField::Chart2LeftMin), QStringLiteral("-1000"));
            if (showGyPage) {
                const ChartRanges r = ShownRanges(*w);
                EXPECT_EQ(r.acMin, -1000);
                EXPECT_EQ(r.acMax, 2000);
                EXPECT_EQ(r.gyMin, -30);
                EXPECT_EQ(r.gyMax, 30);
                EXPECT_EQ(w->GyPage.Chart().LeftMaxBox()->text(), QStringLiteral("30"));
                EXPECT_EQ(w->GyPage.Chart().LeftMinBox()->text(), QStringLiteral("-30"));
            }
            EXPECT_TRUE(w->close());
        }
        TUserSetRecord saved;
        LoadUserSet(paths.settingsFile, saved);
        EXPECT_EQ(QFile(paths.settingsFile).size(), kUserSetSize);
        EXPECT_EQ(saved.Text(UserSetField::Chart1LeftMax), QStringLiteral("2000")) << showGyPage;
        EXPECT_EQ(saved.Text(UserSetField::Chart1LeftMin), QStringLiteral("-1000")) << showGyPage;
        EXPECT_EQ(saved.Text(UserSetField::Chart2LeftMax), QStringLiteral("30")) << showGyPage;
        EXPECT_EQ(saved.Text(UserSetField::Chart2LeftMin), QStringLiteral("-30")) << showGyPage;
    }
    auto w = Open();
    const ChartRanges r = ShownRanges(*w);
    EXPECT_EQ(r.gyMin, -30);
    EXPECT_EQ(r.gyMax, 30);
}

// With a settings file, the ranges it holds are what the charts show, an old file's 2000 and
// -1000 for the gyro chart included.
TEST_F(Window, StoredRangesStandAtStart) {
    const struct {
        const char *acMax, *acMin, *gyMax, *gyMin;
    } cases[] = {
        {"500", "-250", "90", "-45"},
        {"2000", "-1000", "2000", "-1000"},
        {"1.5e3", "-1000", "12.5", "-7"},
    };
    for (const auto& c : cases) {
        TUserSetRecord stored;
        stored.SetDefaults();
        stored.SetText(UserSetField::Chart1LeftMax, QString::fromLatin1(c.acMax));
        stored.SetText(UserSetField::Chart1LeftMin, QString::fromLatin1(c.acMin));
        stored.SetText(UserSetField::Chart2LeftMax, QString::fromLatin1(c.gyMax));
        stored.SetText(UserSetField::Chart2LeftMin, QString::fromLatin1(c.gyMin));
        SaveUserSet(paths.settingsFile, stored);
        auto w = Open();
        const ChartRanges r = ShownRanges(*w);
        EXPECT_EQ(r.acMax, QString::fromLatin1(c.acMax).toDouble()) << c.acMax;
        EXPECT_EQ(r.acMin, QString::fromLatin1(c.acMin).toDouble()) << c.acMax;
        EXPECT_EQ(r.gyMax, QString::fromLatin1(c.gyMax).toDouble()) << c.acMax;
        EXPECT_EQ(r.gyMin, QString::fromLatin1(c.gyMin).toDouble()) << c.acMax;
        EXPECT_EQ(w->GyPage.Chart().LeftMaxBox()->text(), QString::fromLatin1(c.gyMax));
        EXPECT_EQ(w->GyPage.Chart().LeftMinBox()->text(), QString::fromLatin1(c.gyMin));
        EXPECT_TRUE(w->StatusText(0).isEmpty()) << w->StatusText(0).toStdString();
        EXPECT_TRUE(w->close());
        TUserSetRecord saved;
        LoadUserSet(paths.settingsFile, saved);
        EXPECT_EQ(saved.Text(UserSetField::Chart2LeftMax), QString::fromLatin1(c.gyMax));
        EXPECT_EQ(saved.Text(UserSetField::Chart1LeftMax), QString::fromLatin1(c.acMax));
    }
}

TEST_F(Window, EveryStoredControlComesBackAfterARestart) {
    {
        auto w = Open();
        w->TopPanel.ePortNo->setEditText(QStringLiteral("COM12"));
        w->TopPanel.cbBaudrate->setEditText(QStringLiteral("57600"));
        w->LeftColumn.edSend1->setText(QStringLiteral("<1 VER>"));
        w->LeftColumn.edSend3->setText(QStringLiteral("각도값 확인"));
        w->AcPage.TestSeam().eID->setText(QStringLiteral("7"));
        w->AcPage.TestSeam().cbACMode->setEditText(QStringLiteral("3"));
        w->GyPage.TestSeam().edGYINT->setText(QStringLiteral("250"));
        w->GyPage.TestSeam().cbGYScale->setEditText(QStringLiteral("8"));
        w->GyPage.TestSeam().rbGYDegSpeed->setChecked(true);
        EXPECT_TRUE(w->close());
    }
    auto w = Open();
    EXPECT_EQ(w->TopPanel.ePortNo->currentText(), QStringLiteral("COM12"));
    EXPECT_EQ(w->TopPanel.cbBaudrate->currentText(), QStringLiteral("57600"));
    EXPECT_EQ(w->LeftColumn.edSend1->text(), QStringLiteral("<1 VER>"));
    EXPECT_EQ(w->LeftColumn.edSend3->text(), QStringLiteral("각도값 확인"));
    EXPECT_EQ(w->AcPage.TestSeam().eID->text(), QStringLiteral("7"));
    EXPECT_EQ(w->AcPage.TestSeam().cbACMode->currentText(), QStringLiteral("3"));
    EXPECT_EQ(w->GyPage.TestSeam().edGYINT->text(), QStringLiteral("250"));
    EXPECT_EQ(w->GyPage.TestSeam().cbGYScale->currentText(), QStringLiteral("8"));
    EXPECT_TRUE(w->GyPage.TestSeam().rbGYDegSpeed->isChecked());
    EXPECT_FALSE(w->GyPage.TestSeam().rbGYDegrees->isChecked());
}

// Each field of the settings file shows in its own control at start-up, by the controls' names,
// and goes back to its own field at the close: a field bound to the wrong control, or to the
// other page's, shows the wrong value here.
TEST_F(Window, EachSettingsFieldShowsInItsOwnControl) {
    const struct {
        const char* control; // its object name
        UserSetField field;
        const char* text;
    } fields[] = {
        {"ePortNo", UserSetField::PortNo, "COM7"},
        {"cbBaudrate", UserSetField::Baudrate, "38400"},
        {"eID", UserSetField::AcId, "12"},
        {"edACNewID", UserSetField::AcNewId, "13"},
        {"cbACBaudrate", UserSetField::AcBaudrate, "57600"},
        {"cbACScale", UserSetField::AcScale, "4"},
        {"edACINT", UserSetField::AcInterval, "250"},
        {"cbACMode", UserSetField::AcMode, "3"},
        {"edChart1LeftMax", UserSetField::Chart1LeftMax, "1500"},
        {"edChart1LeftMin", UserSetField::Chart1LeftMin, "-900"},
        {"edACDataQuantity", UserSetField::AcDataQuantity, "400"},
        {"edSend1", UserSetField::Send1, "<1 VER>"},
        {"edSend2", UserSetField::Send2, "<2 VER>"},
        {"edSend3", UserSetField::Send3, "<3 VER>"},
        {"edGYID", UserSetField::GyId, "21"},
        {"edGYNewID", UserSetField::GyNewId, "22"},
        {"cbGYBaudrate", UserSetField::GyBaudrate, "9600"},
        {"cbGYScale", UserSetField::GyScale, "8"},
        {"edGYINT", UserSetField::GyInterval, "350"},
        {"cbGYMode", UserSetField::GyMode, "1"},
        {"edChart2LeftMax", UserSetField::Chart2LeftMax, "1200"},
        {"edChart2LeftMin", UserSetField::Chart2LeftMin, "-800"},
        {"edGYDataQuantity", UserSetField::GyDataQuantity, "500"},
    };
    TUserSetRecord written;
    written.SetDefaults();
    for (const auto& f : fields)
        written.SetText(f.field, QString::fromLatin1(f.text));
    SaveUserSet(paths.settingsFile, written);
    {
        auto w = Open();
        for (const auto& f : fields) {
            const auto* control = w->findChild<QWidget*>(QString::fromLatin1(f.control));
            ASSERT_NE(control, nullptr) << f.control;
            EXPECT_EQ(modules::ControlText(control), QString::fromLatin1(f.text)) << f.control;
        }
        EXPECT_TRUE(w->close());
    }
    TUserSetRecord saved;
    LoadUserSet(paths.settingsFile, saved);
    for (const auto& f : fields)
        EXPECT_EQ(saved.Text(f.field), QString::fromLatin1(f.text)) << f.control;
}

// Presses `answer` in the next box the window shows and keeps its texts.
struct TNextBox {
    QMessageBox::StandardButton answer;
    QStringList texts;
    QTimer poll;

    explicit TNextBox(QMessageBox::StandardButton a) : answer(a) {
        QObject::connect(&poll, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            texts << box->text() << box->informativeText();
            box->button(answer)->click();
        });
        poll.start(5);
    }
};

// A settings file that can never be written: the close says so and asks once, with closing the
// answer Enter gives; "No" keeps the window, "Yes" lets it go.
TEST_F(Window, UnwritableFolderShowsTheErrorAndAsksBeforeClosingWithoutSaving) {
    paths.settingsFile = dir.filePath(QStringLiteral("missing/UserSet.dat"));
    auto w = Open();
    EXPECT_TRUE(w->StatusText(0).startsWith(QStringLiteral("Cannot create")));
    // Start-up stopped before the texts: the design's scale stays.
    EXPECT_EQ(w->AcPage.TestSeam().cbACScale->currentText(), QStringLiteral("2"));
    {
        TNextBox stay(QMessageBox::No);
        EXPECT_FALSE(w->close());
        ASSERT_EQ(stay.texts.size(), 2);
        EXPECT_EQ(stay.texts[0],
                  QStringLiteral("설정을 저장하지 못했습니다. 저장하지 않고 닫겠습니까?"));
        EXPECT_TRUE(stay.texts[1].startsWith(QStringLiteral("Cannot write")))
            << stay.texts[1].toStdString();
    }
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->StatusText(0).startsWith(QStringLiteral("Cannot write")));
    {
        QTimer enter;
        QObject::connect(&enter, &QTimer::timeout, [] {
            if (QWidget* box = QApplication::activeModalWidget())
                QTest::keyClick(box, Qt::Key_Return);
        });
        enter.start(5);
        EXPECT_TRUE(w->close());
    }
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
}

// Closed by a signal nobody answers for: no question, the window goes.
TEST_F(Window, AnUnattendedCloseGoesWithoutAskingWhenTheSaveFails) {
    paths.settingsFile = dir.filePath(QStringLiteral("missing/UserSet.dat"));
    auto w = Open();
    w->CloseUnattended();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(w->StatusText(0).startsWith(QStringLiteral("Cannot write")));
}

// Nothing this program writes is shorter than a record: an empty file is repaired by the close,
// a short one that holds anything is someone else's and stays as it was.
TEST_F(Window, ShortFileStopsStartUpAndOnlyAnEmptyOneIsRepaired) {
    const struct {
        QByteArray content;
        const char* error;
        qint64 sizeAfterClose;
    } cases[] = {
        {QByteArray(), "Read beyond end of file - ", kUserSetSize},
        {QByteArray("\x04"
                    "COM9"),
         "Read beyond end of file (not a settings file, will not be changed", 5},
    };
    for (const auto& c : cases) {
        {
            QFile file(paths.settingsFile);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(c.content);
        }
        auto w = Open();
        EXPECT_TRUE(w->StatusText(0).startsWith(QLatin1String(c.error)))
            << w->StatusText(0).toStdString();
        EXPECT_EQ(w->TopPanel.ePortNo->currentText(), QString());
        EXPECT_TRUE(w->close());
        QFile file(paths.settingsFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.size(), c.sizeAfterClose);
        if (!c.content.isEmpty())
            EXPECT_EQ(file.readAll(), c.content);
    }
}

// Before any open or close the port is closed, and imConnect shows so with the closed-port picture
// at its own size; a picture that does not load is an error line, and start-up goes on.
TEST_F(Window, ConnectionPictureAtStartIsTheClosedPort) {
    {
        auto w = Open();
        const QImage off(QStringLiteral(KUVAR_PICTURES "/off.bmp"));
        ASSERT_FALSE(off.isNull());
        const QPixmap shown = w->TopPanel.imConnect->pixmap();
        EXPECT_EQ(shown.toImage().convertToFormat(QImage::Format_RGB32),
                  off.convertToFormat(QImage::Format_RGB32));
        EXPECT_EQ(w->TopPanel.imConnect->size(), off.size());
        EXPECT_EQ(TextColour(w->TopPanel.lbComOpen), kGreen);
        EXPECT_TRUE(w->StatusText(0).isEmpty()) << w->StatusText(0).toStdString();
        EXPECT_TRUE(w->close());
    }
    TUserSetRecord stored;
    stored.SetDefaults();
    stored.SetText(UserSetField::PortNo, QStringLiteral("COM7"));
    SaveUserSet(paths.settingsFile, stored);
    paths.pictureDir = dir.path(); // no pictures here
    auto w = Open();
    EXPECT_TRUE(w->StatusText(0).startsWith(
        QStringLiteral("Cannot load %1 - ").arg(dir.filePath(QStringLiteral("off.bmp")))))
        << w->StatusText(0).toStdString();
    EXPECT_EQ(w->TopPanel.ePortNo->currentText(), QStringLiteral("COM7"));
    EXPECT_EQ(w->PageControl1->currentIndex(), 2);
}

TEST_F(Window, ExceptionEndsOnlyItsHandlerAndShowsTheTime) {
    auto w = Open();
    QTimer::singleShot(0, w.get(), [] { throw std::runtime_error("first failure"); });
    QTimer::singleShot(0, w.get(), [] { throw std::runtime_error("second failure"); });
    bool later = false;
    QTimer::singleShot(0, w.get(), [&] { later = true; });
    Delay(0);
    EXPECT_TRUE(later);
    static const QRegularExpression line(
        QStringLiteral("^second failure - \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
    EXPECT_TRUE(line.match(w->StatusText(0)).hasMatch()) << w->StatusText(0).toStdString();
    EXPECT_EQ(w->LastErrorText(), w->StatusText(0));
}

TEST_F(Window, DelayRunsPendingEventsEvenForZeroAndWaitsItsTime) {
    auto w = Open();
    bool ran = false;
    QMetaObject::invokeMethod(
        w.get(), [&] { ran = true; }, Qt::QueuedConnection);
    Delay(0);
    EXPECT_TRUE(ran);

    // Nested waits: a handler that waits inside another wait runs to its end first.
    QElapsedTimer clock;
    clock.start();
    int innerDone = -1;
    // The handler is due at once, so it runs inside the outer wait however late timers fire.
    QTimer::singleShot(0, w.get(), [&] {
        Delay(30);
        innerDone = static_cast<int>(clock.elapsed());
    });
    Delay(10);
    const qint64 outer = clock.elapsed();
    EXPECT_GE(innerDone, 30);
    EXPECT_GE(outer, 30) << "the outer wait returns only after the nested handler";
}

TEST_F(Window, PageButtonsSwitchPagesAndColours) {
    auto w = Open();
    w->Link->TestSeam().State.RxMode = 13;
    QTest::mouseClick(w->TopPanel.btGY, Qt::LeftButton);
    EXPECT_EQ(w->PageControl1->currentIndex(), 3);
    EXPECT_EQ(w->Link->TestSeam().State.RxMode, 0);
    EXPECT_EQ(TextColour(w->TopPanel.lbGY), kLime);
    EXPECT_EQ(TextColour(w->TopPanel.lbAC), kGreen);
    EXPECT_EQ(w->GyViewQuantity(), 300);

    w->AcPage.TestSeam().CheckBox1->setChecked(true);
    w->Views->AcView.AcOffsetX = 5;
    QTest::mouseClick(w->TopPanel.btAC, Qt::LeftButton);
    EXPECT_EQ(w->PageControl1->currentIndex(), 2);
    EXPECT_EQ(TextColour(w->TopPanel.lbAC), kLime);
    EXPECT_EQ(w->Views->AcView.AcOffsetX, 0);
    EXPECT_TRUE(w->AcPage.TestSeam().CheckBox1->isChecked());

    // On the page already shown only RxMode changes.
    w->Link->TestSeam().State.RxMode = 3;
    w->Views->AcView.AcOffsetX = 5;
    w->AcPage.Chart().SetViewQuantity(17);
    QTest::mouseClick(w->TopPanel.btAC, Qt::LeftButton);
    EXPECT_EQ(w->Link->TestSeam().State.RxMode, 0);
    EXPECT_EQ(w->Views->AcView.AcOffsetX, 5);
    EXPECT_EQ(w->AcViewQuantity(), 17);
}

TEST_F(Window, CloseButtonSavesAndCloses) {
    auto w = Open();
    w->LeftColumn.edSend2->setText(QStringLiteral("<0 ID>"));
    QTest::mouseClick(w->TopPanel.btClose, Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    TUserSetRecord record;
    LoadUserSet(paths.settingsFile, record);
    EXPECT_EQ(record.Text(UserSetField::Send2), QStringLiteral("<0 ID>"));
}

TEST_F(Window, IntervalArrowsStepByTenWithinTheirRange) {
    auto w = Open();
    auto* up = w->GyPage.TestSeam().udGYINT->findChild<QWidget*>(QStringLiteral("up"));
    auto* down = w->GyPage.TestSeam().udGYINT->findChild<QWidget*>(QStringLiteral("down"));
    ASSERT_TRUE(up && down);
    const struct {
        const char* start;
        QWidget* arrow;
        const char* after;
    } cases[] = {
        {"100", up, "110"},
        {"100", down, "90"},
        // A text that is no number: the arrows go on from their own position, 90.
        {"abc", up, "100"},
        {"1000", up, "1000"},
        {"10", down, "10"},
        {"995", up, "1000"},
    };
    for (const auto& c : cases) {
        w->GyPage.TestSeam().edGYINT->setText(QString::fromLatin1(c.start));
        QTest::mouseClick(c.arrow, Qt::LeftButton);
        EXPECT_EQ(w->GyPage.TestSeam().edGYINT->text(), QString::fromLatin1(c.after)) << c.start;
    }
}

// However the lines come, in batches that fill the log part by part or in one batch larger than
// all of it, the log ends with the newest 10,000 lines in the order they came.
TEST_F(Window, TheLogKeepsTheNewestTenThousandLinesInOrder) {
    const struct {
        int first, batches, each;
    } cases[] = {
        {0, 5, 2500},     // a full log loses its oldest lines at each batch
        {0, 2, 9999},     // the second batch removes all but one of the old lines
        {0, 1, 12500},    // an empty log and more lines than it holds
        {3000, 1, 12000}, // 3,000 lines, then more new ones than the log holds
    };
    for (const auto& c : cases) {
        auto w = Open();
        int next = 0;
        auto add = [&](int count) {
            for (int i = 0; i < count; ++i)
                w->AppendLog(QStringLiteral("line %1").arg(next++));
            QTest::qWait(80); // past the log's append spacing
        };
        if (c.first > 0)
            add(c.first);
        for (int b = 0; b < c.batches; ++b)
            add(c.each);
        ASSERT_EQ(w->LeftColumn.Memo1->blockCount(), 10000) << c.batches << " x " << c.each;
        const QTextDocument* doc = w->LeftColumn.Memo1->document();
        EXPECT_EQ(doc->firstBlock().text().toStdString(), "line " + std::to_string(next - 10000));
        EXPECT_EQ(doc->lastBlock().text().toStdString(), "line " + std::to_string(next - 1));
        EXPECT_EQ(doc->findBlockByNumber(5000).text().toStdString(),
                  "line " + std::to_string(next - 5000));
    }
}

// Long lines fill the log by characters before its lines are used up: it keeps the newest that
// fit within 16 Mi characters, in order and whole, however the batches come.
TEST_F(Window, TheLogKeepsItsNewestCharactersWithinTheByteBound) {
    constexpr int kChars = 4000; // under the length at which a line is cut
    constexpr qsizetype kBound = TReceiveLog::kMaxChars;
    const struct {
        int batches, each;
    } cases[] = {
        {9, 600},  // the bound is passed part way, then every batch trims
        {1, 5000}, // one batch larger than the bound
    };
    for (const auto& c : cases) {
        auto w = Open();
        int next = 0;
        for (int b = 0; b < c.batches; ++b) {
            for (int i = 0; i < c.each; ++i) {
                QString line = QStringLiteral("line %1 ").arg(next++);
                line += QString(kChars - line.size(), QLatin1Char('.'));
                w->AppendLog(line);
            }
            QTest::qWait(80); // past the log's append spacing
        }
        const QTextDocument* doc = w->LeftColumn.Memo1->document();
        const int kept = static_cast<int>(kBound / (kChars + 1));
        EXPECT_LE(doc->characterCount(), kBound) << c.batches << " x " << c.each;
        EXPECT_EQ(doc->blockCount(), kept) << c.batches << " x " << c.each;
        EXPECT_TRUE(
            doc->firstBlock().text().startsWith(QStringLiteral("line %1 ").arg(next - kept)));
        EXPECT_TRUE(doc->lastBlock().text().startsWith(QStringLiteral("line %1 ").arg(next - 1)));
        EXPECT_EQ(doc->lastBlock().text().size(), kChars);
    }
}

// The log shows every reply on one line of its own: control characters in caret notation, a reply
// longer than 4,096 characters cut there with a mark that gives its length.
TEST(ReceiveLog, ShowsControlCharactersAndCutsLongReplies) {
    const struct {
        QString reply, shown;
    } cases[] = {
        {QStringLiteral("[1 VER KUVAR-AC]"), QStringLiteral("[1 VER KUVAR-AC]")},
        {QString::fromLatin1("[1 \0V\tE\x1f\x7fR]", 11), QStringLiteral("[1 ^@V^IE^_^?R]")},
        {QStringLiteral("^@ stays"), QStringLiteral("^@ stays")},
        {QString(4096, QLatin1Char('a')), QString(4096, QLatin1Char('a'))},
        {QString(4097, QLatin1Char('a')),
         QString(4096, QLatin1Char('a')) + QStringLiteral(" \u2026 [cut: 4097 characters in all]")},
        {QString(65536, QChar(0)), QStringLiteral("^@").repeated(4096) +
                                       QStringLiteral(" \u2026 [cut: 65536 characters in all]")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TReceiveLog::Shown(c.reply), c.shown) << c.reply.left(20).toStdString();
}

// While the log shows its end it follows the newest line, also once it is full and drops its
// oldest lines; scrolled back by the operator, it stays where it was.
TEST_F(Window, TheLogFollowsItsNewestLineUnlessScrolledBack) {
    auto w = Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QPlainTextEdit* memo = w->LeftColumn.Memo1;
    QScrollBar* bar = memo->verticalScrollBar();
    int next = 0;
    const auto line = [](int i) {
        return QStringLiteral("[1 02 +%1 -00022 +01001]").arg(i, 5, 10, QChar('0'));
    };
    const auto add = [&](int count) {
        for (int i = 0; i < count; ++i)
            w->AppendLog(line(next++));
        QTest::qWait(80); // past the log's append spacing
        QCoreApplication::processEvents();
    };
    const auto shownAt = [&](int y) {
        return memo->cursorForPosition(QPoint(4, y)).block().text();
    };
    const auto lastShown = [&] { return shownAt(memo->viewport()->height() - 4); };
    for (int total : {3, 100, TReceiveLog::kMaxLines, TReceiveLog::kMaxLines + 100}) {
        add(total - next);
        EXPECT_EQ(lastShown(), line(next - 1)) << total << " lines";
        EXPECT_EQ(bar->value(), bar->maximum()) << total << " lines";
    }
    w->btClearClick();
    next = 0;
    add(300);
    bar->setValue(0);
    QCoreApplication::processEvents();
    add(40);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(shownAt(4), line(0));
}

// At the edge of its bounds the log removes nothing; one line past either of them, its oldest
// line alone. 4,096 replies of 4,095 characters, each with its line separator, are exactly the
// 16 Mi characters of the character bound.
TEST_F(Window, TheLogRemovesItsOldestLinesOnlyPastItsBounds) {
    const struct {
        const char* what;
        int replyChars, before, added, firstKept, kept;
    } cases[] = {
        {"one line short of the line bound, then one", 0, 9999, 1, 0, 10000},
        {"a full log, then one", 0, 10000, 1, 1, 10000},
        {"a batch across the line bound", 0, 9990, 20, 10, 10000},
        {"one batch more than the log holds", 0, 0, 10001, 1, 10000},
        {"one reply short of the character bound, then one", 4095, 4095, 1, 0, 4096},
        {"at the character bound, then one", 4095, 4096, 1, 1, 4096},
    };
    for (const auto& c : cases) {
        auto w = Open();
        const auto reply = [&](int i) {
            QString text = QStringLiteral("line %1 ").arg(i);
            return c.replyChars > 0 ? text.leftJustified(c.replyChars, QLatin1Char('.')) : text;
        };
        int next = 0;
        for (int batch : {c.before, c.added}) {
            for (int i = 0; i < batch; ++i)
                w->AppendLog(reply(next++));
            w->FlushLog();
        }
        const QTextDocument* doc = w->LeftColumn.Memo1->document();
        EXPECT_EQ(doc->blockCount(), c.kept) << c.what;
        EXPECT_LE(doc->characterCount(), TReceiveLog::kMaxChars) << c.what;
        EXPECT_EQ(doc->firstBlock().text(), reply(c.firstKept)) << c.what;
        EXPECT_EQ(doc->lastBlock().text(), reply(next - 1)) << c.what;
    }
}

// Appends to a full log leave its vertical scroll bar as it was, range, place and picture: at the
// end the log shows each newest line without the bar being painted again, and scrolled back by
// the operator it keeps the operator's place.
TEST_F(Window, AppendsToAFullLogLeaveItsScrollBarAlone) {
    auto w = Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QPlainTextEdit* memo = w->LeftColumn.Memo1;
    QScrollBar* bar = memo->verticalScrollBar();
    int next = 0;
    const auto line = [](int i) { return QStringLiteral("[1 02 +%1 -00022 +01001]").arg(i, 6); };
    TPaintCount barPaints, textPaints;
    bar->installEventFilter(&barPaints);
    memo->viewport()->installEventFilter(&textPaints);
    // Each append, and the window's paint that shows it (the bar's too, had it changed).
    const auto add = [&](int count) {
        for (int i = 0; i < count; ++i)
            w->AppendLog(line(next++));
        const int painted = textPaints.paints;
        w->FlushLog();
        EXPECT_TRUE(QTest::qWaitFor([&] { return textPaints.paints > painted; }, 5000));
    };
    const auto lastShown = [&] {
        return memo->cursorForPosition(QPoint(4, memo->viewport()->height() - 4)).block().text();
    };
    add(TReceiveLog::kMaxLines);
    ASSERT_EQ(bar->value(), bar->maximum());
    const int maximum = bar->maximum();
    const int page = bar->pageStep();
    // What the window still had to do for its first showing (an activation, a late expose)
    // repaints every control once, the bar among them: that is over before the count starts.
    QTest::qWait(200);
    barPaints.paints = 0;
    for (int count : {1, 40, 400}) {
        add(count);
        EXPECT_EQ(lastShown(), line(next - 1)) << count << " lines";
        EXPECT_EQ(bar->value(), maximum) << count << " lines";
    }
    EXPECT_EQ(bar->maximum(), maximum);
    EXPECT_EQ(bar->pageStep(), page);
    EXPECT_EQ(barPaints.paints, 0);

    bar->setValue(maximum / 2);
    QCoreApplication::processEvents();
    for (int count : {1, 40, 400}) {
        add(count);
        EXPECT_EQ(bar->value(), maximum / 2) << count << " lines";
        EXPECT_EQ(bar->maximum(), maximum) << count << " lines";
    }
}

// The operator may type into a full log while replies stream in: the typed text stays in its
// line, the caret and a selection stay on the text they were on, and the bounds hold with the
// operator's lines counted like replies.
TEST_F(Window, TheOperatorsEditInAFullLogOutlastsTheStream) {
    auto w = Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QPlainTextEdit* memo = w->LeftColumn.Memo1;
    const QTextDocument* doc = memo->document();
    int next = 0;
    const auto line = [](int i) { return QStringLiteral("line %1").arg(i); };
    const auto add = [&](int count) {
        for (int i = 0; i < count; ++i)
            w->AppendLog(line(next++));
        w->FlushLog();
        QCoreApplication::processEvents();
    };
    add(TReceiveLog::kMaxLines);
    memo->setFocus();
    QTextCursor caret(doc->findBlockByNumber(5000));
    caret.movePosition(QTextCursor::EndOfBlock);
    memo->setTextCursor(caret);
    QTest::keyClicks(memo, QStringLiteral(" noted"));
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("cable A"));
    // The typed line took the place of the oldest.
    ASSERT_EQ(doc->blockCount(), TReceiveLog::kMaxLines);
    ASSERT_EQ(doc->firstBlock().text(), line(1));

    add(100);
    EXPECT_EQ(doc->blockCount(), TReceiveLog::kMaxLines);
    EXPECT_EQ(doc->firstBlock().text(), line(101));
    EXPECT_EQ(doc->lastBlock().text(), line(next - 1));
    EXPECT_EQ(doc->findBlockByNumber(4899).text(), line(5000) + QStringLiteral(" noted"));
    EXPECT_EQ(memo->textCursor().block().blockNumber(), 4900);
    EXPECT_EQ(memo->textCursor().block().text(), QStringLiteral("cable A"));
    EXPECT_EQ(memo->textCursor().positionInBlock(), 7);

    QTextCursor selection(doc->findBlockByNumber(4899));
    selection.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    memo->setTextCursor(selection);
    for (int batch = 0; batch < 3; ++batch)
        add(400);
    EXPECT_EQ(doc->blockCount(), TReceiveLog::kMaxLines);
    EXPECT_EQ(memo->textCursor().selectedText(), line(5000) + QStringLiteral(" noted"));
    EXPECT_EQ(memo->textCursor().block().blockNumber(), 4899 - 1200);
}

// A stream into a full log repaints its text, never the log's frame or the canvas beneath it, and
// its scroll bars still look as the style draws them.
TEST_F(Window, AppendsToAFullLogPaintOnlyTheTextAndTheBars) {
    auto w = Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QPlainTextEdit* memo = w->LeftColumn.Memo1;
    int next = 0;
    const auto add = [&](int count) {
        for (int i = 0; i < count; ++i)
            w->AppendLog(QStringLiteral("[1 02 +%1 -00022 +01001]").arg(next++, 5, 10, QChar('0')));
        QTest::qWait(80); // past the log's append spacing
    };
    add(10000);
    TPaintCount behind, text;
    memo->installEventFilter(&behind);
    memo->parentWidget()->installEventFilter(&behind);
    memo->viewport()->installEventFilter(&text);
    for (int batch = 0; batch < 5; ++batch)
        add(40);
    EXPECT_GT(text.paints, 0);
    EXPECT_EQ(behind.paints, 0);

    // The bar's picture, against the style's own drawing over the window colour.
    QScrollBar* bar = memo->verticalScrollBar();
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    QImage expected(bar->size(), QImage::Format_RGB32);
    expected.fill(bar->palette().window().color());
    {
        QPainter painter(&expected);
        bar->style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, bar);
    }
    EXPECT_EQ(bar->grab().toImage().convertToFormat(QImage::Format_RGB32), expected);
}

// The chart history's bound of the operator's (kuvar.conf) holds in the window: at it the AC
// chart forgets its oldest points, goes on with the newest, and panel 0 says so once.
TEST_F(Window, TheChartHistoryKeepsToTheBoundInThePreferencesAndSaysSoOnce) {
    paths.preferencesFile = dir.filePath(QStringLiteral("kuvar.conf"));
    QFile conf(paths.preferencesFile);
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write("[History]\nMaxMegabytes=3\n");
    conf.close();
    auto w = Open();
    const auto history = charts::THistoryFile::Shared();
    EXPECT_EQ(history->LimitBytes(), 3 << 20) << "less than 1 GB free here?";
    charts::TChart& chart = w->AcPage.Chart().Chart();
    const auto chunk = static_cast<qint64>(history->ChunkValues());
    const qint64 before = history->FileBytesInUse();
    const qint64 rows = 2 * chunk + 1000;
    w->SetStatusText(0, QString());
    for (qint64 i = 0; i < rows; ++i)
        chart.AddRow({double(i), -double(i), 0.5});
    const QString message = w->StatusText(0);
    EXPECT_TRUE(message.startsWith(QStringLiteral(
        "Chart history reached its limit of 3 MB: the oldest points are dropped - ")))
        << message.toStdString();
    // Below so small a bound each line keeps its newest chunk whole besides the one it fills.
    const qint64 lines = 4; // the times and three series
    EXPECT_LE(history->FileBytesInUse() - before, lines * 2 * chunk * qint64(sizeof(double)));
    EXPECT_EQ(chart.Series(0).Values().First(), chunk);
    EXPECT_EQ(chart.Series(1).YValue(int(rows - 1)), -double(rows - 1));
    w->SetStatusText(0, QString());
    for (qint64 i = rows; i < rows + chunk; ++i)
        chart.AddRow({double(i), -double(i), 0.5});
    EXPECT_EQ(w->StatusText(0).toStdString(), "") << "said once";
    EXPECT_EQ(chart.Series(0).Values().First(), 2 * chunk);
    chart.ClearPoints();
    history->SetMaxBytes(0);
}
