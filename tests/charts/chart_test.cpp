// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/chart.h"
#include "tests/widgets/paint_count.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using namespace kuvar;

using charts::EChartAxisError;
using charts::TChart;
using charts::TChartAxis;
using charts::TChartBackground;

namespace {

class ChartTest : public ::testing::Test {
protected:
    ChartTest() {
        for (const char* title : {"A", "B", "C"})
            chart.AddSeries(QString::fromLatin1(title), Qt::red);
        chart.resize(400, 300);
    }
    // Runs queued replots and counts them.
    int PumpReplots() {
        int replots = 0;
        auto connection = QObject::connect(&chart, &QCustomPlot::afterReplot, [&] { ++replots; });
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QObject::disconnect(connection);
        return replots;
    }
    TChart chart;
};

TEST_F(ChartTest, StartsWithFixedLeftAxisAndAutomaticBottomAxis) {
    EXPECT_FALSE(chart.LeftAxis().AutomaticMinimum());
    EXPECT_FALSE(chart.LeftAxis().AutomaticMaximum());
    EXPECT_EQ(chart.LeftAxis().Minimum(), -1000);
    EXPECT_EQ(chart.LeftAxis().Maximum(), 2000);
    EXPECT_TRUE(chart.BottomAxis().AutomaticMinimum());
    EXPECT_TRUE(chart.BottomAxis().AutomaticMaximum());
}

TEST_F(ChartTest, PointsGetTheirIndexAsX) {
    chart.Series(1).Add(5);
    chart.Series(1).Add(-3);
    chart.Series(1).Add(5);
    ASSERT_EQ(chart.Series(1).Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(chart.Series(1).XValue(i), i);
    EXPECT_EQ(chart.Series(1).YValue(1), -3);
    EXPECT_EQ(chart.Series(0).Count(), 0);
    chart.Series(1).Clear();
    chart.Series(1).Add(9);
    EXPECT_EQ(chart.Series(1).XValue(0), 0);
}

TEST_F(ChartTest, AxisRefusesCrossedBoundsAndKeepsItsOwn) {
    struct Case {
        bool setMinimum;
        double value;
        const char* message; // nullptr: accepted
    } cases[] = {
        {true, 2000.5, "Axis Minimum Value must be <= Maximum"},
        {false, -1000.5, "Axis Maximum Value must be >= Minimum"},
        {true, 2000, nullptr}, // equal bounds are allowed
        {false, 2000, nullptr},
    };
    for (const Case& c : cases) {
        TChartAxis& left = chart.LeftAxis();
        left.SetMaximum(2000);
        left.SetMinimum(-1000);
        const double before = c.setMinimum ? left.Minimum() : left.Maximum();
        try {
            c.setMinimum ? left.SetMinimum(c.value) : left.SetMaximum(c.value);
            EXPECT_EQ(c.message, nullptr) << c.value;
            EXPECT_EQ(c.setMinimum ? left.Minimum() : left.Maximum(), c.value);
        } catch (const EChartAxisError& e) {
            ASSERT_NE(c.message, nullptr) << c.value;
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_EQ(c.setMinimum ? left.Minimum() : left.Maximum(), before);
        }
    }
}

TEST_F(ChartTest, AutomaticBoundsFollowTheDataAndFreezeWhenTurnedManual) {
    for (double y : {3.0, -4.0, 10.0})
        chart.Series(0).Add(y);
    chart.Series(2).Add(-8);
    EXPECT_EQ(chart.BottomAxis().Minimum(), 0);
    EXPECT_EQ(chart.BottomAxis().Maximum(), 2);

    chart.LeftAxis().SetAutomatic(true);
    EXPECT_EQ(chart.LeftAxis().Minimum(), -8);
    EXPECT_EQ(chart.LeftAxis().Maximum(), 10);
    chart.Series(2).SetVisible(false);
    EXPECT_EQ(chart.LeftAxis().Minimum(), -4) << "a hidden line does not widen the axis";

    chart.LeftAxis().SetAutomatic(false);
    chart.Series(0).Add(100);
    EXPECT_EQ(chart.LeftAxis().Maximum(), 10);
    // A refusal compares with the automatic bound of the moment.
    chart.Series(0).Add(50);
    EXPECT_THROW(chart.BottomAxis().SetMinimum(4.5), EChartAxisError);
    EXPECT_NO_THROW(chart.BottomAxis().SetMinimum(4));
}

TEST_F(ChartTest, AutomaticLeftAxisFollowsOnlyTheVisibleWindow) {
    chart.Series(0).Add(1e6); // far outside the window below
    for (int i = 1; i < 100; ++i)
        chart.Series(0).Add(i % 2 ? 5 : -5);
    chart.LeftAxis().SetAutomatic(true);
    EXPECT_EQ(chart.LeftAxis().Maximum(), 1e6);
    chart.BottomAxis().SetAutomaticMinimum(false);
    chart.BottomAxis().SetMinimum(50);
    EXPECT_EQ(chart.LeftAxis().Maximum(), 5);
    EXPECT_EQ(chart.LeftAxis().Minimum(), -5);
    chart.RepaintNow();
    EXPECT_EQ(chart.yAxis->range().upper, 5);
    EXPECT_EQ(chart.xAxis->range().lower, 50);
    EXPECT_EQ(chart.xAxis->range().upper, 99);
}

TEST_F(ChartTest, ManyChangesBetweenTwoPaintsGiveOneReplot) {
    PumpReplots();
    QTest::qWait(100); // past the spacing of replots
    for (int i = 0; i < 500; ++i) {
        for (int s = 0; s < 3; ++s)
            chart.Series(s).Add(i);
        chart.BottomAxis().SetAutomaticMinimum(false);
    }
    chart.SetTitleColor(Qt::white);
    EXPECT_EQ(PumpReplots(), 1);
    EXPECT_EQ(PumpReplots(), 0);
}

// Points that stream in faster than the screen refreshes are replotted a batch at a time, at
// evenly spaced replots, and the last point is drawn once the stream stops.
TEST_F(ChartTest, AStreamReplotsEvenlySpacedAndShowsItsLastPoint) {
    PumpReplots();
    std::vector<qint64> replots;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&chart, &QCustomPlot::afterReplot,
                     [&] { replots.push_back(clock.elapsed()); });
    int points = 0;
    while (clock.elapsed() < 400) {
        for (int s = 0; s < 3; ++s)
            chart.Series(s).Add(points);
        ++points;
        QCoreApplication::processEvents();
        QTest::qSleep(1);
    }
    const std::size_t whileStreaming = replots.size();
    QTest::qWait(100);
    ASSERT_GE(whileStreaming, 2u);
    EXPECT_LT(whileStreaming, static_cast<std::size_t>(points) / 4);
    // At most one replot per 33 ms over the span: counted over the whole span, since a replot
    // the machine delays narrows the gap to the next one without adding a replot.
    const qint64 span = replots[whileStreaming - 1] - replots[0];
    EXPECT_LE(static_cast<qint64>(whileStreaming), span / 32 + 2)
        << whileStreaming << " replots in " << span << " ms";
    EXPECT_EQ(chart.xAxis->range().upper, points - 1);
}

TEST_F(ChartTest, EmptyAxisIsDrawnWithAWidth) {
    chart.BottomAxis().SetMinimum(0);
    chart.BottomAxis().SetMaximum(0);
    chart.RepaintNow();
    EXPECT_EQ(chart.BottomAxis().Minimum(), 0);
    EXPECT_EQ(chart.BottomAxis().Maximum(), 0);
    EXPECT_GT(chart.xAxis->range().size(), 0);
}

TEST_F(ChartTest, LegendEntriesTakeTheirLineColour) {
    chart.Series(1).SetColor(Qt::yellow);
    auto* item = chart.legend->itemWithPlottable(chart.Series(1).Graph());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->textColor(), QColor(Qt::yellow));
    EXPECT_EQ(chart.Series(1).Color(), QColor(Qt::yellow));
}

