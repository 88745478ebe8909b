// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPixmap>
#include <QScrollBar>
#include <QStyleOptionSlider>

namespace kuvar::charts {

// A scroll bar that keeps its last picture and paints it again while nothing it shows has
// changed. The receive log's appends reach its bars whenever a line or the range changes, and a
// chart's replots reach the bar of its navigation; drawing them anew cost more than the log's
// text.
// While the pointer is over the bar or holds it, it paints as a plain scroll bar.
class TCachedScrollBar : public QScrollBar {
public:
    // Beneath an opaque bar nothing is painted for it, nor is the bar painted for what lies
    // beneath; a bar over a picture that is painted in rectangles (a chart) is better not
    // opaque, or the picture's region would be cut into more of them around the bar.
    enum class TBeneath { NotPainted, Painted };
    TCachedScrollBar(Qt::Orientation orientation, QWidget* parent,
                     TBeneath beneath = TBeneath::NotPainted);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
    QStyleOptionSlider shown_;
    const QStyle* shownStyle_ = nullptr;
    bool valid_ = false;
    TBeneath beneath_;
};

} // namespace kuvar::charts
