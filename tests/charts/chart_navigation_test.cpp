// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/guard.h"
#include "charts/chart_navigation.h"
#include "charts/history_file.h"
#include "charts/strip_chart.h"

#include <QApplication>
#include <QDateTime>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace kuvar;
using kuvar::charts::TStripChart;
using kuvar::charts::TStripChartConfig;

namespace kuvar::charts {
void PrintTo(const TStripChartConfig& config, std::ostream* os);
} // namespace kuvar::charts

namespace {

// The first frame's arrival time; frame i arrives i * 5 ms later.
constexpr qint64 kStartMs = 1'765'000'000'000;

// A strip chart on its shown page with a history of synthetic frames: point i has the values
// (i, -i, i % 100) and arrives at kStartMs + 5 i.
class ChartNavigationTest : public ::testing::TestWithParam<TStripChartConfig> {
protected:
    ChartNavigationTest() : page(std::make_unique<QWidget>()) {
        page->resize(840, 610);
        strip = new TStripChart(GetParam(), page.get());
        SetAppExceptionHandler([this](const std::exception& e) { errors.push_back(e.what()); });
        page->show();
        strip->PageShown();
    }
    ~ChartNavigationTest() override { SetAppExceptionHandler(nullptr); }

    charts::TChart& Chart() { return strip->Chart(); }
    charts::TChartAxis& Bottom() { return Chart().BottomAxis(); }
    charts::TChartNavigation& Nav() { return strip->Navigation(); }

    void Frames(int n) {
        for (int k = 0; k < n; ++k) {
            const double i = Chart().Series(0).Count();
            strip->AppendChartPoints({i, -i, std::fmod(i, 100)},
                                     kStartMs + static_cast<qint64>(i) * 5);
        }
        Chart().RepaintNow();
    }
    std::pair<double, double> View() { return {Bottom().Minimum(), Bottom().Maximum()}; }
    // The pixel of the plot area where key lies, halfway down.
    QPointF At(double key) {
        Chart().RepaintNow();
        return QPointF(Chart().xAxis->coordToPixel(key), Chart().axisRect()->rect().center().y());
    }
    void Wheel(QPointF at, int notches, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWheelEvent wheel(at, Chart().mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&Chart(), &wheel);
        Chart().RepaintNow();
    }