// The layout keeps the sizes of the title and the legend entries between replots: a new title
// font and a new line name must still reach it.
TEST_F(ChartTest, TheLayoutFollowsANewTitleFontAndANewLineName) {
    chart.SetTitle(QStringLiteral("KUVAR-AC Chart"));
    chart.show();
    chart.RepaintNow();
    const int frameHeight = chart.TitleFrame().height();
    auto* entry = chart.legend->itemWithPlottable(chart.Series(1).Graph());
    ASSERT_NE(entry, nullptr);
    const int entryWidth = entry->outerRect().width();

    QFont big = chart.TitleFont();
    big.setPointSize(big.pointSize() * 3);
    chart.SetTitleFont(big);
    const QString name = QStringLiteral("a much longer name for the second line");
    chart.Series(1).SetTitle(name);
    chart.RepaintNow();
    EXPECT_GT(chart.TitleFrame().height(), frameHeight);
    EXPECT_GE(chart.TitleFrame().height(), QFontMetrics(big).height());
    EXPECT_GT(entry->outerRect().width(), entryWidth);
    EXPECT_GE(entry->outerRect().width(),
              QFontMetrics(entry->font()).horizontalAdvance(name) + chart.legend->iconSize().width());
}

// The white frame spans its stretch of the row, not the text; a stretch too narrow for the title
// font gets a smaller one, so the whole title stays inside its frame.
TEST_F(ChartTest, TitleStandsCentredInAWhiteFrameWiderThanItsText) {
    chart.SetTitle(QStringLiteral("KUVAR-GY Chart"));
    chart.SetTitleColor(Qt::white);
    const struct {
        int left, right; // the span; left > right: the whole row
        bool smaller;    // drawn in a smaller font than the title font
    } cases[] = {{0, -1, false}, {150, 300, false}, {30, 110, true}};
    chart.show();
    const int fullWidth = QFontMetrics(chart.TitleFont()).horizontalAdvance(chart.Title());
    for (const auto& c : cases) {
        chart.SetTitleSpan(c.left, c.right);
        chart.RepaintNow();
        const QRect frame = chart.TitleFrame();
        const QRect text = chart.TitleTextRect();
        if (c.left <= c.right) {
            EXPECT_EQ(frame.left(), c.left);
            EXPECT_EQ(frame.right(), c.right);
        } else {
            EXPECT_EQ(frame.left(), 0);
            EXPECT_EQ(frame.right(), chart.width() - 1);
        }
        EXPECT_TRUE(frame.contains(text)) << c.left;
        EXPECT_GT(frame.height(), text.height()) << c.left;
        EXPECT_NEAR(text.center().x(), frame.center().x(), 1) << c.left;
        EXPECT_EQ(text.width() < fullWidth, c.smaller) << c.left;
        const QImage shot = chart.toPixmap().toImage();
        for (int x : {frame.left(), frame.center().x(), frame.right()}) {
            EXPECT_EQ(QColor(shot.pixel(x, frame.top())), QColor(Qt::white)) << c.left << " " << x;
            EXPECT_EQ(QColor(shot.pixel(x, frame.bottom())), QColor(Qt::white)) << c.left;
        }
    }
}

