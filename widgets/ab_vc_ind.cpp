// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ab_vc_ind.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QResizeEvent>
#include <cmath>

namespace kuvar {

namespace {

// Vertical distance from the centre at which the sector borders meet the sides of the ring square.
// The upper and lower sectors are pentagons through these points, so each side area is 2 x 60
// pixels tall at the square's edge.
constexpr int kSectorSplit = 60;

// Under a round clip the raster engine copies span by span, and hands a call of more than about
// a hundred spans to its worker threads, which cost more in wake-ups than the copy: the face goes
// onto the screen in bands below that.
constexpr int kBandRows = 64;

// A circle n pixels in from each side of the S-wide square, or an empty region once the insets
// meet. S = 272 and n = 5 give the circle in QRect(5, 5, 262, 262).
QRegion EllipseInset(int S, int n) {
    const int w = S - 2 * n;
    if (w <= 0)
        return QRegion();
    return QRegion(QRect(n, n, w, w), QRegion::Ellipse);
}

// NaN is unequal to itself, so without the isnan pair a setter fed NaN again would invalidate on
// every call.
bool SameValue(float a, float b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Non-finite angles are drawn as 0; the fields keep what was set.
float Finite(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

// Read from the default QLocale at each call, falling back to '.' when the locale gives none.
QChar DecimalSep() {
    const QString dp = QLocale().decimalPoint();
    return dp.isEmpty() ? QLatin1Char('.') : dp.at(0);
}

// The labels of a scale: its own list, or the defaults while it has none.
QStringList Labels(const QString& list, const QString& defaults) {
    // A list with fewer than eight entries leaves DrawScale's remaining ticks with an empty label.
    return (list.isEmpty() ? defaults : list).split(QLatin1Char(';'));
}

} // namespace

// Non-finite pitch folds to 0. Above 180 the result is the fmod remainder, with an exact multiple
// giving 180 instead of 0: 200 gives 20 and 360 gives 180. Below -180, -200 gives -20 and -360
// gives -180. Values in [-180, 180] come back unchanged.
float FoldPitch(float pitch) {
    if (!std::isfinite(pitch))
        return 0.0f;
    // Same result as subtracting (adding) 180 while above 180 (below -180), in one step.
    if (pitch > 180.0f) {
        const float r = std::fmod(pitch, 180.0f);
        return r == 0.0f ? 180.0f : r;
    }
    if (pitch < -180.0f) {
        const float r = std::fmod(pitch, 180.0f);
        return r == 0.0f ? -180.0f : r;
    }
    return pitch;
}

// Values already in [0, 360] are returned untouched, so 360 stays 360. Others are wrapped by fmod
// and shifted up once if negative: -30 gives 330 and 725 gives 5. Non-finite input gives 0.
double WrapAngle360(double a) {
    if (!std::isfinite(a))
        return 0.0;
    if (a >= 0.0 && a <= 360.0)
        return a;
    a = std::fmod(a, 360.0);
    return a < 0.0 ? a + 360.0 : a;
}

// Brings course minus target into [-180, 180] with one correction of 360, which holds while the
// difference lies within ±540. Course 10 against 350 gives -340, then 20.
float CourseDeviation(float course, float should) {
    float d = course - should;
    if (d < -180.0f)
        d += 360.0f;
    else if (d > 180.0f)
        d -= 360.0f;
    return d;
}

// Lists the ladder rows visible in the window from top to bottom, with values falling downwards. n
// is the sub steps across the window, u the degrees per sub step, q the pixels per sub step and k
// the pixels per degree. d is the value half a window below the pitch and f its sub-step count,
// rounded ties to even. vt is the value n sub steps above that, and o is the leftover in pixels
// that shifts every row down.
std::vector<TAbLadderRow> PitchLadderRows(float pitch, const QRect& window, int n, float u,
                                          int stepMulti, float q, float k) {
    std::vector<TAbLadderRow> rows;
    if (n <= 0 || u <= 0 || stepMulti <= 0 || !std::isfinite(pitch))
        return rows;
    const int top = window.top();
    const int bottom = window.bottom(); // the last row inside the window, not the one after it
    const double d = double(pitch) - double(n) * u / 2.0;
    const int f = RoundEven(d / u);
    // With pitch 12, n = 15, u = 1 and q = k = 10: d = 4.5, f = 4 (tie to even), vt = 19 and o =
    // 5. Row m then has value 19 - m at top + 10m + 5, so the 19 row lies half a degree, 5 px,
    // below the window top's 19.5.
    const double vt = double(n + f) * u;
    const int o = RoundEven((d - f * double(u)) * k);
    const double stepUnit = double(stepMulti) * u;
    for (int m = 0; m <= n; ++m) {
        double v = vt - double(m) * u;
        // Values are brought into (-180, 180], so the ladder past straight up continues from the
        // other side: 185 reads -175.
        v = std::fmod(v, 360.0);
        if (v <= -180.0)
            v += 360.0;
        if (v > 180.0)
            v -= 360.0;
        const int y = top + RoundEven(double(m) * q) + o;
        // Rows the offset pushes past the window's last row are dropped, so the list holds at most
        // n + 1 rows.
        if (y < top || y > bottom)
            continue;
        const double r = v / stepUnit;
        // A row is a labelled step when its value is a whole multiple of stepMulti sub steps; the
        // tolerance absorbs the float error of u. With u = 1 and stepMulti 5, the values 15, 10, 5
        // and 0 are steps.
        const bool step = std::fabs(r - std::round(r)) < 1e-4;
        rows.push_back({static_cast<float>(v), y, step});
    }
    return rows;
}

TAbVCInd::TAbVCInd(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    resize(273, 273);

    const TAbFont captionFont{QFont(), SysColor::WindowText};
    IndDeviation.Caption.SetText(QStringLiteral("Dev."));
    IndDeviation.Caption.SetPos(toBotCenter);
    IndCourse.Caption.SetText(QStringLiteral("Course"));
    IndCourse.Caption.SetPos(toTopCenter);
    IndPitch.Caption.SetText(QStringLiteral("Pitch"));
    IndPitch.Caption.SetPos(toTopCenter);
    IndRoll.Caption.SetText(QStringLiteral("Roll"));
    IndRoll.Caption.SetPos(toBotCenter);
    for (TAbValInd* ind : {&IndDeviation, &IndCourse, &IndPitch, &IndRoll})
        ind->Caption.SetFont(captionFont);

    HorizonLine.SetLength(100);
    HorizonLine.SetPen(QPen(Qt::white, 1));
    PitchLine.SetLength(50);
    PitchLine.SetPen(QPen(Qt::white, 1));

    for (TAbScale* s : {&CourseScale, &RollScale}) {
        s->SetFont({AbFont(24, true), Qt::white});
        s->StepLines.SetLength(15);
        s->SubStepLines.SetLength(8);
    }
    PitchScale.SetFont({AbFont(11, true), Qt::white});
    PitchScale.StepLines.SetLength(15);
    PitchScale.SubStepLines.SetLength(8);
    PitchScale.SubStepLines.SetPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    // Geometry turns these settings into pixel scales: with a 150 px pitch window, 15 sub steps
    // give 10 px each, and a 1-degree sub step makes that 10 px a degree.
    PitchScale.SetSubStepAt(1.0f);
    PitchScale.SetStepMulti(5);
    PitchScale.SetSubStepsVis(15);

    BevelMiddle.Exchange();

    // The change chain is connected once the defaults are in, so they raise nothing.
    auto handler = [this](TAbPersistent* s) { OnSettingsChanged(s); };
    for (TAbPersistent* o : std::initializer_list<TAbPersistent*>{
             &IndDeviation, &IndCourse, &IndPitch, &IndRoll, &HorizonLine, &PitchLine, &PitchScale,
             &CourseScale, &RollScale, &BevelOuter, &BevelMiddle, &BevelInner})
        o->OnChange = handler;
}

// Maps the settings object that raised the change to the layers it draws into. The course scale
// and its tick lines touch only the course sector, while the roll scale and the pitch and horizon
// lines touch the roll sector and ball. Anything else, such as the readouts, bevels and pitch
// scale, feeds Geometry or FullPaint's layout and repaints the whole face.
void TAbVCInd::OnSettingsChanged(TAbPersistent* sender) {
    auto within = [sender](const TAbCustomScale& s) {
        return sender == &s || sender == &s.StepLines || sender == &s.SubStepLines;
    };
    if (within(CourseScale))
        Invalidate(lyCourse | lyValues);
    else if (within(RollScale) || sender == &HorizonLine || sender == &PitchLine)
        Invalidate(lyRollScale | lyBall | lyValues);
    else
        Invalidate(lyFull);
}

// Flags gather in dirty_ until RenderPending draws them. While lock_ is non-zero nothing is asked
// for, and EndUpdate asks for a full repaint instead.
void TAbVCInd::Invalidate(unsigned layers) {
    dirty_ |= layers;
    if (lock_ != 0)
        return;
    // A stream sets three angles a frame: the repaint is asked for once, and again only if a
    // later change needs the whole face.
    const TAsked wanted = (dirty_ & lyFull) ? TAsked::Whole : TAsked::Inside;
    // paintEvent clears asked_. So pitch, roll and course set in one frame ask once for Inside,
    // and only a later full-face change raises the request to Whole.
    if (asked_ >= wanted)
        return;
    asked_ = wanted;
    UpdateSquare(wanted == TAsked::Whole);
}

// The face alone would be a round region, which the window system receives as one image per
// row of its outline: several hundred a frame. The page repaints the whole square with it, except
// where a control beneath the corners keeps its own pixels. (The face is not opaque to Qt: the
// page is painted beneath it too, which costs less than working out the round regions that an
// opaque face would leave the page.)
void TAbVCInd::UpdateSquare(bool whole) {
    // face is in the widget's own coordinates; square, below, is in the parent's.
    QRegion face(rect());
    if (QWidget* parent = parentWidget()) {
        QRegion square(geometry());
        // Siblings come in stacking order, lowest first, so each child met before this widget lies
        // beneath it.
        for (QObject* child : parent->children()) {
            if (child == this)
                break; // the rest lie above
            const auto* beneath = qobject_cast<QWidget*>(child);
            if (!beneath || !beneath->isVisible() || !beneath->geometry().intersects(geometry()))
                continue;
            // The parent repaints the square except where the control beneath lies.
            square -= beneath->geometry();
            // Between full redraws only what lies within the outer rim changes: the rim over a
            // control beneath keeps its pixels, and the control is not painted again for them.
            const QRect under = beneath->geometry().translated(-pos());
            // A full redraw repaints all of the face. Otherwise a control beneath that does not
            // touch the ring is also cut from the face's update.
            if (!whole && !geo_.ring.intersects(under))
                face -= under;
        }
        parent->update(square);
    }
    update(face);
}

// Calls past the outermost lock do nothing. The last one repaints the whole face, because the
// flags gathered while locked were never asked for.
void TAbVCInd::EndUpdate() {
    if (lock_ > 0 && --lock_ == 0)
        Invalidate(lyFull);
}

// Pitch moves only the ball and the readouts; DrawBall folds it later.
void TAbVCInd::SetPitch(float v) {
    if (SameValue(v, pitch_))
        return;
    pitch_ = v;
    Invalidate(lyBall | lyValues);
}

// Roll turns the roll scale as well as the ball.
void TAbVCInd::SetRoll(float v) {
    if (SameValue(v, roll_))
        return;
    roll_ = v;
    Invalidate(lyRollScale | lyBall | lyValues);
}

void TAbVCInd::SetCourse(float v) {
    if (SameValue(v, course_))
        return;
    course_ = v;
    Invalidate(lyCourse | lyValues);
}

// The target moves the marker in the course sector and changes the deviation readout.
void TAbVCInd::SetCourseShould(float v) {
    if (SameValue(v, courseShould_))
        return;
    courseShould_ = v;
    Invalidate(lyCourse | lyValues);
}

// Each setter drops a value that fails guard or equals the current one, then invalidates the given
// layers. SetScaleHeight(0) and SetArrowSize(-1) change nothing.
#define VC_SETTER(Name, field, Type, guard, layers)                                                \
    void TAbVCInd::Set##Name(Type v) {                                                             \
        if (!(guard) || field == v)                                                                \
            return;                                                                                \
        field = v;                                                                                 \
        Invalidate(layers);                                                                        \
    }

VC_SETTER(ArrShouldSize, arrShouldSize_, int, v >= 0, lyFull)
VC_SETTER(ArrShouldOffs, arrShouldOffs_, int, true, lyFull)
VC_SETTER(ArrShouldCol, arrShouldCol_, const QColor&, true, lyCourse | lyValues)
VC_SETTER(ArrowSize, arrowSize_, int, v >= 0, lyFull)
VC_SETTER(ScaleHeight, scaleHeight_, int, v > 0, lyFull)
VC_SETTER(PitchScaleOffs, pitchScaleOffs_, int, true, lyFull)
VC_SETTER(CourseBkColor, courseBkColor_, const QColor&, true, lyCourse | lyValues)
VC_SETTER(Color, color_, const QColor&, true, lyFull)
VC_SETTER(ColorSky, colorSky_, const QColor&, true, lyFull)
VC_SETTER(ColorGround, colorGround_, const QColor&, true, lyFull)
VC_SETTER(OuterSpacing, outerSpacing_, int, true, lyFull)
VC_SETTER(InnerSpacing, innerSpacing_, int, true, lyFull)
VC_SETTER(RollBkColor, rollBkColor_, const QColor&, true, lyRollScale | lyBall | lyValues)

#undef VC_SETTER

TAbVCIndGeometry TAbVCInd::Geometry() const {
    TAbVCIndGeometry g;
    // Regions are in image pixels, with S one less than the side: a 273 px widget gives S = 272
    // and centre (136, 136).
    g.S = width() - 1;
    g.cx = g.S / 2;
    g.cy = g.S / 2;
    const int S = g.S;
    const int bo = BevelOuter.Width(), os = outerSpacing_, bm = BevelMiddle.Width();
    const int sh = scaleHeight_, bi = BevelInner.Width(), is = innerSpacing_;
    // Nested circles, each inset by one more band: face inside the outer bevel, ring inside the
    // outer spacing, middle inside the middle bevel, inner inside the scale band. bo = 2, os = 3,
    // bm = 2 and sh = 30 give insets 2, 5, 7 and 37.
    g.face = EllipseInset(S, bo);
    g.ring = EllipseInset(S, bo + os);
    g.middle = EllipseInset(S, bo + os + bm);
    g.inner = EllipseInset(S, bo + os + bm + sh);
    // bl is the ball's inset after the inner bevel and spacing. The ball circle starts one pixel
    // further in and stays empty when nothing is left.
    const int bl = bo + os + bm + sh + bi + is;
    if (S - 2 * bl - 1 > 0)
        g.ball = QRegion(QRect(bl + 1, bl + 1, S - 2 * bl - 1, S - 2 * bl - 1), QRegion::Ellipse);
    // The annulus in which the course and roll scales are drawn.
    g.scaleRing = g.middle.subtracted(g.inner);

    // Both polygons run from the ring square's corners to points kSectorSplit above or below the
    // centre on its sides, then meet at the centre. Together they cut the ring into a top part, a
    // bottom part and two side parts.
    const int L = bo + os, T = bo + os, R = S - (bo + os), B = S - (bo + os);
    g.upper = QPolygon({QPoint(L, T), QPoint(R, T), QPoint(R, g.cy - kSectorSplit),
                        QPoint(g.cx, g.cy), QPoint(L, g.cy - kSectorSplit)});
    g.lower = QPolygon({QPoint(L, B), QPoint(R, B), QPoint(R, g.cy + kSectorSplit),
                        QPoint(g.cx, g.cy), QPoint(L, g.cy + kSectorSplit)});
    const QRegion upper(g.upper), lower(g.lower);
    g.courseSector = g.scaleRing.intersected(upper);
    g.rollSector = g.scaleRing.intersected(lower);
    // The two polygons touch only at the centre, so the xors keep the ring outside both sectors
    // and add the polygons' parts beyond the ring. Limited to the face, this is the area FullPaint
    // refills with the face colour.
    g.side = g.ring.xored(lower).xored(upper).intersected(g.face);
    g.present = QRegion(QRect(0, 0, width(), height()), QRegion::Ellipse);
    // A 273 px face gives bands starting at rows 0, 64, 128, 192 and 256, the last one 17 rows
    // tall.
    for (int top = 0; top < height(); top += kBandRows)
        g.presentBands.push_back(
            g.present.intersected(QRect(0, top, width(), std::min(kBandRows, height() - top))));

    const int a = arrowSize_;
    const int t = bo + os - 1;
    const int b = S - bo - os - 1;
    // Triangles 2a wide at their bases on the ring's top and bottom edges, each 2a tall and
    // pointing inwards.
    g.topArrow = QPolygon({QPoint(g.cx - a, t), QPoint(g.cx, t + 2 * a), QPoint(g.cx + a, t)});
    g.bottomArrow = QPolygon({QPoint(g.cx - a, b), QPoint(g.cx, b - 2 * a), QPoint(g.cx + a, b)});
    // DrawValues repaints the arrows within this clip: their bounding boxes grown by a pixel, kept
    // inside the ring.
    g.arrows = g.ring.intersected(QRegion(g.topArrow.boundingRect().adjusted(-1, -1, 1, 1))
                                      .united(g.bottomArrow.boundingRect().adjusted(-1, -1, 1, 1)));
    const int s = arrShouldSize_;
    const int y0 = t + 2 * a + arrShouldOffs_;
    // The target marker points up from the top arrow's tip, shifted by arrShouldOffs_, with its
    // base 2s lower; DrawCourse turns it about the centre.
    g.marker =
        QPolygon({QPoint(g.cx - s, y0 + 2 * s), QPoint(g.cx, y0), QPoint(g.cx + s, y0 + 2 * s)});

    // The pitch window is inset pw on each side, with both corners inside it.
    const int pw = bl + pitchScaleOffs_;
    g.pitchWindow = QRect(QPoint(pw, pw), QPoint(S - pw, S - pw));
    // Height as the face square's rectangles count it: bottom minus top.
    const int ph = (S - pw) - pw;
    g.pixPerSubStep = static_cast<float>(ph) / static_cast<float>(PitchScale.SubStepsVis());
    g.pixPerDegree = g.pixPerSubStep / PitchScale.SubStepAt();
    return g;
}

// A non-square size is squared to its larger side and left to the resize event the new size
// raises. Only a square widget gets the circular mask and a full repaint.
void TAbVCInd::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (width() != height()) {
        const int side = std::max(width(), height());
        resize(side, side);
        return;
    }
    // The corners outside the face are not the instrument's: clicks there reach the controls
    // beneath it.
    setMask(QRegion(rect(), QRegion::Ellipse));
    Invalidate(lyFull);
}

// Brings the image up to date first, so it matches the current values even if no paint event has
// run since.
const QImage& TAbVCInd::Face() {
    RenderPending();
    return image_;
}

// Nothing is drawn while locked or when the side is under 2 pixels. An image of the wrong size
// forces a full redraw.
void TAbVCInd::RenderPending() {
    if (lock_ > 0)
        return;
    if (width() != height())
        resize(std::max(width(), height()), std::max(width(), height()));
    if (width() < 2)
        return;
    if (image_.size() != size())
        dirty_ |= lyFull;
    if (dirty_ == 0)
        return;
    // A full redraw remakes the image and the geometry before FullPaint, which reads both.
    if (dirty_ & lyFull) {
        image_ = QImage(size(), QImage::Format_RGB32);
        geo_ = Geometry();
        QPainter p(&image_);
        FullPaint(p);
        ++redraws_;
    } else {
        QPainter p(&image_);
        unsigned drawn = 0;
        // Partial redraws paint into the existing image in the same order FullPaint ends with:
        // course, roll scale, ball, then readouts and arrows. A roll-scale redraw is always
        // followed by the ball, and redraws_ counts each layer drawn.
        if (dirty_ & lyCourse) {
            DrawCourse(p);
            drawn |= lyCourse;
            ++redraws_;
        }
        if (dirty_ & lyRollScale) {
            DrawRollScale(p);
            drawn |= lyRollScale;
            ++redraws_;
        }
        if (dirty_ & (lyBall | lyRollScale)) {
            DrawBall(p);
            drawn |= lyBall;
            ++redraws_;
        }
        // DrawValues is told which layers were drawn, so readouts lying beneath them are written
        // again.
        DrawValues(p, drawn);
    }
    dirty_ = 0;
}

void TAbVCInd::paintEvent(QPaintEvent*) {
    // Cleared before drawing, so any change from now on asks for a new repaint.
    asked_ = TAsked::None;
    RenderPending();
    // A locked or too-small widget leaves image_ stale or empty; nothing is painted then.
    if (image_.isNull() || image_.size() != size())
        return;
    QPainter p(this);
    // The corners outside the circle stay the parent's.
    for (const QRegion& band : geo_.presentBands) {
        const QRect rows = band.boundingRect();
        if (rows.isEmpty())
            continue;
        p.setClipRegion(band);
        p.drawImage(rows.topLeft(), image_, rows);
    }
}

// Paints back to front, each stage clipped to one region. The outer gradient stays only as the rim
// outside the face, and the middle bevel only as the ring's rim. The inner bevel lies inside the
// scale band, and then the ball and side areas take the face colour.
void TAbVCInd::FullPaint(QPainter& p) {
    const TAbVCIndGeometry& g = geo_;
    const int S = g.S;
    const int bo = BevelOuter.Width(), os = outerSpacing_, bm = BevelMiddle.Width();
    const int sh = scaleHeight_, bi = BevelInner.Width();
    const QRect square(0, 0, S, S);
    auto inset = [&](int n) { return square.adjusted(n, n, -n, -n); };
    p.setRenderHint(QPainter::Antialiasing, false);

    p.fillRect(image_.rect(), color_);
    if (bo > 0)
        FillDiagonalGradient(p, square, BevelOuter.ColorFrom(), BevelOuter.ColorTo());
    p.setClipRegion(g.face);
    p.fillRect(image_.rect(), color_);

    p.setClipRegion(g.ring);
    if (bm > 0)
        FillDiagonalGradient(p, inset(bo + os), BevelMiddle.ColorFrom(), BevelMiddle.ColorTo());
    p.setClipRegion(g.middle);
    p.fillRect(image_.rect(), color_);

    p.setClipRegion(g.inner);
    if (bi > 0)
        FillDiagonalGradient(p, inset(bo + os + sh), BevelInner.ColorFrom(), BevelInner.ColorTo());
    p.setClipRegion(g.ball);
    p.fillRect(image_.rect(), color_);
    // The side areas lose the middle bevel and the scale band, so those show only around the two
    // sectors.
    p.setClipRegion(g.side);
    p.fillRect(image_.rect(), color_);

    // Divider lines run from the centre to the sector corners, upper ones in ColorTo and lower
    // ones in ColorFrom, and are kept off the ball.
    p.setClipRegion(g.ring.subtracted(g.ball));
    const QPoint c(g.cx, g.cy);
    const int L = bo + os, R = S - (bo + os);
    p.setPen(QPen(BevelMiddle.ColorTo(), 1));
    p.drawLine(c, QPoint(L, g.cy - kSectorSplit));
    p.drawLine(c, QPoint(R, g.cy - kSectorSplit));
    p.setPen(QPen(BevelMiddle.ColorFrom(), 1));
    p.drawLine(c, QPoint(L, g.cy + kSectorSplit));
    p.drawLine(c, QPoint(R, g.cy + kSectorSplit));

    p.setClipRegion(g.ring);
    p.setPen(QPen(color_, 1));
    p.setBrush(color_);
    p.drawPolygon(g.topArrow);
    p.drawPolygon(g.bottomArrow);

    // Leaves the inner rim bi + 1 wide and a face-coloured gap inside it.
    p.setClipRegion(g.inner.intersected(EllipseInset(S, bo + os + bm + sh + bi + 1)));
    p.fillRect(image_.rect(), color_);

    p.setClipRegion(g.ring);
    // x0 is the middle of the left scale band. Course and deviation hang above and below the
    // centre row there, with pitch and roll at the matching point on the right.
    const int x0 = bo + os + bm + sh / 2;
    IndCourse.Layout(p, QPoint(x0, g.cy - 2), toBotCenter);
    IndDeviation.Layout(p, QPoint(x0, g.cy + 2), toTopCenter);
    IndPitch.Layout(p, QPoint(width() - x0 - 2, g.cy - 2), toBotCenter);
    IndRoll.Layout(p, QPoint(width() - x0 - 2, g.cy + 2), toTopCenter);
    const TAbValInd* readouts[] = {&IndCourse, &IndDeviation, &IndPitch, &IndRoll};
    // valueClip_ keeps each readout inside the ring. valueUnder_ records the layers whose regions
    // its box overlaps, so DrawValues rewrites the readout whenever one of them is redrawn.
    for (int i = 0; i < 4; ++i) {
        const QRect box = readouts[i]->BoxRect();
        valueClip_[i] = g.ring.intersected(box);
        valueUnder_[i] = (g.courseSector.intersects(box) ? lyCourse : 0u) |
                         (g.rollSector.intersects(box) ? lyRollScale : 0u) |
                         (g.ball.intersects(box) ? lyBall : 0u);
    }

    // Layout above cleared each readout's remembered number, so DrawValues draws all four.
    DrawCourse(p);
    DrawRollScale(p);
    DrawBall(p);
    DrawValues(p, lyFull);
}

// Draws eight major ticks 45 degrees apart, each turned clockwise by i * 45 + turn, and keeps
// those in the scale's half. Roll shows angles from 89 to 260; course shows 260 through 0 to 80.
// Each label hangs half a text height below its tick, followed by eight minor ticks 5 degrees
// apart.
void TAbVCInd::DrawScale(QPainter& p, const TAbScale& scale, const QString& defaults, double turn,
                         bool roll) {
    const TAbVCIndGeometry& g = geo_;
    const QPoint c(g.cx, g.cy);
    const int r0 = BevelOuter.Width() + outerSpacing_ + BevelMiddle.Width();
    const QPoint stepA(g.cx, r0 + scale.StepLines.Offset() + 5);
    const QPoint stepB(g.cx, stepA.y() + scale.StepLines.Length());
    const QPoint subA(g.cx, r0 + scale.SubStepLines.Offset() + 10);
    const QPoint subB(g.cx, subA.y() + scale.SubStepLines.Length());
    p.setFont(scale.Font().Font);
    const int h = QFontMetrics(scale.Font().Font).height();
    const QPoint anchor(g.cx + scale.TextOffsetX(), stepB.y() + scale.TextOffsetY() + h / 2);

    const QStringList labels = Labels(scale.Text(), defaults);
    for (int i = 0; i < 8; ++i) {
        // A course of 90 gives turn -90, so label 2 lands at 0, the top. A roll of 0 puts label 4,
        // "0", at 180, the bottom.
        const double a = WrapAngle360(i * 45.0 + turn);
        const bool shown = roll ? (a >= 89.0 && a <= 260.0) : (a >= 260.0 || a < 80.0);
        if (!shown)
            continue;
        const TTurn turned(c, a);
        if (scale.StepLines.Visible()) {
            p.setPen(scale.StepLines.Pen());
            p.drawLine(turned(stepA), turned(stepB));
        }
        double textTurn = 0;
        // Automatic labels turn with their tick, less 180 on the roll scale so the bottom label
        // reads upright. A manual angle of 0 leaves labels unturned.
        if (scale.AngleMode() == amAuto)
            textTurn = scale.Angle() + a - (roll ? 180.0 : 0.0);
        else if (scale.Angle() != 0)
            textTurn = scale.Angle();
        p.setPen(scale.Font().Color);
        DrawTurnedLabel(p, turned(anchor), i < labels.size() ? labels.at(i) : QString(),
                        scale.TextAlignment(), textTurn);
        if (scale.SubStepLines.Visible()) {
            QLine subs[8];
            // Minor ticks go out in one drawLines call per major tick; those outside the sector
            // are clipped away.
            for (int j = 1; j <= 8; ++j) {
                const TTurn sub(c, a + 5 * j);
                subs[j - 1] = QLine(sub(subA), sub(subB));
            }
            p.setPen(scale.SubStepLines.Pen());
            p.drawLines(subs, 8);
        }
    }
}

void TAbVCInd::DrawCourse(QPainter& p) {
    const TAbVCIndGeometry& g = geo_;
    p.setClipRegion(g.courseSector);
    p.fillRect(image_.rect(), courseBkColor_);
    const QPoint c(g.cx, g.cy);
    // The marker turns by target minus course: a target of 30 at course 10 puts it 20 degrees
    // clockwise of the top.
    const double turn = WrapAngle360(double(Finite(courseShould_)) - double(Finite(course_)));
    QPolygon marker;
    const TTurn turned(c, turn);
    for (const QPoint& pt : g.marker)
        marker << turned(pt);
    p.setPen(QPen(arrShouldCol_, 1));
    p.setBrush(arrShouldCol_);
    p.drawPolygon(marker);
    p.setBrush(Qt::NoBrush);
    // The scale turns opposite to the course, so the heading's label sits at the top.
    DrawScale(p, CourseScale, QStringLiteral("N;NE;E;SE;S;SW;W;NW"), -WrapAngle360(Finite(course_)),
              false);
}

void TAbVCInd::DrawRollScale(QPainter& p) {
    p.setClipRegion(geo_.rollSector);
    p.fillRect(image_.rect(), rollBkColor_);
    DrawScale(p, RollScale, QStringLiteral("180;135;90;45;0;-45;-90;-135"),
              WrapAngle360(Finite(roll_)), true);
}

void TAbVCInd::DrawBall(QPainter& p) {
    const TAbVCIndGeometry& g = geo_;
    const QPoint c(g.cx, g.cy);
    const int S = g.S;
    p.setClipRegion(g.ball);
    // Folded in place, so the pitch readout drawn afterwards shows the folded value.
    pitch_ = FoldPitch(pitch_);
    const float P = pitch_;
    const double roll = WrapAngle360(Finite(roll_));
    const TTurn turned(c, roll);
    const float k = g.pixPerDegree;
    // Sky fills the ball; the ground bands, turned with the roll, go over it.
    p.fillRect(QRect(0, 0, S, S), colorSky_);

    auto band = [&](int y1, int y2) {
        QPolygon poly;
        for (const QPoint& pt : {QPoint(0, y1), QPoint(S, y1), QPoint(S, y2), QPoint(0, y2)})
            poly << turned(pt);
        p.drawPolygon(poly);
    };
    p.setPen(QPen(colorGround_, 1));
    p.setBrush(colorGround_);
    const int r180 = RoundEven(180.0 * k);
    // The first band runs from the horizon, P * k below the centre, to 180 degrees below it: P =
    // 10, k = 10 and cy = 136 start it at row 236, cut at S. The second band is the first moved up
    // a full 360 degrees, so near +170 the ground shows above the centre.
    band(std::min(g.cy + RoundEven(P * k), S), std::min(g.cy + RoundEven((P + 180.0) * k), S));
    band(std::max(g.cy + RoundEven((P - 180.0) * k) - r180, 0),
         std::max(g.cy + RoundEven(double(P) * k) - r180, 0));
    p.setBrush(Qt::NoBrush);

    const TAbFlexScale& ps = PitchScale;
    p.setFont(ps.Font().Font);
    // The label point lies 5 px plus half the pattern's advance past the step rung's right end.
    const int W = TextAdvance(ps.Font().Font, ps.FormatStr());
    const int Lstep = ps.StepLines.Length();
    const QChar sep = DecimalSep();
    // The sub-step rungs between two labelled ones go in one call, in their order.
    std::vector<QLine> subs;
    auto drawSubs = [&] {
        if (subs.empty())
            return;
        p.setPen(ps.SubStepLines.Pen());
        p.drawLines(subs.data(), static_cast<int>(subs.size()));
        subs.clear();
    };
    for (const TAbLadderRow& row :
         PitchLadderRows(P, g.pitchWindow, ps.SubStepsVis(), ps.SubStepAt(), ps.StepMulti(),
                         g.pixPerSubStep, k)) {
        if (row.step) {
            // Pending sub rungs are flushed before each step, so rows keep their drawing order.
            drawSubs();
            const int mx = g.cx + ps.StepLines.Offset();
            if (ps.StepLines.Visible()) {
                p.setPen(ps.StepLines.Pen());
                p.drawLine(turned(QPoint(mx - Lstep / 2, row.y)),
                           turned(QPoint(mx - Lstep / 2 + Lstep, row.y)));
            }
            const QPoint at(g.cx + Lstep / 2 + W / 2 + ps.TextOffsetX() + ps.StepLines.Offset() + 5,
                            row.y + ps.TextOffsetY());
            // Automatic label angles add the roll, so labels turn with the ladder.
            const double textTurn = ps.AngleMode() == amAuto ? ps.Angle() + roll : ps.Angle();
            p.setPen(ps.Font().Color);
            DrawTurnedLabel(p, turned(at),
                            FormatNumber(ps.FormatStr(), row.value, sep), ps.TextAlignment(),
                            textTurn);
        } else if (ps.SubStepLines.Visible()) {
            const int len = ps.SubStepLines.Length();
            const int mx = g.cx + ps.SubStepLines.Offset() + ps.StepLines.Offset();
            subs.emplace_back(turned(QPoint(mx - len / 2, row.y)),
                              turned(QPoint(mx - len / 2 + len, row.y)));
        }
    }
    drawSubs();

    // The pitch line turns with the roll about the centre; the horizon line below is drawn
    // unturned across the centre row.
    if (PitchLine.Visible()) {
        const int len = PitchLine.Length();
        const int mx = g.cx + PitchLine.Offset();
        p.setPen(PitchLine.Pen());
        p.drawLine(turned(QPoint(mx - len / 2, g.cy)), turned(QPoint(mx - len / 2 + len, g.cy)));
    }
    if (HorizonLine.Visible()) {
        const int half = HorizonLine.Length() / 2;
        const int mx = g.cx + HorizonLine.Offset();
        p.setPen(HorizonLine.Pen());
        p.drawLine(QPoint(mx - half, g.cy), QPoint(mx + half, g.cy));
    }
}

void TAbVCInd::DrawValues(QPainter& p, unsigned drawn) {
    const TAbVCIndGeometry& g = geo_;
    const QChar sep = DecimalSep();
    const struct {
        TAbValInd& readout;
        double value;
    } readouts[] = {{IndCourse, course_},
                    {IndDeviation, CourseDeviation(course_, courseShould_)},
                    {IndPitch, pitch_},
                    {IndRoll, roll_}};
    for (int i = 0; i < 4; ++i) {
        // A readout whose number reads as before keeps its pixels, unless a layer drew over it.
        const bool again = (drawn & (lyFull | valueUnder_[i])) != 0;
        // Clipped to the ring part of the box; Value clips further to its inner rectangle.
        p.setClipRegion(valueClip_[i]);
        readouts[i].readout.Value(p, readouts[i].value, sep, again);
    }
    // The arrows go last in every pass, over any sector fill or readout that reached them. Each is
    // outlined in ColorFrom and filled with the face colour, and its apex-to-right edge is redrawn
    // in ColorTo.
    p.setClipRegion(g.arrows);

    for (const QPolygon* arrow : {&g.topArrow, &g.bottomArrow}) {
        p.setPen(QPen(BevelMiddle.ColorFrom(), 1));
        p.setBrush(color_);
        p.drawPolygon(*arrow);
        p.setPen(QPen(BevelMiddle.ColorTo(), 1));
        p.drawLine(arrow->at(1), arrow->at(2));
    }
    p.setBrush(Qt::NoBrush);
}

} // namespace kuvar
