// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/guard.h"
#include "charts/chart_editor.h"
#include "charts/strip_chart.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

using namespace kuvar;

using kuvar::charts::TStripChart;
using kuvar::charts::TStripChartConfig;

namespace kuvar::charts {
// Names the configurations in test output.
void PrintTo(const TStripChartConfig& config, std::ostream* os) {
    *os << config.chartName.toStdString();
}
} // namespace kuvar::charts

namespace {

// A strip chart on its page, with the errors its slots report collected as the window's
// status line would show them.
class StripChartTest : public ::testing::TestWithParam<TStripChartConfig> {
protected:
    // The page owns the strip through Qt parenting, so deleting the page deletes it. The handler
    // is installed only after the strip is built, so `errors` collects only what is reported
    // later.
    StripChartTest() : page(std::make_unique<QWidget>()) {
        // A fixed page size keeps the geometry and pixel checks below independent of the default
        // widget size.
        page->resize(840, 610);
        strip = new TStripChart(GetParam(), page.get());
        // The handler captures `this`, so the destructor must clear it before the fixture goes
        // away.
        SetAppExceptionHandler([this](const std::exception& e) { errors.push_back(e.what()); });
    }
    // The destructor body runs before any member is destroyed. `errors` is destroyed before
    // `page`, and so before the strip. Clearing the handler first means nothing reported while the
    // strip is torn down can write into the destroyed vector.
    ~StripChartTest() override { SetAppExceptionHandler(nullptr); }

    // These are shortcuts to the strip's chart and its axes. Bottom is the X axis that the window
    // slides along; Left is the value axis that the range boxes set.
    charts::TChart& Chart() { return strip->Chart(); }
    charts::TChartAxis& Bottom() { return Chart().BottomAxis(); }
    charts::TChartAxis& Left() { return Chart().LeftAxis(); }

    // One frame, with a refusal reported as the window's handler would report it.
    void Frame(double y = 1) {
        try {
            // Each frame adds one point to each of the three lines, with values y, y+1 and y+2.
            // The X of a frame is its count from zero, so the first frame lands at X 0.
            strip->AppendChartPoints({y, y + 1, y + 2});
        } catch (const std::exception& e) {
            // Refusals thrown straight out of AppendChartPoints land here. Refusals from slots
            // come through the handler instead, so `errors` holds both kinds in the order they
            // happened.
            errors.push_back(e.what());
        }
    }
    // Each call feeds values 0 to n-1. Frames(400), for example, gives the third line values up to
    // 399 + 2 = 401.
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame(i);
    }

    std::unique_ptr<QWidget> page;
    TStripChart* strip;
    // These are the refusal messages in arrival order. Tests clear the vector between steps when
    // they count them per step.
    std::vector<std::string> errors;
};

TEST_P(StripChartTest, ControlsCarryTheirNamesAndStartTexts) {
    const TStripChartConfig& c = GetParam();
    EXPECT_EQ(strip->objectName(), c.chartName);
    EXPECT_EQ(strip->geometry(), c.geometry);
    EXPECT_EQ(Chart().Title(), c.title);
    ASSERT_EQ(Chart().SeriesCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Chart().Series(i).Title(), c.seriesTitles[i]);
        EXPECT_EQ(Chart().Series(i).Graph()->objectName(), c.seriesNames[i]);
    }
    EXPECT_EQ(Chart().Series(0).Color(), QColor(0xFF, 0x00, 0x80));
    EXPECT_EQ(Chart().Series(1).Color(), QColor(Qt::yellow));
    EXPECT_EQ(Chart().Series(2).Color(), QColor(0x00, 0xFF, 0x00));

    auto text = [&](const QString& name) {
        auto* box = page->findChild<QLineEdit*>(name);
        return box ? box->text() : QStringLiteral("<missing>");
    };
    // Both configurations start the point-count box at 300, which is also the window PageShown
    // sets.
    EXPECT_EQ(text(c.quantityBoxName), QStringLiteral("300"));
    EXPECT_EQ(text(c.leftMaxName), c.leftMaxText);
    EXPECT_EQ(text(c.leftMinName), c.leftMinText);
    ASSERT_NE(page->findChild<QPushButton*>(c.dataButtonName), nullptr);
    EXPECT_EQ(page->findChild<QPushButton*>(c.dataButtonName)->text(), QStringLiteral("DATA"));
    ASSERT_NE(page->findChild<QPushButton*>(c.clearButtonName), nullptr);
    EXPECT_EQ(page->findChild<QPushButton*>(c.clearButtonName)->text(), c.clearButtonText);
    ASSERT_NE(page->findChild<QLabel*>(c.quantityLabelName), nullptr);
    EXPECT_EQ(page->findChild<QLabel*>(c.quantityLabelName)->text(), c.quantityLabelText);
    EXPECT_NE(page->findChild<charts::TUpDown*>(c.leftMaxUpDownName), nullptr);
    EXPECT_NE(page->findChild<charts::TUpDown*>(c.leftMinUpDownName), nullptr);

    QCheckBox* autoBox = page->findChild<QCheckBox*>(c.autoBoxName);
    ASSERT_NE(autoBox, nullptr);
    // Unlike the in-chart controls checked below, the check box belongs to the page, so its
    // position is in page coordinates.
    EXPECT_EQ(autoBox->parentWidget(), page.get()) << "the check box lies on the page";
    EXPECT_EQ(autoBox->pos(), c.autoBoxPosition);
    EXPECT_EQ(autoBox->text(), QStringLiteral("Left Axis Auto Range"));
    EXPECT_FALSE(autoBox->isChecked());
    // The in-chart controls are children of the chart, drawn over it.
    EXPECT_EQ(strip->LeftMaxBox()->parentWidget(), &Chart());
    EXPECT_EQ(strip->DataButton()->parentWidget(), &Chart());
}

