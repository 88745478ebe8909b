// SPDX-License-Identifier: GPL-3.0-or-later
// The window on Windows, as an operator uses it, against the module simulator behind the COM
// port KUVAR_TEST_COM (scripts/test-windows.sh runs it under Wine on a virtual X server, with
// the port mapped to the Linux simulator's pseudo-terminal): connect, ID Find, Start, the stream
// on the displays and in the log, and the close writing UserSet.dat beside the program.
#include "app/app_exception.h"
#include "app/app_paths.h"
#include "app/main_window.h"
#include "app/platform_start.h"
#include "tests/e2e/window_driver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

using namespace kuvar;

namespace {

void Click(QWidget* button) {
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

TEST(WindowsWindow, ConnectFindStartAndCloseKeepTheSettingsBesideTheProgram) {
    const QString port = qEnvironmentVariable("KUVAR_TEST_COM");
    if (port.isEmpty())
        GTEST_SKIP() << "needs KUVAR_TEST_COM, a COM port with the AC simulator behind it";
    // The pictures lie beside the program in a folder it may write: the settings go there too.
    const TAppPaths paths = DefaultAppPaths();
    const QString beside =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("UserSet.dat"));
    ASSERT_EQ(QFileInfo(paths.settingsFile).absoluteFilePath(),
              QFileInfo(beside).absoluteFilePath());
    QFile::remove(beside);

    TBoxAnswerer boxes;
    auto window = std::make_unique<TfKUVAR>(paths);
    TfKUVAR& w = *window;
    w.show();
    w.TopPanel.ePortNo->setEditText(port);
    w.TopPanel.cbBaudrate->setEditText(QStringLiteral("115200"));
    Click(w.TopPanel.btConnect);
    ASSERT_TRUE(WaitFor([&] { return w.Link->PortOpen(); }, 10000));

    Click(w.AcPage.TestSeam().btACIDFind);
    EXPECT_EQ(w.AcPage.TestSeam().eID->text(), QStringLiteral("1"));
    EXPECT_TRUE(w.AcPage.TestSeam().edACVersion->text().contains(QStringLiteral("KUVAR-AC")))
        << w.AcPage.TestSeam().edACVersion->text().toStdString();

    Click(w.AcPage.StartButton());
    ASSERT_TRUE(WaitFor([&] { return w.AcPage.Chart().Chart().Series(0).Count() >= 20; }, 20000));
    // The module stands near 1 g on its Z axis; its frames are in the log.
    EXPECT_GT(w.AcPage.TestSeam().ssACZ->Value(), 800);
    EXPECT_LT(w.AcPage.TestSeam().ssACZ->Value(), 1200);
    EXPECT_TRUE(WaitFor(
        [&] { return w.LeftColumn.Memo1->toPlainText().contains(QStringLiteral("[1 02 ")); },
        5000));

    w.close();
    window.reset();
    QFile saved(beside);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray record = saved.readAll();
    EXPECT_EQ(record.size(), 715);
    EXPECT_TRUE(record.contains(port.toLatin1())) << "the port is kept for the next start";
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    TKuvarApplication app(argc, argv);
    InstallPlatformFaces();
    return RUN_ALL_TESTS();
}
