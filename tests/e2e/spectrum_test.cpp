// SPDX-License-Identifier: GPL-3.0-or-later
// The KUVAR-AC spectrum view against a simulated accelerometer shaken at a known frequency.
#include "tests/e2e/sim_process.h"
#include "tests/e2e/window_driver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace kuvar;

namespace {

class AcSpectrum : public ::testing::Test {
protected:
    QTemporaryDir simDir;
    TWindowFixture fixture;
    TfKUVAR& w = *fixture.window;

    modules::TAcSpectrumDialog& Open() {
        fixture.ClickButton(w.AcPage.SpectrumButton());
        EXPECT_TRUE(w.AcSpectrum && w.AcSpectrum->isVisible());
        return *w.AcSpectrum;
    }
};

} // namespace

// 37.5 Hz at 120 mg on Z, sampled as fast as the line carries the frames: the peak of Z is that
// vibration (within a bin, within 10 %), X and Y show only the board's slow tilt, and the text
// a screen reader gets is the one shown.
TEST_F(AcSpectrum, FindsTheSimulatedVibration) {
    TSimProcess sim(QStringLiteral("ac"), simDir.filePath(QStringLiteral("ac")),
                    {QStringLiteral("--vibrate"), QStringLiteral("37.5:120"),
                     QStringLiteral("--interval"), QStringLiteral("1")});
    ASSERT_TRUE(sim.Started());
    ASSERT_TRUE(fixture.OpenPort(sim.Link()));
    auto& view = Open();
    view.SetPoints(2048);
    EXPECT_EQ(view.PeakLabels[2]->text(), QStringLiteral("Z: -"));
    fixture.ClickButton(w.AcPage.StartButton());
    ASSERT_TRUE(WaitFor([&] { return view.Peak(2).amplitude > 0; }, 60000))
        << view.RateLabel->text().toStdString();
    view.HoldBox->setChecked(true);

    const modules::TSpectrumPeak z = view.Peak(2);
    EXPECT_NEAR(z.hz, 37.5, view.BinHz()) << view.RateLabel->text().toStdString();
    EXPECT_NEAR(z.amplitude, 120, 12);
    for (int axis : {0, 1})
        EXPECT_LT(view.Peak(axis).hz, 2.0) << "axis " << axis;
    const QString text = view.PeakLabels[2]->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Z: 37.")) && text.endsWith(QStringLiteral(" mg")))
        << text.toStdString();
    EXPECT_EQ(view.PeakLabels[2]->accessibleName(), text);
    EXPECT_TRUE(view.RateLabel->text().contains(QStringLiteral("Hz sampling")));
    EXPECT_TRUE(view.RateLabel->text().contains(QStringLiteral("2048")));

    // Held, it keeps its picture while the stream goes on.
    const auto pushed = w.Views->AcView.Samples.Pushed();
    ASSERT_TRUE(WaitFor([&] { return w.Views->AcView.Samples.Pushed() > pushed + 200; }, 20000));
    view.Refresh();
    EXPECT_EQ(view.PeakLabels[2]->text(), text);
    EXPECT_EQ(view.Peak(2).amplitude, z.amplitude);

    // The chart's Hold holds it as well, and it says so; live again, it goes on.
    charts::TChartNavigation& chart = w.AcPage.Chart().Navigation();
    EXPECT_FALSE(view.ChartHeldLabel->isVisible());
    chart.Hold();
    view.HoldBox->setChecked(false);
    EXPECT_TRUE(view.ChartHeldLabel->isVisible());
    const auto pushedHeld = w.Views->AcView.Samples.Pushed();
    ASSERT_TRUE(
        WaitFor([&] { return w.Views->AcView.Samples.Pushed() > pushedHeld + 200; }, 20000));
    view.Refresh();
    EXPECT_EQ(view.PeakLabels[2]->text(), text);
    EXPECT_EQ(view.Peak(2).amplitude, z.amplitude);
    chart.Live();
    EXPECT_FALSE(view.ChartHeldLabel->isVisible());
    EXPECT_FALSE(view.Frozen());
}

// The length is kept in kuvar.conf; the button closes the open view; before the points are
// there it says how many it waits for.
TEST(AcSpectrumLength, IsKeptAndWaitsForItsPoints) {
    QTemporaryDir dir;
    const TAppPaths paths{dir.filePath(QStringLiteral("UserSet.dat")),
                          QStringLiteral(KUVAR_PICTURES),
                          dir.filePath(QStringLiteral("kuvar.conf"))};
    auto open = [&paths] {
        auto w = std::make_unique<TfKUVAR>(paths);
        w->show();
        QTest::mouseClick(w->AcPage.SpectrumButton(), Qt::LeftButton);
        return w;
    };
    {
        auto w = open();
        ASSERT_TRUE(w->AcSpectrum && w->AcSpectrum->isVisible());
        auto& view = *w->AcSpectrum;
        EXPECT_EQ(view.PointsBox->count(), 9); // 256 .. 65,536
        view.SetPoints(65536);
        EXPECT_EQ(view.Points(), 65536);
        EXPECT_TRUE(view.RateLabel->text().contains(QStringLiteral("0 of 65536")))
            << view.RateLabel->text().toStdString();
        QTest::mouseClick(w->AcPage.SpectrumButton(), Qt::LeftButton);
        EXPECT_FALSE(view.isVisible());
        ASSERT_TRUE(w->close());
    }
    auto w = open();
    ASSERT_TRUE(w->AcSpectrum);
    EXPECT_EQ(w->AcSpectrum->Points(), 65536);
    EXPECT_TRUE(w->close());
}