// Showing the page alone applies the range boxes to the left axis. The count and the white fonts
// wait for PageShown.
TEST_P(StripChartTest, FirstShowingAppliesTheRangeBoxesAndPageShownSetsWhiteFonts) {
    page->show();
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(Left().Maximum(), GetParam().leftMaxText.toDouble());
    EXPECT_EQ(Left().Minimum(), GetParam().leftMinText.toDouble());
    strip->PageShown();
    EXPECT_EQ(strip->ViewQuantity(), 300);
    EXPECT_EQ(Left().LabelsColor(), QColor(Qt::white));
    EXPECT_EQ(Bottom().LabelsColor(), QColor(Qt::white));
    EXPECT_EQ(Chart().TitleColor(), QColor(Qt::white));
}

// The title in its white frame lies clear of every control of its row: on the gyro page the
// check box of the page stays where the layout puts it, white, and the title moves beside it.
TEST_P(StripChartTest, TitleInItsFrameIsClearOfTheControlsAndTheCheckBox) {
    const TStripChartConfig& c = GetParam();
    page->show();
    strip->PageShown();
    Chart().RepaintNow();
    QCheckBox* autoBox = strip->AutoRangeBox();
    EXPECT_EQ(autoBox->pos(), c.autoBoxPosition);
    EXPECT_EQ(autoBox->autoFillBackground(), c.autoBoxWhite);
    if (c.autoBoxWhite) {
        EXPECT_EQ(autoBox->palette().color(QPalette::Window), QColor(Qt::white));
    }

    // In page coordinates.
    const QRect frame = Chart().TitleFrame().translated(strip->pos());
    const QRect text = Chart().TitleTextRect().translated(strip->pos());
    ASSERT_FALSE(frame.isEmpty());
    EXPECT_TRUE(frame.contains(text));
    // More than 8 pixels of extra width means the frame leaves room around the text rather than
    // hugging it.
    EXPECT_GT(frame.width(), text.width() + 8) << "the frame is not fitted to the text";
    EXPECT_GT(frame.height(), text.height());
    for (QWidget* control :
         {static_cast<QWidget*>(autoBox), static_cast<QWidget*>(strip->HoldButton()),
          static_cast<QWidget*>(strip->DataQuantityBox()),
          static_cast<QWidget*>(strip->DataButton()), static_cast<QWidget*>(strip->ClearButton()),
          static_cast<QWidget*>(page->findChild<QLabel*>(c.quantityLabelName))}) {
        // Mapping each control's origin to the page puts in-chart controls and the page's check
        // box into the same coordinates as the frame.
        const QRect at(control->mapTo(page.get(), QPoint(0, 0)), control->size());
        EXPECT_FALSE(at.intersects(frame)) << control->objectName().toStdString();
    }
    // What the page shows: the frame's edges and white text at both ends of the title.
    const QImage shot = page->grab().toImage();
    // At mid-height, the frame's left and right edge pixels must be white: that is its border.
    for (int x : {frame.left(), frame.right()})
        EXPECT_EQ(QColor(shot.pixel(x, frame.center().y())), QColor(Qt::white)) << x;
    // This looks for a light pixel: red and blue above 200, with green not checked.
    auto whiteIn = [&](const QRect& r) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (qRed(shot.pixel(x, y)) > 200 && qBlue(shot.pixel(x, y)) > 200)
                    return true;
        return false;
    };
    // A 6-pixel strip is checked at each end of the text. For text spanning x 100 to 180, these
    // are 100..105 and 175..180, so a title clipped at either side fails.
    EXPECT_TRUE(whiteIn(QRect(text.left(), text.top(), 6, text.height())));
    EXPECT_TRUE(whiteIn(QRect(text.right() - 5, text.top(), 6, text.height())));
}

