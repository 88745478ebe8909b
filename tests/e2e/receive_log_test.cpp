// SPDX-License-Identifier: GPL-3.0-or-later
// What the receive log shows of a simulated module, with the options of its context menu, and
// what Save Log writes of it.
#include "tests/e2e/sim_process.h"
#include "tests/e2e/window_driver.h"

#include "modules/wire_text.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QMenu>
#include <QRegularExpression>
#include <QSettings>

#include <gtest/gtest.h>

using namespace kuvar;

namespace {

// The window keeps its kuvar.conf in the test's folder.
struct TKeptWindow {
    explicit TKeptWindow(const QString& folder)
        : window(TAppPaths{folder + QStringLiteral("/UserSet.dat"), QStringLiteral(KUVAR_PICTURES),
                           folder + QStringLiteral("/kuvar.conf")}) {
        window.show();
    }
    TfKUVAR window;
};

class ReceiveLog : public ::testing::Test {
protected:
    QTemporaryDir simDir;
    QTemporaryDir confDir;
    TSimProcess sim{QStringLiteral("ac"), simDir.filePath(QStringLiteral("ac"))};
    TBoxAnswerer boxes;
    std::unique_ptr<TKeptWindow> kept = std::make_unique<TKeptWindow>(confDir.path());
    TfKUVAR* w = &kept->window;

    void SetUp() override {
        ASSERT_TRUE(sim.Started());
        ASSERT_TRUE(Open());
    }
    bool Open() {
        w->TopPanel.ePortNo->setEditText(sim.Link());
        w->TopPanel.cbBaudrate->setEditText(QStringLiteral("115200"));
        Click(w->TopPanel.btConnect);
        return w->Link->PortOpen();
    }
    void Click(QWidget* button) {
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    }
    // Chooses the named entry of Memo1's context menu, as the operator does.
    void Choose(const char* action) {
        bool found = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            if (auto* a = menu->findChild<QAction*>(QLatin1String(action))) {
                found = true;
                a->trigger();
            }
            menu->close();
        });
        poll.start(5);
        emit w->LeftColumn.Memo1->customContextMenuRequested(QPoint(10, 10));
        EXPECT_TRUE(found) << action;
    }
    bool Checked(const char* action) {
        bool checked = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                if (auto* a = menu->findChild<QAction*>(QLatin1String(action)))
                    checked = a->isChecked();
                menu->close();
            }
        });
        poll.start(5);
        emit w->LeftColumn.Memo1->customContextMenuRequested(QPoint(10, 10));
        return checked;
    }
    // The manual line's command, and the lines the log shows once its reply is there.
    QStringList Send(const QString& command, const QString& until) {
        const int from = Lines().size();
        w->LeftColumn.edSend1->setText(command);
        Click(w->LeftColumn.bt360Send1);
        EXPECT_TRUE(WaitFor(
            [&] {
                w->FlushLog();
                return Lines().mid(from).join(QLatin1Char('\n')).contains(until);
            },
            5000))
            << Lines().join(QLatin1Char('|')).toStdString();
        return Lines().mid(from);
    }
    QStringList Lines() const {
        const QString text = w->LeftColumn.Memo1->toPlainText();
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }
    static QString Hex(const QString& text) {
        return QString::fromLatin1(
            QByteArray::fromStdString(modules::ToWire(text)).toHex(' ').toUpper());
    }
};

const QRegularExpression kStamp(QStringLiteral("^(\\d\\d):(\\d\\d):(\\d\\d)\\.(\\d\\d\\d) "));

} // namespace

// Off, as at first start: each reply is its text alone; nothing that was sent is shown.
TEST_F(ReceiveLog, ShowsTheRepliesAloneUntilAnOptionIsChosen) {
    for (const char* option : {"actLogTimeStamps", "actLogSentFrames", "actLogHexReplies"})
        EXPECT_FALSE(Checked(option)) << option;
    const QStringList lines = Send(QStringLiteral("<1 VER>"), QStringLiteral("KUVAR-AC"));
    ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("[1 VER KUVAR-AC"))) << lines[0].toStdString();
}

// Time stamps: each reply's local arrival time, to the millisecond, rising; off again, gone.
TEST_F(ReceiveLog, TimeStampsGiveEachReplyItsLocalArrivalTime) {
    Choose("actLogTimeStamps");
    const QDateTime before = QDateTime::currentDateTime();
    QStringList lines;
    for (int i = 0; i < 3; ++i)
        lines += Send(QStringLiteral("<1 VER>"), QStringLiteral("KUVAR-AC"));
    const QDateTime after = QDateTime::currentDateTime();
    ASSERT_EQ(lines.size(), 3);
    QTime previous;
    for (const QString& line : lines) {
        const auto match = kStamp.match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        EXPECT_TRUE(line.mid(match.capturedLength()).startsWith(QStringLiteral("[1 VER KUVAR-AC")));
        const QTime at(match.captured(1).toInt(), match.captured(2).toInt(),
                       match.captured(3).toInt(), match.captured(4).toInt());
        // Within the test's own readings of the local clock (a second either side for the
        // run's clock, read once at start).
        EXPECT_GE(at.msecsSinceStartOfDay() + 1000, before.time().msecsSinceStartOfDay());
        EXPECT_LE(at.msecsSinceStartOfDay(), after.time().msecsSinceStartOfDay() + 1000);
        if (previous.isValid())
            EXPECT_GT(at, previous) << "each reply came after the one before";
        previous = at;
    }
    Choose("actLogTimeStamps");
    const QStringList plain = Send(QStringLiteral("<1 VER>"), QStringLiteral("KUVAR-AC"));
    ASSERT_EQ(plain.size(), 1);
    EXPECT_FALSE(kStamp.match(plain[0]).hasMatch()) << plain[0].toStdString();
}