TEST_F(ChartTest, DoubleClickIsReported) {
    int reported = 0;
    QObject::connect(&chart, &TChart::DoubleClicked, [&] { ++reported; });
    chart.show();
    QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(200, 150), QPointF(200, 150),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&chart, &event);
    EXPECT_EQ(reported, 1);
}

} // namespace

// A stream copies only the plot area to the window, so the controls over the chart's title row
// are not painted at every replot; whatever the changes, the window then shows exactly the
// chart's own picture, with nothing left over from an earlier one.
TEST_F(ChartTest, AStreamPaintsOnlyThePlotAreaAndTheWindowShowsTheWholeChart) {
    chart.SetTitle(QStringLiteral("Chart"));
    auto* control = new QWidget(&chart); // as the boxes and buttons over the title
    control->setGeometry(4, 2, 40, 16);
    TPaintCount controlPaints;
    control->installEventFilter(&controlPaints);
    auto* box = new QWidget(&chart); // as the range box at the top of the left axis's labels
    box->setGeometry(2, 36, 24, 12);
    TPaintCount boxPaints;
    box->installEventFilter(&boxPaints);
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    const auto settle = [&] {
        QTest::qWait(60); // past the spacing of replots
        QCoreApplication::processEvents();
        QTest::qWait(20);
    };
    // A slow machine may still have a paint to come; a picture left over never goes.
    const auto windowMatchesChart = [&] {
        for (int attempt = 0; attempt < 50; ++attempt) {
            const QImage shown = chart.screen()
                                     ->grabWindow(chart.winId())
                                     .toImage()
                                     .convertToFormat(QImage::Format_RGB32);
            const QImage own = chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
            if (!shown.isNull() && shown == own)
                return true;
            QTest::qWait(20);
        }
        return false;
    };
    settle();
    int added = 0;
    const auto addPoints = [&](int count, double scale) {
        for (int i = 0; i < count; ++i, ++added)
            for (int s = 0; s < 3; ++s)
                chart.Series(s).Add(scale * ((added * (s + 1)) % 37));
        chart.BottomAxis().SetAutomaticMinimum(false);
        chart.BottomAxis().SetMinimum(std::max(0, added - 20));
    };

    // Paints between a change and its picture on screen (the comparison paints the chart anew).
    int paintsShown = 0;
    int boxPaintsShown = 0;
    const auto show = [&] {
        controlPaints.paints = boxPaints.paints = 0;
        settle();
        paintsShown += controlPaints.paints;
        boxPaintsShown += boxPaints.paints;
    };
    for (int round = 0; round < 5; ++round) {
        addPoints(7, 40);
        show();
        EXPECT_TRUE(windowMatchesChart()) << "after points, round " << round;
    }
    EXPECT_EQ(paintsShown, 0);
    EXPECT_EQ(boxPaintsShown, 0); // the fixed axis's labels beneath it stayed as they were
    // The stream's replots left the title and the legend as the last whole replot drew them:
    // a whole replot now draws the same picture.
    const QImage streamed = chart.grab().toImage();
    chart.RepaintNow();
    EXPECT_EQ(chart.grab().toImage(), streamed);

    const struct {
        const char* change;
        std::function<void()> apply;
    } changes[] = {
        {"a higher left axis", [&] { chart.LeftAxis().SetMaximum(2500); }},
        {"a wider left axis", [&] { chart.LeftAxis().SetMaximum(250000); }},
        {"new left labels", [&] { chart.LeftAxis().SetLabelsColor(Qt::red); }},
        {"taller point labels", [&] {
             QFont font = chart.xAxis->tickLabelFont();
             font.setPointSize(font.pointSize() * 2);
             chart.BottomAxis().SetLabelsFont(font);
         }},
        {"an automatic left axis", [&] { chart.LeftAxis().SetAutomatic(true); }},
        {"a fixed bottom axis", [&] { chart.BottomAxis().SetAutomaticMaximum(false); }},
        {"a new title", [&] { chart.SetTitle(QStringLiteral("Another title")); }},
        {"a hidden line", [&] { chart.Series(1).SetVisible(false); }},
        {"a new line colour", [&] { chart.Series(0).SetColor(Qt::green); }},
        {"a smaller chart", [&] { chart.resize(360, 280); }},
    };
    for (const auto& c : changes) {
        c.apply();
        addPoints(3, 900);
        show();
        EXPECT_TRUE(windowMatchesChart()) << c.change;
        // Nothing the stream's replots kept (the background with the grid lines of the left
        // axis) is left over from before the change: a whole replot draws the same picture.
        const QImage kept = chart.grab().toImage();
        chart.RepaintNow();
        EXPECT_EQ(chart.grab().toImage(), kept) << c.change;
    }
    EXPECT_GT(paintsShown, 0);    // the title's changes reach the whole chart
    EXPECT_GT(boxPaintsShown, 0); // and the new labels reach the box
}

