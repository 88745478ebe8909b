// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "charts/chart.h"

#include <QLabel>
#include <QObject>
#include <QPointF>
#include <QScrollBar>
#include <QString>
#include <functional>

class QMenu;

namespace kuvar::charts {

// What part of a chart's history is in view. Live (the default), the point axis follows the
// sliding window of the newest points; held, it stays where it is while points go on arriving,
// and the user scrolls it through the whole history (scroll bar, dragging the plot, the arrow
// keys) and zooms it (mouse wheel; Ctrl+wheel zooms the value axis). Any of these holds the view.
// A readout over the plot gives the point under the mouse: its number, its arrival time and the
// lines' values, or the least and greatest of each where one pixel column covers many points.
class TChartNavigation : public QObject {
    Q_OBJECT
public:
    struct TCallbacks {
        // The point count of the sliding window.
        std::function<int()> viewQuantity;
        // Shows lo..hi on the value axis (through the range boxes).
        std::function<void(double lo, double hi)> valueRange;
    };
    // The fewest points a zoom shows.
    static constexpr double kFewestPoints = 10;

    // The scroll bar is made a child of the chart; place it with PlaceScrollBar.
    TChartNavigation(TChart& chart, TCallbacks callbacks);

    bool Held() const { return held_; }
    // Freezes the point axis where it is.
    void Hold();
    // Puts the sliding window back: the view the window rule would show had it never been held.
    void Live();
    void ToggleHold();

    // The point axis's view, and moves of it, which hold the view first.
    double First() const;
    double Last() const;
    void ScrollBy(double points);
    void ScrollTo(double first);
    // Scales the span of the point axis by factor (below 1 zooms in) about the key aboutKey,
    // within kFewestPoints and the whole history.
    void ZoomPoints(double factor, double aboutKey);
    // Scales the value axis's range by factor about the value aboutValue.
    void ZoomValues(double factor, double aboutValue);
    // The whole history in view.
    void ShowWholeRun();

    // The readout's text for a place on the chart (empty outside the plot area or the points).
    QString ReadoutAt(QPointF position) const;
    QLabel* Readout() const { return readout_; }
    QScrollBar* ScrollBar() const { return scrollBar_; }
    // The context menu's entries.
    void FillMenu(QMenu& menu);
    // Lays the scroll bar into the band between the point axis's labels and the legend.
    void PlaceScrollBar();

signals:
    void HeldChanged(bool held);
    // The operator chose the point axis's labels in the menu (the chart shows them already).
    void PointLabelsChosen(TChart::TPointLabels labels);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    qint64 Points() const;
    // The first point the history still keeps (0 until its bound made it forget the oldest).
    qint64 Oldest() const;
    void SetView(double first, double last);
    void SyncScrollBar();
    void ShowReadout(QPointF position);

    TChart& chart_;
    TCallbacks callbacks_;
    QScrollBar* scrollBar_;
    QLabel* readout_;
    bool held_ = false;
    // The window rule's minimum when the view was held: it follows on from there at Live.
    double liveMinimum_ = 0;
    bool dragging_ = false;
    double dragX_ = 0;
    bool syncing_ = false;
};

} // namespace kuvar::charts