// A new user's range comes from the arrows' design positions, whatever the boxes held before
// and in whichever order the axis accepts it.
TEST_P(StripChartTest, ResetWritesTheDesignRangeIntoTheBoxes) {
    const TStripChartConfig& c = GetParam();
    page->show();
    const struct {
        const char *max, *min;
    } before[] = {{"2000", "-1000"}, {"9000", "8000"}, {"-8000", "-9000"}};
    for (const auto& b : before) {
        {
            // Blocked signals let the texts change without being applied to the axis.
            const QSignalBlocker blockMax(strip->LeftMaxBox());
            const QSignalBlocker blockMin(strip->LeftMinBox());
            strip->LeftMaxBox()->setText(QString::fromLatin1(b.max));
            strip->LeftMinBox()->setText(QString::fromLatin1(b.min));
        }
        // Widening to the arrows' full span first lets the axis take each earlier range in
        // max-then-min order without ever crossing. For example, 9000/8000 sets max 9000, then min
        // 8000.
        Left().SetMinimum(-9000);
        Left().SetMaximum(9000);
        Left().SetMaximum(QString::fromLatin1(b.max).toDouble());
        Left().SetMinimum(QString::fromLatin1(b.min).toDouble());
        strip->ResetRangeBoxes();
        EXPECT_EQ(strip->LeftMaxBox()->text(), c.leftMaxText) << b.max;
        EXPECT_EQ(strip->LeftMinBox()->text(), c.leftMinText) << b.max;
        EXPECT_EQ(Left().Maximum(), c.leftMaxText.toDouble()) << b.max;
        EXPECT_EQ(Left().Minimum(), c.leftMinText.toDouble()) << b.max;
        // No refusal is allowed, whichever bound ResetRangeBoxes has to move first.
        EXPECT_TRUE(errors.empty()) << b.max << ": " << (errors.empty() ? "" : errors[0]);
    }
}

// Texts the settings file put into the range boxes stand at the first showing, numbers that are
// not integers included; the arrows go on from an integer one.
TEST_P(StripChartTest, FirstShowingKeepsTheStoredRangeTexts) {
    // The texts are set before the first show, as loaded settings would be. Nothing is applied
    // until the page appears.
    strip->LeftMaxBox()->setText(QStringLiteral("12.5"));
    strip->LeftMinBox()->setText(QStringLiteral("-7"));
    page->show();
    EXPECT_EQ(strip->LeftMaxBox()->text(), QStringLiteral("12.5"));
    EXPECT_EQ(strip->LeftMinBox()->text(), QStringLiteral("-7"));
    EXPECT_EQ(Left().Maximum(), 12.5);
    EXPECT_EQ(Left().Minimum(), -7);
    auto* minArrows = page->findChild<charts::TUpDown*>(GetParam().leftMinUpDownName);
    ASSERT_NE(minArrows, nullptr);
    // The min arrows pick up -7 because it is an integer. The 12.5 of the max box is not, so those
    // arrows are left unchecked here.
    EXPECT_EQ(minArrows->Position(), -7);
    EXPECT_TRUE(errors.empty());
}

TEST_P(StripChartTest, WindowShowsFromZeroThenSlidesByOnePerFrame) {
    strip->PageShown();
    ASSERT_EQ(strip->ViewQuantity(), 300);
    struct Step {
        int framesSoFar;
        double minimum;
        double maximum;
    } steps[] = {{1, 0, 0},     {300, 0, 299}, {301, 0, 300},
                 {302, 1, 301}, {303, 2, 302}, {1000, 699, 999}};
    int fed = 0;
    for (const Step& s : steps) {
        Frames(s.framesSoFar - fed);
        fed = s.framesSoFar;
        EXPECT_EQ(Bottom().Minimum(), s.minimum) << s.framesSoFar;
        EXPECT_EQ(Bottom().Maximum(), s.maximum) << s.framesSoFar;
        // Only the maximum follows the data on its own; the strip sets the left edge itself.
        EXPECT_FALSE(Bottom().AutomaticMinimum());
        EXPECT_TRUE(Bottom().AutomaticMaximum());
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Chart().Series(i).Count(), 1000);
    EXPECT_TRUE(errors.empty());
}