// A live stream's replots move the pixels already on screen along the point axis and draw only
// the columns that came into view (and the labels below); the window then shows exactly what a
// whole redraw of the same points draws. Cases: the page's chart (more points than pixels), a
// few wide-spaced points, lines leaving the plot above and below, and gaps in a line.
TEST(ChartScroll, AScrolledPictureEqualsAWholeRedrawOfTheSamePoints) {
    struct Case {
        const char* name;
        QSize size;
        int window;   // points in view
        int perPaint; // points between two pictures
        std::function<double(int point, int line)> value;
    } cases[] = {
        {"the page's chart", QSize(700, 330), 1000, 29,
         [](int p, int s) { return 900 * std::sin(p * 0.05 * (s + 1)) + 300 * s; }},
        {"few points, far apart", QSize(420, 300), 20, 1,
         [](int p, int s) { return ((p * (s + 1)) % 37) * 40.0; }},
        {"lines beyond the axis", QSize(500, 300), 300, 7,
         [](int p, int s) { return (p % 9 - 4) * 1200.0 + s * 150; }},
        {"gaps in a line", QSize(500, 300), 400, 13,
         [](int p, int s) {
             return (p / 10 + s) % 5 == 0 ? std::numeric_limits<double>::quiet_NaN()
                                          : 500.0 * ((p + s) % 7);
         }},
    };
    for (const Case& c : cases) {
        TChart chart;
        for (const char* title : {"X", "Y", "Z"})
            chart.AddSeries(QString::fromLatin1(title), Qt::red);
        chart.Series(1).SetColor(Qt::yellow);
        chart.Series(2).SetColor(Qt::green);
        chart.resize(c.size);
        chart.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart)) << c.name;
        int added = 0;
        const auto add = [&](int count) {
            for (int i = 0; i < count; ++i, ++added)
                chart.AddRow({c.value(added, 0), c.value(added, 1), c.value(added, 2)});
            chart.BottomAxis().SetAutomaticMinimum(false);
            if (added > c.window)
                chart.BottomAxis().SetMinimum(added - 1 - c.window);
        };
        // What the window shows, once the replot's paint has run.
        const auto shown = [&] {
            QTest::qWait(40); // past the spacing of replots
            QCoreApplication::processEvents();
            QTest::qWait(20);
            return chart.screen()
                ->grabWindow(chart.winId())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        };
        add(c.window + 5);
        shown();
        const long long scrollsBefore = chart.Scrolls();
        for (int round = 0; round < 12; ++round) {
            add(c.perPaint);
            const QImage streamed = shown();
            const QImage whole = chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(streamed.size(), whole.size()) << c.name;
            int differ = 0;
            QPoint first(-1, -1);
            for (int y = 0; y < whole.height(); ++y)
                for (int x = 0; x < whole.width(); ++x)
                    if (streamed.pixel(x, y) != whole.pixel(x, y) && differ++ == 0)
                        first = QPoint(x, y);
            EXPECT_EQ(differ, 0) << c.name << ", round " << round << ": first at " << first.x()
                                 << "," << first.y();
        }
        EXPECT_GT(chart.Scrolls(), scrollsBefore) << c.name << ": the stream moved the picture";
        // A view moved by hand (the bounds no longer the live window's) is drawn whole.
        const long long live = chart.Scrolls();
        chart.BottomAxis().SetAutomaticMaximum(false);
        chart.BottomAxis().SetMaximum(added - 1 - c.perPaint);
        chart.BottomAxis().SetMinimum(added - 1 - c.perPaint - c.window);
        shown();
        chart.BottomAxis().SetMaximum(added - 1);
        chart.BottomAxis().SetMinimum(added - 1 - c.window);
        const QImage movedByHand = shown();
        EXPECT_EQ(movedByHand, chart.grab().toImage().convertToFormat(QImage::Format_RGB32))
            << c.name << ", moved by hand";
        EXPECT_EQ(chart.Scrolls(), live) << c.name;
    }
}