    std::unique_ptr<QWidget> page;
    TStripChart* strip;
    std::vector<std::string> errors;
};

// Hold keeps the view still while frames go on arriving and the history grows; Live shows the
// window that a chart never held shows after the same frames.
TEST_P(ChartNavigationTest, HoldKeepsTheViewStillAndLiveFollowsTheWindowRuleAgain) {
    TStripChart live(GetParam(), nullptr);
    live.PageShown();
    auto feedBoth = [&](int n) {
        for (int k = 0; k < n; ++k) {
            const double i = Chart().Series(0).Count();
            live.AppendChartPoints({i, -i, 0});
        }
        Frames(n);
    };
    feedBoth(1000);
    const auto before = View();
    EXPECT_EQ(before, std::make_pair(699.0, 999.0));

    QTest::mouseClick(strip->HoldButton(), Qt::LeftButton);
    EXPECT_TRUE(Nav().Held());
    EXPECT_EQ(strip->HoldButton()->text(), QStringLiteral("Live"));
    feedBoth(500);
    EXPECT_EQ(View(), before) << "held, the view stays";
    EXPECT_EQ(Chart().Series(0).Count(), 1500) << "the history goes on";

    QTest::mouseClick(strip->HoldButton(), Qt::LeftButton);
    EXPECT_FALSE(Nav().Held());
    EXPECT_EQ(strip->HoldButton()->text(), QStringLiteral("Hold"));
    EXPECT_EQ(View(), std::make_pair(live.Chart().BottomAxis().Minimum(),
                                     live.Chart().BottomAxis().Maximum()));
    EXPECT_EQ(View(), std::make_pair(1199.0, 1499.0));
    feedBoth(10);
    EXPECT_EQ(View(), std::make_pair(1209.0, 1509.0)) << "live, it follows";

    // A held view also survives the gyro page's split of the append and the window move.
    Nav().Hold();
    Chart().AddRow({1, 2, 3});
    strip->UpdateChartWindow(strip->ViewQuantity());
    EXPECT_EQ(View(), std::make_pair(1209.0, 1509.0));
    EXPECT_TRUE(errors.empty());
}

// Every way of holding: the button, the space bar on the chart, the context menu; DATA and
// Clear give a live window again.
TEST_P(ChartNavigationTest, SpaceMenuDataAndClearSwitchBetweenHoldAndLive) {
    Frames(400);
    Chart().setFocus();
    QTest::keyClick(&Chart(), Qt::Key_Space);
    EXPECT_TRUE(Nav().Held());
    QTest::keyClick(&Chart(), Qt::Key_Space);
    EXPECT_FALSE(Nav().Held());

    QMenu menu;
    Nav().FillMenu(menu);
    ASSERT_FALSE(menu.actions().isEmpty());
    menu.actions().first()->trigger();
    EXPECT_TRUE(Nav().Held());

    strip->DataQuantityBox()->setText(QStringLiteral("100"));
    Frames(50);
    QTest::mouseClick(strip->DataButton(), Qt::LeftButton);
    EXPECT_FALSE(Nav().Held());
    EXPECT_EQ(View(), std::make_pair(349.0, 449.0));

    Nav().Hold();
    QTest::mouseClick(strip->ClearButton(), Qt::LeftButton);
    EXPECT_FALSE(Nav().Held());
    Frames(20);
    EXPECT_EQ(View(), std::make_pair(0.0, 19.0));
    EXPECT_TRUE(errors.empty());
}

// The wheel zooms the point axis about the mouse from ten points to the whole history and
// back, holding the view; the scroll bar, the arrow keys and dragging the plot move it.
TEST_P(ChartNavigationTest, WheelZoomsAndScrollBarKeysAndDragScroll) {
    Frames(100'000);
    Wheel(At(99'800), 1);
    EXPECT_TRUE(Nav().Held());
    auto [first, last] = View();
    EXPECT_NEAR(last - first, 300 * 0.8, 1e-6);
    EXPECT_LE(last, 99'999);

    Wheel(At(99'000), -200);
    EXPECT_EQ(View(), std::make_pair(0.0, 99'999.0)) << "the whole run";
    Wheel(At(50'000), 200);
    std::tie(first, last) = View();
    EXPECT_DOUBLE_EQ(last - first, charts::TChartNavigation::kFewestPoints);
    EXPECT_NEAR(first, 50'000, 10) << "about the mouse";

    // Whatever the zoom, the view lies inside the history.
    Nav().ScrollTo(-5);
    EXPECT_EQ(View().first, 0);
    Nav().ScrollTo(1e9);
    EXPECT_EQ(View().second, 99'999);

    Nav().ScrollTo(1000);
    Nav().ZoomPoints(100, 1000); // span 1000
    std::tie(first, last) = View();
    ASSERT_NEAR(last - first, 1000, 1e-6);
    Chart().RepaintNow();
    QScrollBar* bar = Nav().ScrollBar();
    EXPECT_EQ(bar->value(), static_cast<int>(std::lround(first)));
    EXPECT_EQ(bar->pageStep(), 1000);
    EXPECT_EQ(bar->maximum(), 99'999 - 1000);
    bar->setValue(40'000);
    EXPECT_EQ(View(), std::make_pair(40'000.0, 41'000.0));

    Chart().setFocus();
    QTest::keyClick(&Chart(), Qt::Key_Right);
    EXPECT_EQ(View(), std::make_pair(40'100.0, 41'100.0));
    QTest::keyClick(&Chart(), Qt::Key_Left);
    QTest::keyClick(&Chart(), Qt::Key_Left);
    EXPECT_EQ(View(), std::make_pair(39'900.0, 40'900.0));
    QTest::keyClick(&Chart(), Qt::Key_Home);
    EXPECT_EQ(View().first, 0);

    // Dragging the plot to the left by 100 pixels shows later points.
    Nav().ScrollTo(40'000);
    const QPointF from = At(40'500).toPoint();
    const double hundredPixels =
        Chart().xAxis->pixelToCoord(from.x() + 100) - Chart().xAxis->pixelToCoord(from.x());
    QTest::mousePress(&Chart(), Qt::LeftButton, Qt::NoModifier, from.toPoint());
    QMouseEvent move(QEvent::MouseMove, from - QPointF(100, 0), Chart().mapToGlobal(from),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Chart(), &move);
    QTest::mouseRelease(&Chart(), Qt::LeftButton, Qt::NoModifier,
                        (from - QPointF(100, 0)).toPoint());
    EXPECT_NEAR(View().first, 40'000 + hundredPixels, 1e-6);
    EXPECT_TRUE(errors.empty());
}

// Ctrl+wheel zooms the value axis about the value under the mouse, and the range boxes show
// the range in view.
TEST_P(ChartNavigationTest, CtrlWheelZoomsTheValueAxisIntoTheRangeBoxes) {
    Frames(500);
    charts::TChartAxis& left = Chart().LeftAxis();
    const double lo = left.Minimum();
    const double hi = left.Maximum();
    const QPointF at(At(450).x(), Chart().yAxis->coordToPixel(lo + (hi - lo) / 4));
    const double about = Chart().yAxis->pixelToCoord(at.y());
    Wheel(at, 1, Qt::ControlModifier);
    EXPECT_TRUE(Nav().Held());
    EXPECT_NEAR(left.Minimum(), about - (about - lo) * 0.8, 1e-3 * (hi - lo));
    EXPECT_NEAR(left.Maximum(), about + (hi - about) * 0.8, 1e-3 * (hi - lo));
    EXPECT_EQ(strip->LeftMaxBox()->text().toDouble(), left.Maximum());
    EXPECT_EQ(strip->LeftMinBox()->text().toDouble(), left.Minimum());
    EXPECT_EQ(View(), std::make_pair(199.0, 499.0)) << "the point axis stays";
    EXPECT_TRUE(errors.empty());
}

// The readout at a point names it, its arrival time and the values of the three lines; where
// a pixel covers many points it gives each line's least and greatest value among them.
TEST_P(ChartNavigationTest, ReadoutGivesThePointItsTimeAndValuesOrTheBand) {
    Frames(20'000);
    Nav().ScrollTo(1000);
    Nav().ZoomPoints(0.01, 1000); // 10 points over the plot's width
    ASSERT_EQ(View(), std::make_pair(1000.0, 1010.0));
    const qint64 point = 1004;
    const QString one = Nav().ReadoutAt(At(static_cast<double>(point)));
    const QString time = QDateTime::fromMSecsSinceEpoch(kStartMs + point * 5)
                             .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    const std::array<QString, 3> titles = {Chart().Series(0).Title(), Chart().Series(1).Title(),
                                           Chart().Series(2).Title()};
    EXPECT_EQ(one, QStringLiteral("Point %1   %2\n%3 %4   %5 %6   %7 %8")
                       .arg(point)
                       .arg(time, titles[0], QString::number(point), titles[1],
                            QString::number(-point), titles[2], QString::number(point % 100)));

    // Mouse over the plot: the readout shows that text; it goes when the mouse leaves.
    QMouseEvent move(QEvent::MouseMove, At(static_cast<double>(point)),
                     Chart().mapToGlobal(At(static_cast<double>(point))), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&Chart(), &move);
    EXPECT_TRUE(Nav().Readout()->isVisible());
    EXPECT_EQ(Nav().Readout()->text(), one);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&Chart(), &leave);
    EXPECT_FALSE(Nav().Readout()->isVisible());

    Nav().ShowWholeRun();
    const QPointF middle = At(10'000);
    const QString band = Nav().ReadoutAt(middle);
    const QStringList lines = band.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << band.toStdString();
    // "Points a .. b   <time of a> .. <time of b>"
    const QStringList words = lines[0].split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ASSERT_GE(words.size(), 4) << band.toStdString();
    const qint64 a = words[1].toLongLong();
    const qint64 b = words[3].toLongLong();
    EXPECT_GT(b, a) << band.toStdString();
    EXPECT_LE(a, 10'000);
    EXPECT_GE(b, 9'990);
    EXPECT_TRUE(lines[0].contains(
        QDateTime::fromMSecsSinceEpoch(kStartMs + a * 5).toString(QStringLiteral("HH:mm:ss.zzz"))));
    qint64 lo = 99;
    qint64 hi = 0;
    for (qint64 i = a; i <= b; ++i) {
        lo = std::min(lo, i % 100);
        hi = std::max(hi, i % 100);
    }
    EXPECT_EQ(lines[1], QStringLiteral("%1 %2 .. %3   %4 %5 .. %6   %7 %8 .. %9")
                            .arg(titles[0], QString::number(a), QString::number(b), titles[1],
                                 QString::number(-b), QString::number(-a), titles[2],
                                 QString::number(lo), QString::number(hi)));
    EXPECT_TRUE(Nav().ReadoutAt(QPointF(1, 1)).isEmpty()) << "outside the plot";
}

// The button lies clear of the title and the controls of its row; the scroll bar lies between
// the point axis's labels and the legend, over no control.
TEST_P(ChartNavigationTest, HoldButtonAndScrollBarCoverNoControl) {
    Frames(10);
    const QRect frame = Chart().TitleFrame();
    const QRect hold = strip->HoldButton()->geometry();
    const QRect bar = Nav().ScrollBar()->geometry();
    EXPECT_FALSE(hold.intersects(frame));
    EXPECT_FALSE(bar.intersects(Chart().axisRect()->rect()));
    EXPECT_FALSE(bar.intersects(Chart().legend->outerRect()));
    EXPECT_GT(bar.height(), 4);
    for (QWidget* control : Chart().findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control == strip->HoldButton() || control == Nav().ScrollBar() || !control->isVisible())
            continue;
        EXPECT_FALSE(control->geometry().intersects(hold)) << control->objectName().toStdString();
        EXPECT_FALSE(control->geometry().intersects(bar)) << control->objectName().toStdString();
    }
    QWidget* autoBox = strip->AutoRangeBox();
    const QRect autoAt(Chart().mapFrom(page.get(), autoBox->pos()), autoBox->size());
    EXPECT_FALSE(autoAt.intersects(hold));
}

} // namespace

namespace {

// The point axis's labels in each form the menu offers: the labels drawn are the point numbers,
// the seconds since the first point arrived, or the clock times of the points at the ticks.
TEST_P(ChartNavigationTest, PointAxisLabelsFollowTheMenuChoice) {
    Frames(1000);
    QMenu menu;
    Nav().FillMenu(menu);
    QMenu* axis = nullptr;
    for (QAction* action : menu.actions())
        if (action->menu())
            axis = action->menu();
    ASSERT_NE(axis, nullptr);
    ASSERT_EQ(axis->actions().size(), 3);
    EXPECT_TRUE(axis->actions()[0]->isChecked()) << "point numbers by default";
    std::vector<charts::TChart::TPointLabels> chosen;
    QObject::connect(&Nav(), &charts::TChartNavigation::PointLabelsChosen,
                     [&](charts::TChart::TPointLabels labels) { chosen.push_back(labels); });

    const struct {
        int entry;
        charts::TChart::TPointLabels labels;
        std::function<QString(qint64)> label;
    } cases[] = {
        {1, charts::TChart::TPointLabels::Seconds,
         [](qint64 i) { return QString::number(i * 5 / 1000.0, 'f', 3); }},
        {2, charts::TChart::TPointLabels::Clock,
         [](qint64 i) {
             return QDateTime::fromMSecsSinceEpoch(kStartMs + i * 5)
                 .toString(QStringLiteral("HH:mm:ss.zzz"));
         }},
        {0, charts::TChart::TPointLabels::Number, [](qint64 i) { return QString::number(i); }},
    };
    for (const auto& c : cases) {
        axis->actions()[c.entry]->trigger();
        EXPECT_EQ(Chart().PointLabels(), c.labels);
        Chart().RepaintNow();
        const QVector<double> ticks = Chart().xAxis->tickVector();
        const QVector<QString> labels = Chart().xAxis->tickVectorLabels();
        ASSERT_FALSE(ticks.isEmpty());
        ASSERT_EQ(ticks.size(), labels.size());
        for (int i = 0; i < ticks.size(); ++i)
            EXPECT_EQ(labels[i], c.label(std::llround(ticks[i]))) << c.entry << " at " << ticks[i];
    }
    EXPECT_EQ(chosen,
              (std::vector<charts::TChart::TPointLabels>{charts::TChart::TPointLabels::Seconds,
                                                         charts::TChart::TPointLabels::Clock,
                                                         charts::TChart::TPointLabels::Number}));
}

} // namespace

namespace {
// With the history at its bound the oldest points are forgotten: scrolling back, zooming out to
// the whole run, Home and the scroll bar stop at the first point kept, and the readout names
// no forgotten point.
TEST(ChartNavigationAtTheBound, TheViewStopsAtTheFirstPointKept) {
    QTemporaryDir dir;
    auto file = charts::THistoryFile::Open(dir.path(), 4096);
    file->SetMaxBytes(1 << 20); // 32 chunks for four columns
    SetAppExceptionHandler([](const std::exception&) {});
    charts::TChart chart(nullptr, file);
    for (const char* title : {"A", "B", "C"})
        chart.AddSeries(QString::fromLatin1(title), Qt::red);
    constexpr qint64 kRows = 300'001;
    for (qint64 i = 0; i < kRows; ++i)
        chart.AddRow({double(i), -double(i), 1.0}, kStartMs + 5 * i);
    SetAppExceptionHandler(nullptr);
    const qint64 first = chart.Series(0).Values().First();
    ASSERT_GT(first, 0) << "the bound made the history forget";
    auto* nav = new charts::TChartNavigation(chart, {[] { return 300; }, [](double, double) {}});
    chart.resize(800, 500);
    chart.show();
    const auto view = [&] {
        chart.RepaintNow();
        return std::make_pair(chart.BottomAxis().Minimum(), chart.BottomAxis().Maximum());
    };

    nav->ShowWholeRun();
    EXPECT_EQ(view(), std::make_pair(double(first), double(kRows - 1)));
    EXPECT_EQ(nav->ScrollBar()->minimum(), first);

    nav->ZoomPoints(0.001, double(kRows - 1)); // about 265 points at the newest
    const double span = view().second - view().first;
    nav->ScrollTo(0);
    EXPECT_EQ(view(), std::make_pair(double(first), first + span));
    nav->ScrollTo(double(kRows));
    nav->ScrollBy(-1e9);
    EXPECT_EQ(view().first, double(first));
    nav->ScrollTo(double(kRows));
    chart.setFocus();
    QTest::keyClick(&chart, Qt::Key_Home);
    EXPECT_EQ(view().first, double(first));
    nav->ScrollBar()->setValue(0); // below its minimum: it stays at the first point kept
    EXPECT_EQ(view().first, double(first));
    nav->ZoomPoints(1e9, double(first) + 10);
    EXPECT_EQ(view(), std::make_pair(double(first), double(kRows - 1)));

    // Zoomed in at the first point kept: the readout starts there, never before it.
    nav->ScrollTo(0);
    nav->ZoomPoints(1e-9, double(first));
    chart.RepaintNow();
    const QPointF left(chart.axisRect()->rect().left() + 1, chart.axisRect()->rect().center().y());
    EXPECT_TRUE(nav->ReadoutAt(left).contains(QString::number(first)))
        << nav->ReadoutAt(left).toStdString();
    EXPECT_FALSE(nav->ReadoutAt(left).contains(QStringLiteral("nan")));
}

INSTANTIATE_TEST_SUITE_P(BothCharts, ChartNavigationTest,
                         ::testing::Values(charts::AcStripChartConfig(),
                                           charts::GyStripChartConfig()));
} // namespace
