// SPDX-License-Identifier: GPL-3.0-or-later
// The window on Windows, as an operator uses it, against the module simulator behind the COM
// port KUVAR_TEST_COM (scripts/test-windows.sh runs it under Wine on a virtual X server, with
// the port mapped to the Linux simulator's pseudo-terminal): connect, ID Find, Start, the stream
// on the displays and in the log, and the close writing UserSet.dat beside the program; and,
// against the attitude module, the picture of the window as it shows a stream.
#include "app/app_exception.h"
#include "app/app_paths.h"
#include "app/main_window.h"
#include "app/platform_start.h"
#include "tests/e2e/window_driver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using namespace kuvar;

namespace {

void Click(QWidget* button) {
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

// The window shown and connected to port at 115200 as an operator does it; false if the port
// did not open.
bool ShowConnected(TfKUVAR& w, const QString& port) {
    w.show();
    w.TopPanel.ePortNo->setEditText(port);
    w.TopPanel.cbBaudrate->setEditText(QStringLiteral("115200"));
    Click(w.TopPanel.btConnect);
    return WaitFor([&] { return w.Link->PortOpen(); }, 10000);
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
    ASSERT_TRUE(ShowConnected(w, port));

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

// The window on the attitude module's page with its stream running, pictured from the screen
// (KUVAR_TEST_SHOT names the file): its Korean captions are drawn by this platform's faces.
TEST(WindowsWindow, PictureOfTheAttitudePageStreaming) {
    const QString port = qEnvironmentVariable("KUVAR_TEST_COM");
    const QString shot = qEnvironmentVariable("KUVAR_TEST_SHOT");
    if (port.isEmpty() || shot.isEmpty())
        GTEST_SKIP() << "needs KUVAR_TEST_COM with the GY simulator behind it and KUVAR_TEST_SHOT";
    TBoxAnswerer boxes;
    auto window = std::make_unique<TfKUVAR>(DefaultAppPaths());
    TfKUVAR& w = *window;
    ASSERT_TRUE(ShowConnected(w, port));
    Click(w.TopPanel.btGY);
    Click(w.GyPage.TestSeam().btGYIDfind);
    Click(w.GyPage.StartButton());
    ASSERT_TRUE(WaitFor([&] { return w.GyPage.Chart().Chart().Series(0).Count() >= 150; }, 30000));
    WaitFor([] { return false; }, 300);
    const QPixmap picture = w.screen()->grabWindow(0);
    EXPECT_TRUE(picture.save(shot)) << shot.toStdString();
    w.close();
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    TKuvarApplication app(argc, argv);
    InstallPlatformFaces();
    return RUN_ALL_TESTS();
}
