// SPDX-License-Identifier: GPL-3.0-or-later
#include "modules/measurement_views.h"

#include <gtest/gtest.h>

#include <array>

#include "page_host.h"

using namespace kuvar;

namespace kuvar::modules {
namespace {

using testing::PageHost;
using testing::Qs;

// Reads the newest point of series 0 to 2. Series 0 must already hold a point, because `last`
// would be -1 on an empty chart.
std::array<double, 3> LastPoints(charts::TStripChart* chart) {
    auto& c = chart->Chart();
    const int last = c.Series(0).Count() - 1;
    return {c.Series(0).YValue(last), c.Series(1).YValue(last), c.Series(2).YValue(last)};
}

// Only series 0 is counted; the other two series are assumed to grow with it.
int Points(charts::TStripChart* chart) {
    return chart->Chart().Series(0).Count();
}

// AC frames are decoded only in AcStream mode. The views are connected once here, before any frame
// arrives.
class AcViewTest : public ::testing::Test {
protected:
    AcViewTest() {
        h.state.RxMode = protocol::RxModes::AcStream;
        h.views.Connect();
    }
    std::array<double, 3> Shown() const {
        return {h.ac.ssACX->Value(), h.ac.ssACY->Value(), h.ac.ssACZ->Value()};
    }
    PageHost h;
};

TEST_F(AcViewTest, FrameShowsReadingsAndFeedsTheChartTheSameValues) {
    // AC readings are shown unscaled, and each frame adds one chart point holding the same three
    // values.
    h.Receive("[1 02 +00012 -00034 +01000]");
    EXPECT_EQ(Shown(), (std::array<double, 3>{12, -34, 1000}));
    ASSERT_EQ(Points(h.ac.Chart1), 1);
    EXPECT_EQ(LastPoints(h.ac.Chart1), Shown());

    // A line starting with '@' also carries a reading. It adds a second point without needing a
    // bracketed frame.
    h.Receive("@+00012 -00034 +01000 ");
    EXPECT_EQ(Shown(), (std::array<double, 3>{12, -34, 1000}));
    EXPECT_EQ(Points(h.ac.Chart1), 2);
}

TEST_F(AcViewTest, AutoOffsetSubtractsTheCapturedReadingsUntilUnchecked) {
    h.Receive("[1 02 +00010 -00030 +01000]");
    // The click captures the readings last shown (10, -30, 1000) as offsets.
    h.ac.CheckBox1->click();
    EXPECT_EQ(h.views.AcView.AcOffsetX, 10);
    EXPECT_EQ(h.views.AcView.AcOffsetY, -30);
    EXPECT_EQ(h.views.AcView.AcOffsetZ, 1000);
    EXPECT_EQ(Shown(), (std::array<double, 3>{10, -30, 1000})) << "capturing shows nothing new";

    h.Receive("[1 02 +00012 -00034 +01000]");
    // Each offset is subtracted from the new frame: 12-10 = 2, -34-(-30) = -4, 1000-1000 = 0.
    EXPECT_EQ(Shown(), (std::array<double, 3>{2, -4, 0}));
    EXPECT_EQ(LastPoints(h.ac.Chart1), Shown()) << "the chart takes the offset values";

    h.ac.CheckBox1->click();
    EXPECT_EQ(Shown(), (std::array<double, 3>{2, -4, 0})) << "shown values stay until a frame";
    h.Receive("[1 02 +00012 -00034 +01000]");
    EXPECT_EQ(Shown(), (std::array<double, 3>{12, -34, 1000}));
}

TEST_F(AcViewTest, ShowingThePageZeroesTheOffsetsAndKeepsTheBoxChecked) {
    h.Receive("[1 02 +00010 -00030 +01000]");
    h.ac.CheckBox1->click();
    // Zeroed offsets leave the box checked, so the next frame is shown with 0 subtracted, i.e.
    // raw.
    h.views.AcView.ResetAcOffsets();
    EXPECT_TRUE(h.ac.CheckBox1->isChecked());
    h.Receive("[1 02 +00012 -00034 +01000]");
    EXPECT_EQ(Shown(), (std::array<double, 3>{12, -34, 1000}));
}

TEST_F(AcViewTest, CheckingBeforeAnyFrameCapturesZero) {
    // With no frame yet, the captured offsets are zero and the first frame shows unchanged.
    h.ac.CheckBox1->click();
    h.Receive("[1 02 +00012 -00034 +01000]");
    EXPECT_EQ(Shown(), (std::array<double, 3>{12, -34, 1000}));
}

TEST_F(AcViewTest, IgnoredFramesChangeNothing) {
    h.Receive("[1 02 +00012 -00034 +01000]");
    const struct {
        const char* why;
        const char* frame;
        bool paused;
    } cases[] = {
        {"five characters", "[1 2]", false},
        {"@ not first", "[1 02 @00001 -00002 +00003]", false},
        {"paused", "[1 02 +00001 -00002 +00003]", true},
    };
    for (const auto& c : cases) {
        h.state.StreamPaused = c.paused;
        h.Receive(c.frame);
        EXPECT_EQ(Shown(), (std::array<double, 3>{12, -34, 1000})) << c.why;
        EXPECT_EQ(Points(h.ac.Chart1), 1) << c.why;
    }
}

// In AcIdQuery a scale reply sets the scale box and clears the three displays. The offset of 5 is
// not applied to them, and the chart gains no point.
TEST_F(AcViewTest, ScaleReplyOfTheIdSearchZeroesTheDisplaysWithoutFeedingTheChart) {
    h.Receive("[1 02 +00012 -00034 +01000]");
    h.views.AcView.AcOffsetX = 5;
    h.state.RxMode = protocol::RxModes::AcIdQuery;
    h.Receive("[1 SCALE 4]");
    EXPECT_EQ(Qs(h.ac.cbACScale->currentText()), "4");
    EXPECT_EQ(Shown(), (std::array<double, 3>{0, 0, 0}));
    EXPECT_EQ(Points(h.ac.Chart1), 1);
}

class GyViewTest : public ::testing::Test {
protected:
    GyViewTest() {
        h.state.RxMode = protocol::RxModes::GyStream;
        // The scale box starts at "8" so that tests can see whether an angle frame rewrites it to
        // "1".
        h.gy.cbGYScale->setEditText(QStringLiteral("8"));
    }
    std::array<double, 3> Shown() const {
        return {h.gy.ssGYRoll->Value(), h.gy.ssGYPitch->Value(), h.gy.ssGYYaw->Value()};
    }
    std::array<float, 3> Indicator() const {
        return {h.gy.abGYCircle->Pitch(), h.gy.abGYCircle->Roll(), h.gy.abGYCircle->Course()};
    }
    PageHost h;
};

TEST_F(GyViewTest, AngleFrameInTenthsOfADegree) {
    h.Receive("[1 01 +00123 -00045 +01800]");
    // LastFrame keeps the frame minus its first three characters, "[1 ".
    EXPECT_EQ(h.state.LastFrame, "01 +00123 -00045 +01800]");
    const auto shown = Shown();
    // Angle frames (01) are in tenths of a degree: +00123 becomes 12.3 and +01800 becomes 180.
    EXPECT_DOUBLE_EQ(shown[0], 12.3);
    EXPECT_DOUBLE_EQ(shown[1], -4.5);
    EXPECT_DOUBLE_EQ(shown[2], 180);
    EXPECT_EQ(Qs(h.gy.cbGYScale->currentText()), "1");
    ASSERT_EQ(Points(h.gy.Chart2), 1);
    EXPECT_EQ(LastPoints(h.gy.Chart2), (std::array<double, 3>{shown[1], shown[0], shown[2]}))
        << "pitch, roll, yaw into series 0, 1, 2";
    // The indicator takes pitch, roll and yaw as its pitch, roll and course.
    EXPECT_EQ(Indicator(), (std::array<float, 3>{-4.5f, 12.3f, 180.0f}));
}

TEST_F(GyViewTest, RateFrameUnchangedAndLeavesScaleAndIndicator) {
    h.gy.abGYCircle->SetPitch(7);
    h.Receive("[1 11 +00123 -00045 +01800]");
    EXPECT_EQ(h.state.LastFrame, "11 +00123 -00045 +01800]");
    // Rate frames (11) are shown and charted unscaled. The indicator's pitch stays 7 and its other
    // axes stay 0.
    EXPECT_EQ(Shown(), (std::array<double, 3>{123, -45, 1800}));
    EXPECT_EQ(LastPoints(h.gy.Chart2), (std::array<double, 3>{-45, 123, 1800}));
    EXPECT_EQ(Qs(h.gy.cbGYScale->currentText()), "8");
    EXPECT_EQ(Indicator(), (std::array<float, 3>{7, 0, 0}));
}

TEST_F(GyViewTest, FramesThatShowNothing) {
    const struct {
        const char* why;
        const char* frame;
        bool paused;
        const char* lastFrame;
    } cases[] = {
        {"exactly ten characters", "[1 01 +1 ]", false, "[1 01 +1 ]"},
        {"mode digit 2, still shortened", "[1 21 +00123 -00045 +01800]", false,
         "21 +00123 -00045 +01800]"},
        {"paused", "[1 01 +00123 -00045 +01800]", true, "[1 01 +00123 -00045 +01800]"},
    };
    for (const auto& c : cases) {
        h.state.StreamPaused = c.paused;
        h.Receive(c.frame);
        EXPECT_EQ(h.state.LastFrame, c.lastFrame) << c.why;
        EXPECT_EQ(Shown(), (std::array<double, 3>{0, 0, 0})) << c.why;
        EXPECT_EQ(Points(h.gy.Chart2), 0) << c.why;
        EXPECT_EQ(Qs(h.gy.cbGYScale->currentText()), "8") << c.why;
    }
}

TEST_F(GyViewTest, NoClosingBracketGivesYawZero) {
    // Without the closing bracket, roll and pitch still decode and a chart point is added, but yaw
    // reads 0.
    h.Receive("[1 01 +00123 -00045 +01800");
    EXPECT_DOUBLE_EQ(h.gy.ssGYRoll->Value(), 12.3);
    EXPECT_EQ(h.gy.ssGYYaw->Value(), 0);
    EXPECT_EQ(Points(h.gy.Chart2), 1);
}

TEST_F(GyViewTest, IndicatorIsSetBeforeTheWindowMoveCanRefuse) {
    // A negative point count makes the window move refuse the frame's new bottom edge.
    h.gy.Chart2->SetViewQuantity(-5);
    EXPECT_THROW(h.Receive("[1 01 +00123 -00045 +01800]"), std::exception);
    // The point and the indicator were both updated before the throw. The window move therefore
    // runs last in the frame's handling.
    EXPECT_EQ(Points(h.gy.Chart2), 1);
    EXPECT_EQ(Indicator(), (std::array<float, 3>{-4.5f, 12.3f, 180.0f}));
}

} // namespace
} // namespace kuvar::modules