namespace {

// The plot area of a chart without points: the background gradient and the grid lines only.
QImage PlotArea(TChart& chart, const QImage& picture) {
    return picture.copy(chart.axisRect()->rect().adjusted(2, 2, -2, -2))
        .convertToFormat(QImage::Format_RGB32);
}

} // namespace

// The chart fills its gradient afresh at each paint and copies only the rows of the left axis's
// grid lines from its picture; what it shows is the picture the chart would copy whole.
TEST(ChartBackground, APaintShowsTheBackgroundPictureWithItsGridLines) {
    const struct {
        const char* name;
        TChartBackground background;
        Qt::PenStyle grid;
        QSize size;
    } cases[] = {
        {"the default colours", TChartBackground{}, Qt::DotLine, QSize(700, 330)},
        {"balance at the bottom",
         {QColor(10, 200, 30), QColor(250, 250, 0), Qt::black, 1},
         Qt::DotLine,
         QSize(420, 300)},
        {"balance at the top, solid grid",
         {Qt::white, QColor(90, 0, 90), Qt::blue, 99},
         Qt::SolidLine,
         QSize(500, 460)},
        {"dashed grid, a tall chart", TChartBackground{}, Qt::DashLine, QSize(360, 700)},
    };
    for (const auto& c : cases) {
        TChart chart;
        chart.AddSeries(QStringLiteral("X"), Qt::red);
        chart.resize(c.size);
        chart.SetBackground(c.background);
        QPen grid = chart.yAxis->grid()->pen();
        grid.setStyle(c.grid);
        chart.yAxis->grid()->setPen(grid);
        chart.RepaintNow();
        // QCustomPlot's own drawing copies the background picture whole.
        const QImage painted = PlotArea(chart, chart.grab().toImage());
        const QImage copied =
            PlotArea(chart, chart.toPixmap(c.size.width(), c.size.height()).toImage());
        ASSERT_FALSE(painted.isNull()) << c.name;
        int differ = 0;
        QPoint first(-1, -1);
        for (int y = 0; y < painted.height(); ++y)
            for (int x = 0; x < painted.width(); ++x)
                if (painted.pixel(x, y) != copied.pixel(x, y) && differ++ == 0)
                    first = QPoint(x, y);
        EXPECT_EQ(differ, 0) << c.name << ": first at " << first.x() << "," << first.y();
        // The gradient really changes from row to row, and the grid lines are there.
        EXPECT_NE(painted.pixel(painted.width() / 3, 0),
                  painted.pixel(painted.width() / 3, painted.height() - 1))
            << c.name;
    }
}
