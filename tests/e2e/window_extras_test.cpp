// SPDX-License-Identifier: GPL-3.0-or-later
// Smaller helps of the window: the whole port path in Port No's tip, and the chart export that
// offers the format and folder it last wrote, also after a restart.
#include "tests/e2e/window_driver.h"

#include "charts/export_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace kuvar;

namespace {

std::unique_ptr<TfKUVAR> KeptWindow(const QTemporaryDir& dir) {
    auto w = std::make_unique<TfKUVAR>(TAppPaths{dir.filePath(QStringLiteral("UserSet.dat")),
                                                 QStringLiteral(KUVAR_PICTURES),
                                                 dir.filePath(QStringLiteral("kuvar.conf"))});
    w->show();
    return w;
}

// Opens the export dialog with button, lets act work in it, and closes it.
void InExportDialog(QWidget* button, const std::function<void(charts::TChartExportDialog&)>& act) {
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<charts::TChartExportDialog*>(QApplication::activeModalWidget());
        if (!dialog || seen)
            return;
        seen = true;
        act(*dialog);
        dialog->reject();
    });
    poll.start(5);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    EXPECT_TRUE(seen);
}

QString PathIn(charts::TChartExportDialog& dialog) {
    return dialog.findChild<QLineEdit*>(QStringLiteral("edExportFile"))->text();
}

} // namespace

TEST(WindowExtras, PortNoShowsItsWholePathInItsTip) {
    TWindowFixture fixture;
    auto* port = fixture.window->TopPanel.ePortNo;
    const QString path =
        QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A9XK2LQ3-if00-port0");
    port->setEditText(path);
    EXPECT_EQ(port->toolTip(), path);
    EXPECT_EQ(port->size(), QSize(61, 21)) << "the box keeps its size";
}

TEST(WindowExtras, ChartExportOffersTheLastFormatAndFolder) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("charts"));
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        auto w = KeptWindow(dir);
        InExportDialog(w->AcPage.ChartSaveButton(), [&](charts::TChartExportDialog& dialog) {
            EXPECT_EQ(dialog.Format(), charts::TExportFormat::Png) << "at first the first format";
            auto* format = dialog.findChild<QComboBox*>(QStringLiteral("cbExportFormat"));
            format->setCurrentIndex(format->findData(static_cast<int>(charts::TExportFormat::Csv)));
            dialog.findChild<QLineEdit*>(QStringLiteral("edExportFile"))
                ->setText(QDir(folder).filePath(QStringLiteral("run1.csv")));
            EXPECT_TRUE(dialog.Save());
        });
        ASSERT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("run1.csv"))));
        // The other page's export offers them too.
        InExportDialog(w->GyPage.ChartSaveButton(), [&](charts::TChartExportDialog& dialog) {
            EXPECT_EQ(dialog.Format(), charts::TExportFormat::Csv);
            EXPECT_EQ(QFileInfo(PathIn(dialog)).absolutePath(), folder);
            EXPECT_EQ(QFileInfo(PathIn(dialog)).suffix(), QStringLiteral("csv"));
        });
    }
    auto w = KeptWindow(dir);
    InExportDialog(w->AcPage.ChartSaveButton(), [&](charts::TChartExportDialog& dialog) {
        EXPECT_EQ(dialog.Format(), charts::TExportFormat::Csv) << "kept in kuvar.conf";
        EXPECT_EQ(QFileInfo(PathIn(dialog)).absolutePath(), folder);
    });
    // A dialog closed without a save changes nothing; a folder that has gone is not offered.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    InExportDialog(w->AcPage.ChartSaveButton(), [&](charts::TChartExportDialog& dialog) {
        EXPECT_EQ(dialog.Format(), charts::TExportFormat::Csv);
        EXPECT_EQ(QFileInfo(PathIn(dialog)).absolutePath(), QDir::homePath());
    });
}
