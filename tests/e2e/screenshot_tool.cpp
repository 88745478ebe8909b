// SPDX-License-Identifier: GPL-3.0-or-later
// Drives the real window against running simulators as an operator would and saves what it
// shows: kuvar_screenshot OUT.png [ac|gy] [PORT] [SECONDS] [rec|spectrum|-] [nav]. Used for the
// README's pictures and for looking at the window after a change. "spectrum" opens the KUVAR-AC
// spectrum view too and saves it beside OUT.png as OUT-spectrum.png. "nav": the chart held, zoomed
// out by two wheel notches, with the cursor readout at the middle of the plot.
#include "app/app_exception.h"
#include "charts/strip_chart.h"
#include "tests/e2e/window_driver.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <cstdio>

using namespace kuvar;

int main(int argc, char** argv) {
    TKuvarApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    if (argc < 2) {
        std::fprintf(
            stderr,
            "usage: kuvar_screenshot OUT.png [ac|gy] [PORT] [SECONDS] [rec|spectrum|-] [nav]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const bool gy = argc > 2 && QString::fromLatin1(argv[2]) == QStringLiteral("gy");
    const QString port = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    const int seconds = argc > 4 ? QString::fromLatin1(argv[4]).toInt() : 3;
    // "rec": the picture shows a recording running (into a temporary folder).
    const bool record = argc > 5 && QString::fromLatin1(argv[5]) == QStringLiteral("rec");
    const bool spectrum = argc > 5 && QString::fromLatin1(argv[5]) == QStringLiteral("spectrum");
    const bool navigate = argc > 6 && QString::fromLatin1(argv[6]) == QStringLiteral("nav");
    QTemporaryDir recordings;

    TWindowFixture fixture;
    TfKUVAR& w = *fixture.window;
    // The picture shows the design's client area whatever the size of the screen.
    WaitFor([] { return false; }, 50);
    w.resize(1133, 700);
    if (gy) {
        fixture.ClickButton(w.TopPanel.btGY);
    }
    if (!port.isEmpty() && fixture.OpenPort(port)) {
        fixture.ClickButton(gy ? static_cast<QWidget*>(w.GyPage.TestSeam().btGYIDfind)
                               : static_cast<QWidget*>(w.AcPage.TestSeam().btACIDFind));
        WaitFor([] { return false; }, 500);
        if (record) {
            w.Recorder->chooseFile = [&](QWidget*, const QString& offered) {
                return recordings.filePath(QFileInfo(offered).fileName());
            };
            fixture.ClickButton(w.TopPanel.btRecord);
        }
        fixture.ClickButton(gy ? static_cast<QWidget*>(w.GyPage.StartButton())
                               : static_cast<QWidget*>(w.AcPage.StartButton()));
    }
    if (spectrum)
        fixture.ClickButton(w.AcPage.SpectrumButton());
    WaitFor([] { return false; }, seconds * 1000);
    if (navigate) {
        charts::TStripChart& strip = gy ? *w.GyPage.TestSeam().Chart2 : *w.AcPage.TestSeam().Chart1;
        charts::TChart& chart = strip.Chart();
        const QPointF middle = chart.axisRect()->rect().center();
        QWheelEvent wheel(middle, chart.mapToGlobal(middle), QPoint(), QPoint(0, -240),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&chart, &wheel);
        chart.RepaintNow();
        QMouseEvent move(QEvent::MouseMove, middle, chart.mapToGlobal(middle), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&chart, &move);
        WaitFor([] { return false; }, 1000);
    }
    bool saved = w.grab().save(out);
    if (spectrum && w.AcSpectrum) {
        const QFileInfo file(out);
        saved = w.AcSpectrum->grab().save(file.path() + QLatin1Char('/') + file.completeBaseName() +
                                          QStringLiteral("-spectrum.png")) &&
                saved;
    }
    std::printf("%s %s\n", saved ? "saved" : "could not save", qPrintable(out));
    return saved ? 0 : 1;
}