TEST_P(StripChartTest, ClearEmptiesTheLinesAndRestartsXAtZero) {
    strip->PageShown();
    Frames(500);
    // Clicking goes through the button's slot, so any refusal would reach `errors` through the
    // handler.
    strip->ClearButton()->click();
    EXPECT_TRUE(errors.empty());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Chart().Series(i).Count(), 0);
    EXPECT_EQ(Bottom().Minimum(), 0);
    EXPECT_EQ(Bottom().Maximum(), 0);
    EXPECT_EQ(strip->ViewQuantity(), 300) << "the point count stays";
    // X starts again at 0, and the third line gets 7 + 2 = 9.
    Frame(7);
    EXPECT_EQ(Chart().Series(0).XValue(0), 0);
    EXPECT_EQ(Chart().Series(2).YValue(0), 9);
    EXPECT_EQ(Bottom().Minimum(), 0);
}

TEST_P(StripChartTest, LargerDataCountKeepsTheEdgeUntilTheMaximumPassesIt) {
    strip->PageShown();
    // With 500 frames, X runs 0..499 and the edge sits at 499 - 300 = 199.
    Frames(500); // X 0..499, window 199..499
    ASSERT_EQ(Bottom().Minimum(), 199);
    strip->DataQuantityBox()->setText(QStringLiteral("1000"));
    strip->DataButton()->click();
    EXPECT_EQ(strip->ViewQuantity(), 1000);
    // A larger count does not pull the edge left; the edge waits until the newest X exceeds the
    // new count.
    EXPECT_EQ(Bottom().Minimum(), 199);
    Frames(501); // newest X = 1000
    EXPECT_EQ(Bottom().Minimum(), 199);
    Frame();
    // At X 1001 the newest point passes 1000, so the edge trails by the count: 1001 - 1000 = 1.
    EXPECT_EQ(Bottom().Minimum(), 1);
    EXPECT_EQ(Bottom().Maximum(), 1001);
    // A smaller count moves the edge at once.
    strip->DataQuantityBox()->setText(QStringLiteral("100"));
    strip->DataButton()->click();
    // The edge moves at once to 1001 - 100 = 901.
    EXPECT_EQ(Bottom().Minimum(), 901);
    EXPECT_TRUE(errors.empty());
}

TEST_P(StripChartTest, NegativeCountIsRefusedAtEveryFrameWhileThePointsStillArrive) {
    Frames(10);
    strip->DataQuantityBox()->setText(QStringLiteral("-5"));
    strip->DataButton()->click();
    // The refusal is reported once on the click and again for every later frame, while the points
    // themselves are still appended.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Axis Minimum Value must be <= Maximum");
    Frames(3);
    EXPECT_EQ(errors.size(), 4u);
    EXPECT_EQ(Chart().Series(0).Count(), 13);
    EXPECT_EQ(Chart().Series(2).Count(), 13);
    EXPECT_EQ(Bottom().Minimum(), 9) << "the refused edge leaves the axis as it was";
    // A count of 0 pins the left edge to the newest X.
    strip->DataQuantityBox()->setText(QStringLiteral("0"));
    strip->DataButton()->click();
    Frame();
    // The fourteenth frame has X 13, so a count of 0 gives 13 - 0 = 13. The error count stays at
    // four, so the refusals have stopped.
    EXPECT_EQ(Bottom().Minimum(), 13);
    EXPECT_EQ(Bottom().Maximum(), 13);
    EXPECT_EQ(errors.size(), 4u);
}

// A fractional text counts as not an integer. PageShown and the DATA button each fall back to
// their own default from the configuration, and the two may differ.
TEST_P(StripChartTest, PointCountTextThatIsNotAnIntegerGivesTheDefaults) {
    for (const char* text : {"abc", "", "12.5"}) {
        strip->DataQuantityBox()->setText(QString::fromLatin1(text));
        strip->PageShown();
        EXPECT_EQ(strip->ViewQuantity(), GetParam().shownDefault) << text;
        strip->DataButton()->click();
        EXPECT_EQ(strip->ViewQuantity(), GetParam().dataDefault) << text;
    }
    EXPECT_TRUE(errors.empty());
}