// Sent frames: every frame a command writes, marked TX, each before the reply it asked for
// (marked RX), in the order of the line.
TEST_F(ReceiveLog, SentFramesStandInOrderWithTheReplies) {
    Choose("actLogSentFrames");
    const QStringList manual = Send(QStringLiteral("<1 VER>"), QStringLiteral("KUVAR-AC"));
    ASSERT_EQ(manual.size(), 2) << manual.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(manual[0], QStringLiteral("TX ") + w->LeftColumn.leSendMessage->text().chopped(1));
    EXPECT_TRUE(manual[1].startsWith(QStringLiteral("RX [1 VER KUVAR-AC")))
        << manual[1].toStdString();

    // ID Find: the ID, the scale, the stop and the version, each answered before the next.
    const int from = Lines().size();
    Click(w->AcPage.TestSeam().btACIDFind);
    w->FlushLog();
    const QStringList lines = Lines().mid(from);
    QStringList sent;
    QString last;
    for (const QString& line : lines) {
        ASSERT_TRUE(line.startsWith(QStringLiteral("TX <")) ||
                    line.startsWith(QStringLiteral("RX [")))
            << line.toStdString();
        if (line.startsWith(QStringLiteral("TX"))) {
            // Each query is answered before the next frame goes (STOP is not waited for).
            EXPECT_FALSE(last.startsWith(QStringLiteral("TX")) &&
                         !last.contains(QStringLiteral("STOP")))
                << "no reply between " << last.toStdString() << " and " << line.toStdString();
            sent << line.mid(3).section(QLatin1Char('>'), 0, 0) + QLatin1Char('>');
        }
        last = line;
    }
    EXPECT_EQ(sent, (QStringList{QStringLiteral("<0 ID>"), QStringLiteral("<1 SCALE>"),
                                 QStringLiteral("<1 STOP>"), QStringLiteral("<1 VER>")}));
    EXPECT_TRUE(last.startsWith(QStringLiteral("RX [1 VER KUVAR-AC"))) << last.toStdString();
}

// Hex: the reply's bytes, exactly; the text again once it is off.
TEST_F(ReceiveLog, HexShowsTheBytesOfEachReply) {
    const QStringList text = Send(QStringLiteral("<1 VER>"), QStringLiteral("KUVAR-AC"));
    ASSERT_EQ(text.size(), 1);
    Choose("actLogHexReplies");
    const QStringList hex = Send(QStringLiteral("<1 VER>"), Hex(QStringLiteral("KUVAR-AC")));
    ASSERT_EQ(hex.size(), 1);
    EXPECT_EQ(hex[0], Hex(text[0]));
    Choose("actLogHexReplies");
    EXPECT_EQ(Send(QStringLiteral("<1 VER>"), QStringLiteral("KUVAR-AC")), text);
}

// The choices are kept in kuvar.conf and stand at the next start.
TEST_F(ReceiveLog, ChoicesAreKeptForTheNextStart) {
    Choose("actLogSentFrames");
    Choose("actLogHexReplies");
    QSettings conf(confDir.filePath(QStringLiteral("kuvar.conf")), QSettings::IniFormat);
    EXPECT_TRUE(conf.value(QStringLiteral("Log/SentFrames")).toBool());
    EXPECT_TRUE(conf.value(QStringLiteral("Log/HexReplies")).toBool());
    EXPECT_FALSE(conf.value(QStringLiteral("Log/TimeStamps")).toBool());
    kept.reset();
    kept = std::make_unique<TKeptWindow>(confDir.path());
    w = &kept->window;
    ASSERT_TRUE(Open());
    EXPECT_TRUE(Checked("actLogSentFrames"));
    EXPECT_TRUE(Checked("actLogHexReplies"));
    EXPECT_FALSE(Checked("actLogTimeStamps"));
    const QStringList lines = Send(QStringLiteral("<1 VER>"), QStringLiteral("RX 5B 31"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("TX <1 VER>")));
}

// Save Log writes the lines as shown, options and all, and says where and how many.
TEST_F(ReceiveLog, SaveLogWritesWhatIsShownAndSaysSo) {
    Choose("actLogTimeStamps");
    Choose("actLogSentFrames");
    Send(QStringLiteral("<1 VER>"), QStringLiteral("KUVAR-AC"));
    Send(QStringLiteral("<1 SCALE>"), QStringLiteral("RX [1"));
    const QString path = confDir.filePath(QStringLiteral("log.txt"));
    w->LogSaver->chooseFile = [&](QWidget*, const QString&) { return path; };
    w->LogSaver->SaveLogClick();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList shown = Lines();
    EXPECT_EQ(QString::fromLatin1(file.readAll()),
              shown.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    EXPECT_EQ(shown.size(), 4);
    EXPECT_EQ(w->StatusText(0), QStringLiteral("Log saved: %1 (4 lines)").arg(path));
}
