// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ab_draw.h"
#include "widgets/decimal_text.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <tuple>

using namespace kuvar;

TEST(FillDiagonalGradient, ThreeHundredSixtySquareRunsWhiteToGrey) {
    QImage img(360, 360, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    const QColor from(Qt::white), to(0x73, 0x73, 0x73);
    EXPECT_EQ(FillDiagonalGradient(p, QRect(0, 0, 360, 360), from, to), 563);
    p.end();
    EXPECT_EQ(DiagonalGradientColor(from, to, 562, 0), from);
    EXPECT_EQ(DiagonalGradientColor(from, to, 562, 562), to);
    // Line k lies on x + y = c + k - 1 with c = 79.
    EXPECT_EQ(QColor(img.pixel(78, 0)), from);
    EXPECT_EQ(QColor(img.pixel(0, 78)), from);
    EXPECT_EQ(QColor(img.pixel(359, 281)), to);
    EXPECT_EQ(QColor(img.pixel(281, 359)), to);
    // The corner triangles before the first and after the last line stay untouched.
    EXPECT_EQ(QColor(img.pixel(0, 0)), QColor(Qt::black));
    EXPECT_EQ(QColor(img.pixel(359, 359)), QColor(Qt::black));
    const QColor mid(img.pixel(180, 180));
    EXPECT_LT(mid.red(), 255);
    EXPECT_GT(mid.red(), 0x73);
}

TEST(RotatePoint, TurnsClockwiseOnScreenAndRoundsTiesToEven) {
    struct Case {
        QPoint pt, c;
        double a;
        QPoint want;
    } cases[] = {
        {{190, 180}, {180, 180}, 90, {180, 190}},
        {{190, 180}, {180, 180}, -90, {180, 170}},
        {{190, 180}, {180, 180}, 180, {170, 180}},
        {{180, 170}, {180, 180}, 30, {185, 171}}, // (5.0, -8.66)
        {{170, 46}, {180, 180}, 0, {170, 46}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RotatePoint(c.pt, c.c, c.a), c.want) << c.a;
}

TEST(FormatNumber, Patterns) {
    struct Case {
        const char* pattern;
        double v;
        const char* want;
    } cases[] = {
        {"##0.#", 5, "5"},
        {"##0.#", 2.25, "2.3"},
        {"##0.#", -0.5, "-0.5"},
        {"##0.#", 10, "10"},
        {"##0.#", 7.5, "7.5"},
        {"##0.#", -5, "-5"},
        {"##0.#", -180, "-180"},
        {"##0.#", 0.04, "0"},
        {"##0.#", -0.04, "0"},
        {"##0.0", 12.34, "12.3"},
        {"##0.0", 0.5, "0.5"},
        {"##0.0", -7, "-7.0"},
        {"##0.0", 370, "370.0"},
        {"##0.0", -10, "-10.0"},
        {"##0.0", 0.05, "0.1"},
        {"##0.0", -0.05, "-0.1"},
        {"##0.0", 1234567, "1234567.0"},
        {"00.00", 3.14159, "03.14"},
        {"##0", 2.5, "3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatNumber(QString::fromLatin1(c.pattern), c.v).toStdString(), c.want)
            << c.pattern << " " << c.v;
    EXPECT_EQ(FormatNumber("##0.0", 2.5, QLatin1Char(',')), QStringLiteral("2,5"));
    EXPECT_EQ(FormatNumber("##0.0", std::numeric_limits<double>::quiet_NaN()), "NAN");
}

TEST(FixedDecimal, RoundsTheDecimalFormHalfAwayFromZero) {
    struct Case {
        double v;
        int n;
        const char* want;
    } cases[] = {
        {0.25, 1, "0.3"},
        {-0.25, 1, "-0.3"},
        {-0.04, 1, "0.0"},
        {12.5, 0, "13"},
        {-12.5, 0, "-13"},
        {0.0, 1, "0.0"},
        {-0.0, 1, "0.0"},
        {9.96, 1, "10.0"},
        {-999.95, 1, "-1000.0"},
        {1e20, 1, "100000000000000000000.0"},
        {1.005, 2, "1.00"} /* 1.00499999999999989 */,
        {123.456, 3, "123.456"},
        {0.000001, 2, "0.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FixedDecimal(c.v, c.n), c.want) << c.v << " " << c.n;
    EXPECT_EQ(FixedDecimal(std::numeric_limits<double>::infinity(), 1), "INF");
}

TEST(AnchoredText, NineAnchorsPlaceTheBox) {
    const int tw = 40, th = 12;
    struct Case {
        toPos a;
        QPoint want;
    } cases[] = {
        {toTopLeft, {100, 50}}, {toTopCenter, {80, 50}}, {toTopRight, {60, 50}},
        {toMidLeft, {100, 44}}, {toMidCenter, {80, 44}}, {toMidRight, {60, 44}},
        {toBotLeft, {100, 38}}, {toBotCenter, {80, 38}}, {toBotRight, {60, 38}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnchoredTopLeft(100, 50, c.a, tw, th), c.want) << c.a;
}

namespace {

// The indicator's label fonts: a course scale's, a pitch ladder's (in `family`) and a Korean one.
std::tuple<QFont, QFont, QFont> LabelFonts(const QString& family) {
    QFont course(family);
    course.setPixelSize(24);
    course.setBold(true);
    QFont pitch(family);
    pitch.setPixelSize(11);
    pitch.setBold(true);
    QFont korean(QStringLiteral("NanumGothic"));
    korean.setPointSize(9);
    return {course, pitch, korean};
}
QRect InkBounds(const QImage& img, QRgb background) {
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != background)
                r = r.united(QRect(x, y, 1, 1));
    return r;
}
} // namespace

TEST(AnchoredText, DrawsInsideTheAnchoredBox) {
    QImage img(200, 100, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    QFont f("DejaVu Sans");
    f.setPixelSize(14);
    p.setFont(f);
    p.setPen(Qt::black);
    DrawAnchoredText(p, 100, 50, toBotRight, QStringLiteral("Course"));
    p.end();
    const QFontMetrics fm(f);
    const QRect ink = InkBounds(img, qRgb(255, 255, 255));
    const QRect box(100 - fm.horizontalAdvance("Course"), 50 - fm.height(),
                    fm.horizontalAdvance("Course"), fm.height());
    ASSERT_FALSE(ink.isNull());
    EXPECT_TRUE(box.adjusted(-1, -1, 1, 1).contains(ink)) << ink.x() << "," << ink.y();
}

TEST(RotatedText, MiddleAlignedTextCentresOnTheAnchorAtAnyAngle) {
    QFont f("DejaVu Sans");
    f.setPixelSize(20);
    f.setBold(true);
    for (double angle : {0.0, 90.0, 45.0, -135.0}) {
        QImage img(200, 200, QImage::Format_RGB32);
        img.fill(Qt::black);
        QPainter p(&img);
        p.setFont(f);
        p.setPen(Qt::white);
        DrawRotatedText(p, QPoint(100, 100), QStringLiteral("NE"), toMidCenter, angle);
        p.end();
        const QRect ink = InkBounds(img, qRgb(0, 0, 0));
        ASSERT_FALSE(ink.isNull());
        EXPECT_NEAR(ink.center().x(), 100, 4) << angle;
        EXPECT_NEAR(ink.center().y(), 100, 4) << angle;
        if (angle == 90.0) {
            EXPECT_GT(ink.height(), ink.width()); // turned text stands on its side
        }
    }
}

// The turned labels are shaped once and drawn from that shape; the pixels must be those of
// drawing the text afresh each time, as the indicator did: the label's box placed with the
// painter's font, the glyphs drawn without hinting.
TEST(RotatedText, AKeptShapeDrawsTheSamePixelsAsDrawingTheTextAfresh) {
    const auto afresh = [](QPainter& p, QPoint anchor, const QString& text, toPos alignment,
                           double angle) {
        const double turn = std::trunc(std::fmod(angle, 360.0) * 10.0) / 10.0;
        const QFontMetrics fm(p.font());
        const int tw = fm.horizontalAdvance(text), th = fm.height();
        const int col = static_cast<int>(alignment) % 3;
        const int left = col == 0 ? 0 : (col == 1 ? -(tw / 2) : -tw);
        const int row = static_cast<int>(alignment) / 3;
        const int top = row == 0                      ? 0
                        : row == 1                    ? -(th / 2)
                        : alignment == toBotLeft      ? -fm.ascent()
                                                      : -th;
        p.save();
        p.translate(anchor);
        p.rotate(turn);
        QFont turned = p.font();
        turned.setHintingPreference(QFont::PreferNoHinting);
        p.setFont(turned);
        p.drawText(QPoint(left, top + fm.ascent()), text);
        p.restore();
    };
    const auto [course, pitch, korean] = LabelFonts(QStringLiteral("Arial"));
    const struct {
        QFont font;
        QString text;
        toPos alignment;
    } labels[] = {
        {course, QStringLiteral("NE"), toMidCenter},
        {course, QStringLiteral("-135"), toTopLeft},
        {pitch, QStringLiteral("12.5"), toMidRight},
        {pitch, QStringLiteral("-90"), toBotLeft},
        {korean, QStringLiteral("\uBD81\uCABD N"), toBotCenter}, // mixed scripts
    };
    const double angles[] = {0, 0.05, 7.33, 45, 90, 133.71, 180, 271.26, -35.5, 359.96};
    for (const auto& label : labels) {
        for (const double angle : angles) {
            QImage kept(120, 120, QImage::Format_ARGB32_Premultiplied);
            kept.fill(Qt::transparent);
            QImage fresh = kept;
            for (QImage* img : {&kept, &fresh}) {
                QPainter p(img);
                p.setFont(label.font);
                p.setPen(Qt::white);
                // Twice: the second draw comes from the kept shape.
                for (int i = 0; i < 2; ++i) {
                    if (img == &kept)
                        DrawRotatedText(p, QPoint(60, 60), label.text, label.alignment, angle);
                    else
                        afresh(p, QPoint(60, 60), label.text, label.alignment, angle);
                }
            }
            EXPECT_FALSE(InkBounds(kept, qRgba(0, 0, 0, 0)).isNull());
            EXPECT_EQ(kept, fresh) << label.text.toStdString() << " at " << angle;
        }
    }
}

namespace {

// What a label's ink amounts to on a plain background: where it lies and how much of the pen's
// colour it carries, channel by channel.
struct TInk {
    QRect bounds;
    double sum[3] = {0, 0, 0};   // signed departure from the background, per channel
    QPointF centre;              // weighted by the departure
};

TInk InkOf(const QImage& img, QRgb background) {
    TInk ink;
    double weight = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            if (c == background)
                continue;
            ink.bounds = ink.bounds.united(QRect(x, y, 1, 1));
            const int d[3] = {qRed(c) - qRed(background), qGreen(c) - qGreen(background),
                              qBlue(c) - qBlue(background)};
            double w = 0;
            for (int k = 0; k < 3; ++k) {
                ink.sum[k] += d[k];
                w += std::abs(d[k]);
            }
            ink.centre += QPointF(x, y) * w;
            weight += w;
        }
    if (weight > 0)
        ink.centre /= weight;
    return ink;
}

} // namespace

// The indicator draws its turned labels from pictures: unturned, the pixels are those of
// DrawRotatedText; turned, the label lies where the glyphs drawn afresh lie, as large and in
// the same colour, its edges smoothed alike.
TEST(RotatedText, ALabelFromItsPictureLiesAndInksAsTheGlyphsDrawnAfresh) {
    const auto [course, pitch, korean] = LabelFonts(QStringLiteral("DejaVu Sans"));
    const struct {
        QFont font;
        QString text;
        toPos alignment;
        QColor pen;
        double centreWithin; // pixels
    } labels[] = {
        {course, QStringLiteral("NE"), toMidCenter, Qt::white, 0.6},
        {course, QStringLiteral("-135"), toTopLeft, QColor(255, 200, 0), 0.6},
        {pitch, QStringLiteral("12.5"), toMidRight, Qt::white, 0.6},
        {pitch, QStringLiteral("-90"), toBotLeft, QColor(0, 255, 128), 0.6},
        // Mixed scripts; the font draws its small sizes otherwise than the doubled size the
        // picture is made at.
        {korean, QStringLiteral("\uBD81\uCABD N"), toBotCenter, Qt::white, 1.5},
    };
    const QRgb background = qRgb(0, 0, 0x80);
    const double angles[] = {0, 0.05, -0.07, 7.33, 45, 90, 133.71, 180, 271.26, -35.5, 359.96};
    for (const auto& label : labels) {
        for (const double angle : angles) {
            const std::string what = label.text.toStdString() + " at " + std::to_string(angle);
            QImage picture(140, 140, QImage::Format_RGB32);
            picture.fill(background);
            QImage glyphs = picture;
            QImage first = picture;
            // The label drawn once before elsewhere: the second draw comes from the kept
            // picture or shape.
            for (QImage* img : {&first, &picture, &glyphs}) {
                QPainter p(img);
                p.setFont(label.font);
                p.setPen(label.pen);
                if (img == &glyphs)
                    DrawRotatedText(p, QPoint(70, 70), label.text, label.alignment, angle);
                else
                    DrawTurnedLabel(p, QPoint(70, 70), label.text, label.alignment, angle);
            }
            EXPECT_EQ(first, picture) << what;
            const double turn = std::trunc(std::fmod(angle, 360.0) * 10.0) / 10.0;
            if (turn == 0) {
                EXPECT_EQ(picture, glyphs) << what;
                continue;
            }
            const TInk want = InkOf(glyphs, background);
            const TInk got = InkOf(picture, background);
            ASSERT_FALSE(want.bounds.isNull()) << what;
            // The edges of the ink within a pixel of each other.
            EXPECT_TRUE(want.bounds.adjusted(-1, -1, 1, 1).contains(got.bounds)) << what;
            EXPECT_TRUE(got.bounds.adjusted(-1, -1, 1, 1).contains(want.bounds)) << what;
            EXPECT_NEAR(got.centre.x(), want.centre.x(), label.centreWithin) << what;
            EXPECT_NEAR(got.centre.y(), want.centre.y(), label.centreWithin) << what;
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(got.sum[k], want.sum[k], 0.08 * std::abs(want.sum[k]) + 64)
                    << what << " channel " << k;
        }
    }
}

// Band i of n gets Trunc(from + i * (to - from) / n) in each channel. Where a falling channel's
// step is not whole, that is one level below from + Trunc(step); a rising channel and whole steps
// give the same either way.
TEST(FillGradHorizontal1, EachBandTruncatesTheWholeChannelValue) {
    const QColor face(0xF0, 0xF0, 0xF0), shade(0x69, 0x69, 0x69);
    const struct {
        QColor from, to;
        int height;
        int row;
        QColor want;
    } cases[] = {
        // 39 rows: 39 bands of one row.
        {face, shade, 39, 0, face},
        {face, shade, 39, 1, QColor(236, 236, 236)},  // 240 - 3.46
        {face, shade, 39, 13, QColor(195, 195, 195)}, // 240 - 45 exactly
        {face, shade, 39, 38, QColor(108, 108, 108)}, // 240 - 131.54
        // Red rises, green falls, blue stays: n = 30 bands of one row.
        {QColor(10, 200, 50), QColor(251, 27, 50), 30, 1, QColor(18, 194, 50)},
        {QColor(10, 200, 50), QColor(251, 27, 50), 30, 29, QColor(242, 32, 50)},
        // 300 rows, 135 steps: bands of 300 div 135 = 2 rows, n = 150.
        {face, shade, 300, 1, face},
        {face, shade, 300, 2, QColor(239, 239, 239)}, // 240 - 0.9
        {face, shade, 300, 20, QColor(231, 231, 231)},
        {face, shade, 300, 299, shade}, // 240 - 134.1
    };
    for (const auto& c : cases) {
        QImage img(12, c.height, QImage::Format_RGB32);
        img.fill(Qt::black);
        QPainter p(&img);
        FillGradHorizontal1(p, img.rect(), c.from, c.to);
        p.end();
        EXPECT_EQ(QColor(img.pixel(5, c.row)), c.want)
            << c.height << " rows, row " << c.row << ": "
            << QColor(img.pixel(5, c.row)).name().toStdString();
    }
    // The face darkens row by row from the top to the bottom.
    QImage img(12, 39, QImage::Format_RGB32);
    QPainter p(&img);
    FillGradHorizontal1(p, img.rect(), face, shade);
    p.end();
    for (int y = 1; y < 39; ++y)
        EXPECT_LT(qRed(img.pixel(5, y)), qRed(img.pixel(5, y - 1))) << y;
}