TEST_P(StripChartTest, RangeBoxesApplyTheirTextOrZeroAndRefuseCrossedBounds) {
    page->show();
    struct Case {
        bool maximumBox;
        const char* text;
        double minimum;
        double maximum;
        const char* error; // nullptr: none
    } cases[] = {
        {true, "1500", -1000, 1500, nullptr},
        {true, "abc", -1000, 0, nullptr},
        {true, "", -1000, 0, nullptr},
        {true, "-2000", -1000, 0, "Axis Maximum Value must be >= Minimum"},
        {true, "2000", -1000, 2000, nullptr},
        {false, "3000", -1000, 2000, "Axis Minimum Value must be <= Maximum"},
        {false, "x", 0, 2000, nullptr},
        {false, "-500.5", -500.5, 2000, nullptr},
    };
    // These texts set the starting range. Any messages from setting them are cleared before the
    // cases run.
    strip->LeftMaxBox()->setText(QStringLiteral("2000"));
    strip->LeftMinBox()->setText(QStringLiteral("-1000"));
    errors.clear();
    for (const Case& c : cases) {
        (c.maximumBox ? strip->LeftMaxBox() : strip->LeftMinBox())
            ->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(Left().Minimum(), c.minimum) << c.text;
        EXPECT_EQ(Left().Maximum(), c.maximum) << c.text;
        if (c.error) {
            ASSERT_EQ(errors.size(), 1u) << c.text;
            EXPECT_EQ(errors[0], c.error);
        } else {
            EXPECT_TRUE(errors.empty()) << c.text << ": " << (errors.empty() ? "" : errors[0]);
        }
        errors.clear();
    }
}

TEST_P(StripChartTest, AutoRangeFollowsTheDataAndUncheckingAppliesBothBoxes) {
    page->show();
    strip->PageShown();
    // X runs 0..399, so the window is 399 - 300 = 99 up to 399. Across the three lines, the
    // visible values reach from 99 (first line at X 99) to 401 (third line at X 399).
    Frames(400); // y from 0 to 401 over three lines; window 99..399
    strip->AutoRangeBox()->setChecked(true);
    EXPECT_TRUE(Left().AutomaticMinimum());
    EXPECT_TRUE(Left().AutomaticMaximum());
    EXPECT_EQ(Left().Minimum(), 99) << "only the visible window counts";
    EXPECT_EQ(Left().Maximum(), 401);

    {
        // The blocker keeps 700 from being applied now, so only the unchecking can read it from
        // the box.
        const QSignalBlocker block(strip->LeftMaxBox());
        strip->LeftMaxBox()->setText(QStringLiteral("700"));
    }
    strip->AutoRangeBox()->setChecked(false);
    EXPECT_FALSE(Left().AutomaticMinimum());
    EXPECT_FALSE(Left().AutomaticMaximum());
    EXPECT_EQ(Left().Maximum(), 700);
    // The minimum comes back from its box, which still holds the design text.
    EXPECT_EQ(Left().Minimum(), GetParam().leftMinText.toDouble());
    EXPECT_TRUE(errors.empty());
}

TEST_P(StripChartTest, EditingARangeBoxWhileAutoUnchecksAndAppliesBothThenTheEdited) {
    page->show();
    strip->AutoRangeBox()->setChecked(true);
    // Typing into a box while auto is on turns auto off, applies both boxes and then the edited
    // one. That is why -20 wins over the stored minimum.
    strip->LeftMinBox()->setText(QStringLiteral("-20"));
    EXPECT_FALSE(strip->AutoRangeBox()->isChecked());
    EXPECT_FALSE(Left().AutomaticMinimum());
    EXPECT_FALSE(Left().AutomaticMaximum());
    EXPECT_EQ(Left().Minimum(), -20);
    EXPECT_EQ(Left().Maximum(), GetParam().leftMaxText.toDouble());
    EXPECT_TRUE(errors.empty());
}

