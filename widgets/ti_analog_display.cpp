// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ti_analog_display.h"

#include "widgets/ab_settings.h"
#include "widgets/decimal_text.h"

#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace kuvar {

// The number is formatted with '.' and then given decimalSep. The units are appended exactly as
// stored, blanks included, unless they are all blank. For example, with decimalSep ',' the '.'
// becomes ',', and units " V" are appended with their leading space.
QString DisplayText(double value, int precision, const QString& unitsText, QChar decimalSep) {
    const QString number = QString::fromStdString(FixedDecimal(value, precision, '.'))
                               .trimmed()
                               .replace(QLatin1Char('.'), decimalSep);
    if (unitsText.trimmed().isEmpty())
        return number;
    return number + unitsText;
}

QRect DisplayTextRect(int width, int height, TiBevelStyle border, TiAlignmentHorizontal align,
                      int margin) {
    const int top = 2;
    // A lowered border leaves two more rows at the bottom than a raised one or none.
    const int bottom = border == ibsLowered ? height - 4 : height - 2;
    int left = 2;
    int right = width - 2;
    // The margin only moves the edge on the aligned side. A centred text ignores it.
    if (align == iahLeft)
        left = margin + 2;
    else if (align == iahRight)
        right = width - 2 - margin;
    // The QPoint corners are inclusive, hence the -1. Example: an 80×21 lowered, centred control
    // gives (2,2)-(77,16), 76×15 pixels.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

TiAnalogDisplay::TiAnalogDisplay(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent); // every paint covers all pixels
    font_.setBold(true);
    errorFont_.setBold(true);
    resize(80, 21);
}

// NaN never compares equal to itself, so without the isnan test every NaN set would repaint and
// emit again.
void TiAnalogDisplay::SetValue(double v) {
    if (v == value_ || (std::isnan(v) && std::isnan(value_)))
        return;
    value_ = v;
    // Only the text rectangle is asked to be repainted. The signal fires after value_ is stored,
    // so handlers read the new value.
    RequestRepaint(true);
    emit changed(this);
}

void TiAnalogDisplay::SetAlignment(TiAlignmentHorizontal v) {
    Store(alignment_, v);
}
void TiAnalogDisplay::SetAlignmentMargin(int v) {
    Store(alignmentMargin_, v);
}
// Zero is accepted and shows no decimals. Negative values leave the stored precision unchanged and
// request no repaint.
void TiAnalogDisplay::SetPrecision(int v) {
    if (v >= 0)
        Store(precision_, v);
}
void TiAnalogDisplay::SetUnitsText(const QString& v) {
    Store(unitsText_, v);
}
void TiAnalogDisplay::SetFont(const QFont& v) {
    Store(font_, v);
}
void TiAnalogDisplay::SetFontColor(const QColor& v) {
    Store(fontColor_, v);
}
void TiAnalogDisplay::SetBackGroundColor(const QColor& v) {
    Store(backGroundColor_, v);
}
void TiAnalogDisplay::SetBorderStyle(TiBevelStyle v) {
    Store(borderStyle_, v);
}
void TiAnalogDisplay::SetErrorActive(bool v) {
    Store(errorActive_, v);
}
void TiAnalogDisplay::SetErrorText(const QString& v) {
    Store(errorText_, v);
}
void TiAnalogDisplay::SetErrorFont(const QFont& v) {
    Store(errorFont_, v);
}
void TiAnalogDisplay::SetErrorFontColor(const QColor& v) {
    Store(errorFontColor_, v);
}
void TiAnalogDisplay::SetErrorBackGroundColor(const QColor& v) {
    Store(errorBackGroundColor_, v);
}
void TiAnalogDisplay::SetAutoFrameRate(bool v) {
    Store(autoFrameRate_, v);
}
void TiAnalogDisplay::SetUpdateFrameRate(int v) {
    Store(updateFrameRate_, v);
}

