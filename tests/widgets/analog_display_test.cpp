// SPDX-License-Identifier: GPL-3.0-or-later
#include "modules/instruments.h"
#include "widgets/ti_analog_display.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace kuvar;

// Each row is traced through DisplayText: halves round away from zero (0.25 gives 0.3, -0.25 gives
// -0.3), a negative that rounds to zero loses its sign (-0.04 gives 0.0), a carry adds a digit
// (999.96 gives 1000.0), and units of blanks alone add nothing.
TEST(DisplayText, Table) {
    struct Case {
        double v;
        int precision;
        const char* units;
        const char* want;
    } cases[] = {
        {0.25, 1, "", "0.3"},
        {-0.25, 1, "", "-0.3"},
        {-0.04, 1, "", "0.0"},
        {12.5, 0, "", "13"},
        {12.34, 1, "   ", "12.3"},
        {12.34, 1, " mg", "12.3 mg"},
        {-1234.56, 2, "mg", "-1234.56mg"},
        {0, 1, "", "0.0"},
        {999.96, 1, "", "1000.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DisplayText(c.v, c.precision, QString::fromLatin1(c.units)).toStdString(), c.want)
            << c.v;
}

// The display is 129 by 30 with a margin of 5; the expected edges fix how each border style and
// alignment places the text inside it, and the lowered rectangle (2 to 127, 2 to 26) is the one
// the colour checks below search.
TEST(DisplayText, TextRectangleByBorderAndAlignment) {
    const QRect lowered = DisplayTextRect(129, 30, ibsLowered, iahCenter, 5);
    EXPECT_EQ(lowered.top(), 2);
    EXPECT_EQ(lowered.top() + lowered.height(), 26); // rows 2 up to 26
    EXPECT_EQ(lowered.left(), 2);
    EXPECT_EQ(lowered.left() + lowered.width(), 127);
    const QRect raised = DisplayTextRect(129, 30, ibsRaised, iahLeft, 5);
    EXPECT_EQ(raised.top() + raised.height(), 28);
    EXPECT_EQ(raised.left(), 7);
    const QRect right = DisplayTextRect(129, 30, ibsNone, iahRight, 5);
    EXPECT_EQ(right.left() + right.width(), 122);
}

class DisplayFixture : public ::testing::Test {
protected:
    // Every fixture test starts from the display as SetupDisplay configures it for "ssACX", and
    // fails at once if that setup is refused.
    void SetUp() override { ASSERT_TRUE(modules::SetupDisplay(d, "ssACX")); }
    // Paints the whole display off screen at its current size; this is the reference each grab of
    // the real window must equal pixel for pixel.
    QImage Paint() {
        QImage img(d.size(), QImage::Format_RGB32);
        QPainter p(&img);
        d.PaintTo(p);
        return img;
    }
    // Scans r inclusively, top to bottom and left to right, and stops at the first pixel that
    // matches; r must lie inside img.
    static bool HasColour(const QImage& img, const QRect& r, bool (*match)(QRgb)) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (match(img.pixel(x, y)))
                    return true;
        return false;
    }
    TiAnalogDisplay d;
};

// The display starts at 0.0, so setting 0.0 and then a repeated 1.5 are both ignored: one changed
// signal carrying the display itself and one repaint request in all.
TEST_F(DisplayFixture, ChangeOnlyOnADifferentValue) {
    QSignalSpy spy(&d, &TiAnalogDisplay::changed);
    const int requests = d.RepaintRequests();
    d.SetValue(0.0);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(d.RepaintRequests(), requests);
    d.SetValue(1.5);
    d.SetValue(1.5);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(d.RepaintRequests(), requests + 1);
    EXPECT_EQ(spy.at(0).at(0).value<TiAnalogDisplay*>(), &d);
    // The value is kept as given, not rounded to the precision, so even 0.1 + 0.2 reads back
    // equal.
    EXPECT_EQ(d.Value(), 1.5); // reads back exactly
    d.SetValue(0.1 + 0.2);
    EXPECT_EQ(d.Value(), 0.1 + 0.2);
}

// A stream sets a display many times between two paints and asks for one update: the window
// shows the last value, also one set while the display was hidden.
TEST_F(DisplayFixture, TheWindowShowsTheLastValueSetBetweenPaints) {
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    // Processing events first lets the queued update paint before the grab; the grab is converted
    // to RGB32 so it compares with Paint().
    const auto shown = [&] {
        QCoreApplication::processEvents();
        return d.screen()->grabWindow(d.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    for (double v : {1.0, 2.0, 3.0})
        d.SetValue(v);
    EXPECT_EQ(shown(), Paint());
    d.SetValue(4.5);
    EXPECT_EQ(shown(), Paint());
    d.hide();
    // The value set while hidden must still be what appears once the display is shown again.
    d.SetValue(-7.25);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_EQ(shown(), Paint());
    d.SetValue(8);
    EXPECT_EQ(shown(), Paint());
}

// A new value repaints the text's rectangle only, the edge staying as it is on screen; a change
// of look asked for before the paint still repaints the whole display, whatever comes after it,
// and the window always shows what a whole paint draws.
TEST_F(DisplayFixture, ANewValueRepaintsOnlyItsTextUnlessTheLookChangedToo) {
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    QCoreApplication::processEvents();
    // Collects the region of every paint event the display receives; returning false lets the
    // display still paint normally.
    struct TPainted : QObject {
        QRegion region;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                region += static_cast<QPaintEvent*>(event)->region();
            return false;
        }
    } painted;
    d.installEventFilter(&painted);
    // The rectangle a value-only change is expected to repaint, computed from the display's own
    // size and settings.
    const QRect text =
        DisplayTextRect(d.width(), d.height(), d.BorderStyle(), d.Alignment(), d.AlignmentMargin());
    const struct {
        const char* name;
        std::function<void()> change;
        bool textOnly;
    } cases[] = {
        {"values",
         [&] {
             d.SetValue(12.5);
             d.SetValue(-3);
         },
         true},
        {"a colour, then a value",
         [&] {
             d.SetBackGroundColor(Qt::blue);
             d.SetValue(7);
         },
         false},
        {"a value, then a colour",
         [&] {
             d.SetValue(8);
             d.SetFontColor(Qt::yellow);
         },
         false},
        {"a value again", [&] { d.SetValue(9.5); }, true},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty region and the events are flushed, so the region holds
        // exactly what that one change repainted.
        painted.region = QRegion();
        c.change();
        QCoreApplication::processEvents();
        EXPECT_EQ(painted.region, c.textOnly ? QRegion(text) : QRegion(d.rect())) << c.name;
        EXPECT_EQ(d.screen()->grabWindow(d.winId()).toImage().convertToFormat(QImage::Format_RGB32),
                  Paint())
            << c.name;
    }
}

TEST_F(DisplayFixture, InstanceLooksLimeOnBlackWithALoweredEdge) {
    EXPECT_EQ(d.size(), QSize(129, 30));
    d.SetValue(-123.4);
    const QImage img = Paint();
    EXPECT_EQ(QColor(img.pixel(0, 0)), QColor(0xA0, 0xA0, 0xA0)); // shadow at top-left
    EXPECT_EQ(QColor(img.pixel(128, 29)), QColor(Qt::white));     // highlight at bottom-right
    EXPECT_EQ(QColor(img.pixel(64, 27)), QColor(Qt::black));
    // The searched rectangle is the lowered text rectangle, columns 2 to 126 and rows 2 to 25.
    EXPECT_TRUE(HasColour(img, QRect(2, 2, 125, 24),
                          [](QRgb c) { return qGreen(c) > 200 && qRed(c) < 60 && qBlue(c) < 60; }));
}

// With the error active the text becomes "Error" on the error background; clearing it brings back
// the value's own text at the default precision, "5.0".
TEST_F(DisplayFixture, ErrorStateShowsErrorTextOnItsBackground) {
    d.SetValue(5);
    d.SetErrorBackGroundColor(QColor(0, 0, 0x40));
    d.SetErrorActive(true);
    EXPECT_EQ(d.Text(), "Error");
    QImage img = Paint();
    EXPECT_EQ(QColor(img.pixel(64, 27)), QColor(0, 0, 0x40));
    EXPECT_TRUE(HasColour(img, QRect(2, 2, 125, 24),
                          [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 60; }));
    d.SetErrorActive(false);
    EXPECT_EQ(d.Text(), "5.0");
}

TEST_F(DisplayFixture, WideTextIsClippedToItsRectangle) {
    d.SetValue(123456789012345.0);
    // Precision set after the value still reformats the text, here to three decimals, far wider
    // than the 129-pixel display.
    d.SetPrecision(3);
    const QImage img = Paint();
    // Columns 0 and 1 are the edge, never text.
    EXPECT_EQ(QColor(img.pixel(1, 15)), QColor(0x69, 0x69, 0x69));
    // Column 127 lies just past the text rectangle's right end, so the edge colour must survive
    // there too.
    EXPECT_EQ(QColor(img.pixel(127, 15)), QColor(0xE3, 0xE3, 0xE3));
    EXPECT_EQ(d.Text(), "123456789012345.000");
}

// A negative precision leaves the default of 1 in place.
TEST_F(DisplayFixture, NegativePrecisionIsIgnored) {
    d.SetPrecision(-2);
    EXPECT_EQ(d.Precision(), 1);
}