TEST_P(StripChartTest, AutoRangeUncheckedWithABadBoxTextIsRefusedAndSkipsTheRest) {
    page->show();
    const double oldMax = Left().Maximum();
    const double oldMin = Left().Minimum();
    strip->AutoRangeBox()->setChecked(true);
    {
        // Texts put in while the handlers are silent, as the strict reading is what is tested.
        const QSignalBlocker block(strip->LeftMaxBox());
        strip->LeftMaxBox()->setText(QStringLiteral("big"));
    }
    strip->AutoRangeBox()->setChecked(false);
    ASSERT_EQ(errors.size(), 1u);
    // On unchecking, the boxes are read strictly, so a bad text is refused with a message rather
    // than read as 0. The refusal stops the step before either bound is applied.
    EXPECT_EQ(errors[0], "'big' is not a valid floating point value");
    EXPECT_EQ(Left().Maximum(), oldMax);
    EXPECT_EQ(Left().Minimum(), oldMin);

    // A bad minimum text leaves the new maximum set and the old minimum.
    errors.clear();
    strip->AutoRangeBox()->setChecked(true);
    {
        const QSignalBlocker blockMax(strip->LeftMaxBox());
        const QSignalBlocker blockMin(strip->LeftMinBox());
        strip->LeftMaxBox()->setText(QStringLiteral("25"));
        strip->LeftMinBox()->setText(QStringLiteral("low"));
    }
    // The maximum is read and applied before the minimum, so 25 stands when "low" is refused.
    strip->AutoRangeBox()->setChecked(false);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "'low' is not a valid floating point value");
    EXPECT_EQ(Left().Maximum(), 25);
    EXPECT_EQ(Left().Minimum(), oldMin);
}

TEST_P(StripChartTest, ArrowsStepByTenWithinTheirLimitsAndApplyTheBox) {
    page->show();
    auto* arrows = page->findChild<charts::TUpDown*>(GetParam().leftMaxUpDownName);
    ASSERT_NE(arrows, nullptr);
    EXPECT_EQ(arrows->Min(), -9000);
    EXPECT_EQ(arrows->Max(), 9000);
    EXPECT_EQ(arrows->Increment(), 10);
    const int start = GetParam().leftMaxText.toInt();
    EXPECT_EQ(arrows->Position(), start);
    // The arrow buttons are found by object name. Each click moves by the increment and writes the
    // new value into the box, which applies it.
    arrows->findChild<QToolButton*>(QStringLiteral("up"))->click();
    EXPECT_EQ(strip->LeftMaxBox()->text(), QString::number(start + 10));
    EXPECT_EQ(Left().Maximum(), start + 10);
    // A typed integer is where the arrows continue from; the end stays without separators.
    strip->LeftMaxBox()->setText(QStringLiteral("8995"));
    // 8995 + 10 = 9005 is clamped to the 9000 limit, and a further step of 3 stays at the limit.
    arrows->StepBy(1);
    EXPECT_EQ(strip->LeftMaxBox()->text(), QStringLiteral("9000"));
    arrows->StepBy(3);
    EXPECT_EQ(strip->LeftMaxBox()->text(), QStringLiteral("9000"));
    // A text that is not an integer leaves the arrows at their last position.
    strip->LeftMaxBox()->setText(QStringLiteral("abc"));
    // The arrows are still at 9000, so one step down gives 8990 despite the box reading "abc".
    arrows->findChild<QToolButton*>(QStringLiteral("down"))->click();
    EXPECT_EQ(strip->LeftMaxBox()->text(), QStringLiteral("8990"));
    EXPECT_EQ(Left().Maximum(), 8990);
    EXPECT_TRUE(errors.empty());
}

TEST_P(StripChartTest, DoubleClickRunsTheEditorModally) {
    page->show();
    QString shown;
    // The zero-delay timer fires inside the editor's modal loop. It records the dialog's name and
    // rejects it so that loop ends. Without the reject, sendEvent would not return.
    QTimer::singleShot(0, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shown = modal->objectName();
            static_cast<QDialog*>(modal)->reject();
        }
    });
    QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(300, 200), QPointF(300, 200),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers the double click synchronously, so the editor has already run and closed
    // by the next line.
    QCoreApplication::sendEvent(&Chart(), &event);
    EXPECT_EQ(shown, GetParam().editorName);
}

// Every test runs once per configuration. Naming each instance by chartName, as PrintTo does,
// tells the two runs apart in the output.
INSTANTIATE_TEST_SUITE_P(Charts, StripChartTest,
                         ::testing::Values(charts::AcStripChartConfig(),
                                           charts::GyStripChartConfig()),
                         [](const auto& info) { return info.param.chartName.toStdString(); });

} // namespace