// With AutoFrameRate on and a positive rate, a request that comes within one interval of the last
// honoured one is deferred. Only one single-shot timer is armed for the rest of that interval plus
// 1 ms, and it calls RequestRepaint() with textOnly false. So a deferred text-only request becomes
// a whole repaint. Example: rate 60 gives an interval of 16 ms (integer division). A request 10 ms
// after the last honoured one fires the timer 7 ms later.
void TiAnalogDisplay::RequestRepaint(bool textOnly) {
    if (autoFrameRate_ && updateFrameRate_ > 0) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const qint64 interval = 1000 / updateFrameRate_;
        if (lastHonoured_ >= 0 && now - lastHonoured_ <= interval) {
            // Shown by a later request, or by this timer when none comes.
            if (!pending_) {
                pending_ = true;
                QTimer::singleShot(int(interval - (now - lastHonoured_)) + 1, this, [this] {
                    // A request honoured in the meantime clears pending_, and the timer then does
                    // nothing.
                    if (pending_)
                        RequestRepaint();
                });
            }
            return;
        }
        lastHonoured_ = now;
    }
    pending_ = false;
    // requests_ counts every honoured request, including those the asked_ check below turns into
    // no update call.
    ++requests_;
    // A stream sets the displays several times between two paints; Qt's update works out the
    // window's dirty region at each call.
    const TAsked want = textOnly ? TAsked::Text : TAsked::Whole;
    // A repaint of at least this extent is already queued, so nothing more is asked. While hidden,
    // the update is issued every time.
    if (asked_ >= want && isVisible())
        return;
    // Whole outranks Text, so a later text-only request never narrows a pending whole repaint.
    asked_ = std::max(asked_, want);
    // A new value changes nothing outside the text's rectangle (the text is clipped to it): the
    // frame and the rest of the face stay as they are on screen.
    if (textOnly)
        update(DisplayTextRect(width(), height(), borderStyle_, alignment_, alignmentMargin_));
    else
        update();
}

QString TiAnalogDisplay::Text() const {
    if (errorActive_)
        return errorText_;
    const QString dp = QLocale().decimalPoint();
    // An empty locale decimal point falls back to '.'.
    return DisplayText(value_, precision_, unitsText_, dp.isEmpty() ? QLatin1Char('.') : dp.at(0));
}

void TiAnalogDisplay::PaintTo(QPainter& p) const {
    const QColor fill = errorActive_ ? errorBackGroundColor_ : backGroundColor_;
    // The background fill covers every pixel, which the opaque-paint attribute set in the
    // constructor relies on.
    p.fillRect(QRect(0, 0, width(), height()), fill);
    if (borderStyle_ != ibsNone) {
        // Outer line shadow/highlight, inner line dark shadow/light; raised is the mirror.
        const bool sunken = borderStyle_ == ibsLowered;
        const QColor outerTL = sunken ? SysColor::BtnShadow : SysColor::Light3D;
        const QColor outerBR = sunken ? SysColor::BtnHighlight : SysColor::DkShadow3D;
        const QColor innerTL = sunken ? SysColor::DkShadow3D : SysColor::BtnHighlight;
        const QColor innerBR = sunken ? SysColor::Light3D : SysColor::BtnShadow;
        const QRect r = rect();
        // One-pixel rows and columns, filled: the same pixels as lines of a one-pixel pen,
        // without the stroker the raster engine runs for every line.
        auto frame = [&](const QRect& f, const QColor& tl, const QColor& br) {
            p.fillRect(QRect(f.left(), f.top(), f.width(), 1), tl);
            p.fillRect(QRect(f.left(), f.top(), 1, f.height()), tl);
            p.fillRect(QRect(f.left(), f.bottom(), f.width(), 1), br);
            p.fillRect(QRect(f.right(), f.top(), 1, f.height()), br);
        };
        frame(r, outerTL, outerBR);
        // The inner frame lies one pixel inside the outer one. Both are two pixels wide overall,
        // matching the 2-pixel inset of DisplayTextRect.
        frame(r.adjusted(1, 1, -1, -1), innerTL, innerBR);
    }
    const QRect tr = DisplayTextRect(width(), height(), borderStyle_, alignment_, alignmentMargin_);
    const int h = alignment_ == iahLeft
                      ? Qt::AlignLeft
                      : (alignment_ == iahRight ? Qt::AlignRight : Qt::AlignHCenter);
    p.save();
    // TextDontClip leaves clipping to this clip rectangle, so text wider than the rectangle is cut
    // at its edge. save/restore keeps the clip, font and pen from reaching later drawing on p.
    p.setClipRect(tr);
    p.setFont(errorActive_ ? errorFont_ : font_);
    p.setPen(errorActive_ ? errorFontColor_ : fontColor_);
    p.drawText(tr, h | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, Text());
    p.restore();
}

void TiAnalogDisplay::paintEvent(QPaintEvent*) {
    // asked_ is reset first, so any request after this paint starts issues a fresh update. A
    // zero-sized control still clears it but draws nothing.
    asked_ = TAsked::Nothing;
    if (width() <= 0 || height() <= 0)
        return;
    QPainter p(this);
    PaintTo(p);
}

} // namespace kuvar
