// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ab_val_ind.h"

#include <QFontMetrics>
#include <QPainter>

namespace kuvar {

TAbValInd::TAbValInd() {
    Own(Bevel);
    Own(Caption);
    Own(TxtSpacing);
    Bevel.Exchange();
}

// Splits the anchor into column pos % 3 and row pos / 3, then picks the left, middle or right x
// and the top, middle or bottom y; only the mid-left point sits one pixel left of the box. For a
// box at (10, 20) of 40 x 16, toBotCenter (7) gives (30, 36) and toMidLeft (3) gives (9, 28).
QPoint CaptionPoint(const QRect& box, toPos pos) {
    // box is left/top inclusive, right/bottom as the outer edge (left + w, top + h).
    const int l = box.left();
    const int t = box.top();
    const int r = box.left() + box.width();
    const int b = box.top() + box.height();
    const int col = static_cast<int>(pos) % 3;
    const int row = static_cast<int>(pos) / 3;
    int x = col == 0 ? l : (col == 1 ? (l + r) / 2 : r);
    const int y = row == 0 ? t : (row == 1 ? (t + b) / 2 : b);
    if (col == 0 && row == 1)
        x = l - 1;
    return QPoint(x, y);
}

// The box is sized from the advance of the format pattern itself rather than of any number, so it
// keeps its size while values change.
void TAbValInd::Layout(QPainter& p, QPoint pt, toPos anchor) {
    if (!Visible())
        return;
    const QFontMetrics fm(Font().Font);
    const int th = fm.height();
    const int tw = TextAdvance(Font().Font, FormatStr());
    // margin_ is a seventh of the line height: 16 px gives 2.
    margin_ = th / 7;
    const int bw = Bevel.Width();
    const int w = tw + 2 * bw + 2 * margin_ + TxtSpacing.Left() + TxtSpacing.Right();
    const int h = th + 2 * bw + TxtSpacing.Top() + TxtSpacing.Bottom();
    const int col = static_cast<int>(anchor) % 3;
    const int row = static_cast<int>(anchor) / 3;
    // The anchor's column and row shift the box so that its named point lies at pt plus the
    // offsets; a bottom-centre anchor with w = 60 puts left at x + 1 - 30.
    const int left = pt.x() + OffsetX() + 1 - (col == 0 ? 0 : (col == 1 ? w / 2 : w));
    const int top = pt.y() + OffsetY() - (row == 0 ? 0 : (row == 1 ? h / 2 : h));
    box_ = QRect(left, top, w, h);
    // Cleared so that the next Value call draws even an unchanged number.
    shown_ = QString();

    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    if (Caption.Visible()) {
        p.setFont(Caption.Font().Font);
        p.setPen(Caption.Font().Color);
        const QPoint cp = CaptionPoint(box_, Caption.Pos());
        // 8 - pos is the opposite anchor, so a caption placed at the box's top centre is drawn
        // with its bottom centre there, outside the box.
        DrawAnchoredText(p, cp.x() + Caption.OffsetX(), cp.y() + Caption.OffsetY(),
                         static_cast<toPos>(8 - static_cast<int>(Caption.Pos())), Caption.Text());
    }
    // Filled after the caption, so any caption pixels inside the box are covered.
    p.fillRect(box_, Color());
    // Ring j lies j pixels in. Top and left edges take ColorFrom, then bottom and right take
    // ColorTo, so the bottom-left and top-right corners end in ColorTo.
    for (int j = 0; j < bw; ++j) {
        const QRect f = box_.adjusted(j, j, -j, -j);
        p.setPen(Bevel.ColorFrom());
        p.drawLine(f.topLeft(), f.topRight());
        p.drawLine(f.topLeft(), f.bottomLeft());
        p.setPen(Bevel.ColorTo());
        p.drawLine(f.bottomLeft(), f.bottomRight());
        p.drawLine(f.topRight(), f.bottomRight());
    }
    p.restore();
    // Value reads this; until the first Layout it is empty and Value draws nothing.
    inner_ = box_.adjusted(bw + TxtSpacing.Left(), bw + TxtSpacing.Top(),
                           -(bw + TxtSpacing.Right()), -(bw + TxtSpacing.Bottom()));
}

void TAbValInd::Value(QPainter& p, double value, QChar decimalSep, bool again) {
    if (!Visible() || inner_.width() <= 0 || inner_.height() <= 0)
        return;
    const QString text = FormatNumber(FormatStr(), value, decimalSep);
    // shown_ is null right after Layout, so the first call after it always draws.
    if (!again && !shown_.isNull() && text == shown_)
        return;
    shown_ = text;
    // Drawn in place, clipped to the box: the same pixels as a picture of the box put there.
    p.save();
    // Intersected with the caller's clip, so a clip set beforehand still limits the drawing.
    p.setClipRect(inner_, Qt::IntersectClip);
    p.fillRect(inner_, Color());
    p.setFont(Font().Font);
    p.setPen(Font().Color);
    // The right edge of the text lies margin_ - 1 pixels inside the inner rectangle's outer edge.
    DrawAnchoredText(p, inner_.left() + inner_.width() - margin_ + 1, inner_.top(), toTopRight,
                     text);
    p.restore();
}

} // namespace kuvar
