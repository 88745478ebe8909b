// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/chart_navigation.h"

#include "base/guard.h"
#include "charts/cached_scroll_bar.h"
#include "charts/chart_window.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace kuvar::charts {
namespace {

// One wheel notch zooms by this factor; an arrow key scrolls this part of the view.
constexpr double kZoomStep = 0.8;
constexpr double kArrowPart = 0.1;
// The bar's height in pixels; PlaceScrollBar stands the bar this high directly above the legend.
constexpr int kScrollBarHeight = 9;

// A row past the column's end, or a time that is not finite (a forgotten row reads as NaN), shows
// as "--"; any other row shows as local date and time to the millisecond.
QString TimeText(const THistoryColumn& times, qint64 row) {
    const double ms = row < times.Size() ? times.At(row) : std::nan("");
    if (!std::isfinite(ms))
        return QStringLiteral("--");
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms))
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// Ten significant digits; 'g' switches to exponent form for very large or very small values.
QString ValueText(double v) {
    return QString::number(v, 'g', 10);
}

} // namespace

// The navigation, scroll bar and readout all have the chart as their QObject parent, so Qt deletes
// them together with the chart.
TChartNavigation::TChartNavigation(TChart& chart, TCallbacks callbacks)
    : QObject(&chart), chart_(chart), callbacks_(std::move(callbacks)),
      scrollBar_(new TCachedScrollBar(Qt::Horizontal, &chart, TCachedScrollBar::TBeneath::Painted)), readout_(new QLabel(&chart)) {
    setObjectName(chart.objectName() + QStringLiteral("Navigation"));
    scrollBar_->setObjectName(chart.objectName() + QStringLiteral("ScrollBar"));
    scrollBar_->setAccessibleName(tr("Scroll through the history"));
    scrollBar_->setFocusPolicy(Qt::NoFocus);
    readout_->setObjectName(chart.objectName() + QStringLiteral("Readout"));
    // Its text is what assistive tools read out.
    readout_->setAccessibleDescription(tr("Cursor readout"));
    readout_->setAutoFillBackground(true);
    QPalette palette = readout_->palette();
    palette.setColor(QPalette::Window, QColor(0, 0, 0, 200));
    palette.setColor(QPalette::WindowText, Qt::white);
    readout_->setPalette(palette);
    // Mouse events pass through the label to the chart beneath, so the event filter keeps getting
    // moves and drags while the pointer is over the readout.
    readout_->setAttribute(Qt::WA_TransparentForMouseEvents);
    readout_->hide();

    // Without mouse tracking, MouseMove arrives only while a button is pressed, and the readout
    // could not follow a hovering mouse.
    chart.setMouseTracking(true);
    // A click gives the chart the keyboard (space, arrows) without putting it in the tab chain.
    chart.setFocusPolicy(Qt::ClickFocus);
    // Every wheel, mouse, key and context-menu event of the chart goes through eventFilter below.
    chart.installEventFilter(this);
    // Single shot: a pending sync is started at most once (SyncAfterReplot checks isActive), so a
    // burst of live replots collapses into one scroll bar update.
    laterSync_.setSingleShot(true);
    ConnectGuarded(&laterSync_, &QTimer::timeout, this, [this] { SyncScrollBar(); });
    connect(&chart, &QCustomPlot::afterReplot, this, [this] { SyncAfterReplot(); });
    // SyncScrollBar sets syncing_ around its own setValue; without that check, each sync would
    // call ScrollTo and so hold the view.
    ConnectGuarded(scrollBar_, &QScrollBar::valueChanged, this, [this](int value) {
        if (!syncing_)
            ScrollTo(value);
    });
}

// Stops the point axis from following new points by turning off both automatic bounds. A second
// call does nothing, so HeldChanged fires once per change.
void TChartNavigation::Hold() {
    if (held_)
        return;
    TChartAxis& bottom = chart_.BottomAxis();
    liveMinimum_ = bottom.Minimum();
    bottom.SetAutomaticMinimum(false);
    bottom.SetAutomaticMaximum(false);
    held_ = true;
    // An invalid timer makes the next replot sync the scroll bar at once instead of waiting out
    // kLiveSyncMs.
    synced_.invalidate();
    emit HeldChanged(true);
}

// Lets the maximum follow the newest point again and restarts the minimum from where the window
// rule had it at Hold.
void TChartNavigation::Live() {
    if (!held_)
        return;
    held_ = false;
    synced_.invalidate();
    TChartAxis& bottom = chart_.BottomAxis();
    bottom.SetAutomaticMaximum(true);
    // The minimum is kept at or below the new maximum so the axis never gets an inverted range;
    // UpdateChartWindow then applies the window's point count from viewQuantity.
    bottom.SetMinimum(std::min(liveMinimum_, bottom.Maximum()));
    UpdateChartWindow(chart_, callbacks_.viewQuantity());
    emit HeldChanged(false);
}

void TChartNavigation::ToggleHold() {
    if (held_)
        Live();
    else
        Hold();
}

double TChartNavigation::First() const {
    return chart_.BottomAxis().Minimum();
}

double TChartNavigation::Last() const {
    return chart_.BottomAxis().Maximum();
}

// The first line's count stands for every line's; a chart without lines has 0 points.
qint64 TChartNavigation::Points() const {
    return chart_.SeriesCount() > 0 ? chart_.Series(0).Count() : 0;
}

qint64 TChartNavigation::Oldest() const {
    // The lines of a chart forget their chunks together; the latest first of them is safe.
    qint64 oldest = 0;
    for (int i = 0; i < chart_.SeriesCount(); ++i)
        oldest = std::max(oldest, chart_.Series(i).Values().First());
    // Kept at or below the newest point, so oldest never passes newest; with no points it is 0.
    // Example: 1000 points and a column first 512 gives 512.
    return std::min(oldest, std::max<qint64>(0, Points() - 1));
}

// Every view change goes through here, so every scroll or zoom holds the view first.
void TChartNavigation::SetView(double first, double last) {
    Hold();
    TChartAxis& bottom = chart_.BottomAxis();
    // The bound that the other accepts at once goes first.
    if (first > bottom.Maximum()) {
        bottom.SetMaximum(last);
        bottom.SetMinimum(first);
    } else {
        bottom.SetMinimum(first);
        bottom.SetMaximum(last);
    }
}

// Keeps the span; a positive count moves toward newer points.
void TChartNavigation::ScrollBy(double points) {
    ScrollTo(First() + points);
}

void TChartNavigation::ScrollTo(double first) {
    const double span = Last() - First();
    const double newest = static_cast<double>(std::max<qint64>(0, Points() - 1));
    const double oldest = static_cast<double>(Oldest());
    // The view may not start before the oldest kept point or end past the newest. Example: oldest
    // 0, newest 999, span 100, first 950 gives 899. When the span exceeds the kept history, the
    // upper bound falls back to oldest.
    first = std::clamp(first, oldest, std::max(oldest, newest - span));
    SetView(first, first + span);
}

void TChartNavigation::ZoomPoints(double factor, double aboutKey) {
    const double first = First();
    // The tiny floor keeps the division below from dividing by zero on a collapsed axis.
    const double span = std::max(Last() - first, 1e-9);
    const double newest = static_cast<double>(std::max<qint64>(0, Points() - 1));
    const double oldest = static_cast<double>(Oldest());
    // At least kFewestPoints, so the clamp's lower bound never exceeds its upper one, even with
    // fewer than ten points kept.
    const double whole = std::max(newest - oldest, kFewestPoints);
    const double wanted = std::clamp(span * factor, kFewestPoints, whole);
    // The key under the mouse stays under it.
    double start = aboutKey - (aboutKey - first) * wanted / span;
    start = std::clamp(start, oldest, std::max(oldest, newest - wanted));
    SetView(start, start + wanted);
}

// Holds the view even though only the value axis changes. Example: range 0..10, aboutValue 5,
// factor 0.8 gives 1..9. A result that is not increasing, as from NaN, is dropped.
void TChartNavigation::ZoomValues(double factor, double aboutValue) {
    Hold();
    const TChartAxis& left = chart_.LeftAxis();
    const double lo = aboutValue - (aboutValue - left.Minimum()) * factor;
    const double hi = aboutValue + (left.Maximum() - aboutValue) * factor;
    if (hi > lo)
        callbacks_.valueRange(lo, hi);
}

void TChartNavigation::ShowWholeRun() {
    const double newest = static_cast<double>(std::max<qint64>(0, Points() - 1));
    const double oldest = static_cast<double>(Oldest());
    // Fewer than kFewestPoints kept points still give a view ten points wide from oldest.
    SetView(oldest, std::max(newest, oldest + kFewestPoints));
}

QString TChartNavigation::ReadoutAt(QPointF position) const {
    const qint64 points = Points();
    if (points == 0 || !chart_.axisRect()->rect().contains(position.toPoint()))
        return {};
    const QCPAxis* x = chart_.xAxis;
    const double column = std::floor(position.x());
    // The pixel column [column, column + 1) maps to keys k0..k1; the swap covers an axis drawn
    // from right to left.
    double k0 = x->pixelToCoord(column);
    double k1 = x->pixelToCoord(column + 1);
    if (k0 > k1)
        std::swap(k0, k1);
    qint64 a = static_cast<qint64>(std::ceil(k0));
    // Integer keys in [k0, k1) are a..b-1. Example: keys 10.2..13.7 give a = 11, b = 14, so points
    // 11, 12 and 13.
    qint64 b = static_cast<qint64>(std::ceil(k1));
    if (b - a <= 1) {
        // A pixel column holds one point at the most: the nearest one.
        a = std::llround(x->pixelToCoord(position.x()));
        b = a + 1;
    }
    a = std::max(a, Oldest());
    b = std::min(b, points);
    if (a >= b)
        return {};
    const THistoryColumn& times = chart_.Times();
    QStringList values;
    for (int i = 0; i < chart_.SeriesCount(); ++i) {
        const TLineSeries& series = chart_.Series(i);
        const THistoryColumn& column = series.Values();
        if (b - a == 1) {
            values << series.Title() + QStringLiteral(" ") + ValueText(column.At(a));
            continue;
        }
        double lo = 0;
        double hi = 0;
        // Range answers from the block summaries; a stretch with no finite value shows "--".
        values << series.Title() + QStringLiteral(" ") +
                      (column.Range(a, b, lo, hi)
                           ? ValueText(lo) + QStringLiteral(" .. ") + ValueText(hi)
                           : QStringLiteral("--"));
    }
    const QString where = b - a == 1 ? tr("Point %1   %2").arg(a).arg(TimeText(times, a))
                                     : tr("Points %1 .. %2   %3 .. %4")
                                           .arg(a)
                                           .arg(b - 1)
                                           .arg(TimeText(times, a), TimeText(times, b - 1));
    return where + QStringLiteral("\n") + values.join(QStringLiteral("   "));
}

void TChartNavigation::ShowReadout(QPointF position) {
    const QString text = ReadoutAt(position);
    if (text.isEmpty()) {
        readout_->hide();
        return;
    }
    readout_->setText(text);
    readout_->adjustSize();
    // In the plot area's top row, on the side away from the mouse.
    const QRect plot = chart_.axisRect()->rect();
    // The readout sits on the far side of the plot from the mouse, so it never covers the point
    // being read.
    const int x =
        position.x() < plot.center().x() ? plot.right() - readout_->width() - 4 : plot.left() + 4;
    readout_->move(x, plot.top() + 4);
    readout_->show();
}

// The entries act on this navigation; eventFilter builds a fresh menu for each context menu, so
// the check marks show the state of that moment.
void TChartNavigation::FillMenu(QMenu& menu) {
    QAction* hold = menu.addAction(tr("Hold (Space)"));
    hold->setCheckable(true);
    hold->setChecked(held_);
    ConnectGuarded(hold, &QAction::triggered, this, [this] { ToggleHold(); });
    QAction* whole = menu.addAction(tr("Whole history"));
    ConnectGuarded(whole, &QAction::triggered, this, [this] { ShowWholeRun(); });
    QAction* live = menu.addAction(tr("Live"));
    // Live has nothing to do unless the view is held.
    live->setEnabled(held_);
    ConnectGuarded(live, &QAction::triggered, this, [this] { Live(); });

    QMenu* axis = menu.addMenu(tr("Point axis"));
    // The group makes the three label choices exclusive; the submenu owns it, so it goes away with
    // the menu.
    auto* group = new QActionGroup(axis);
    using L = TChart::TPointLabels;
    const std::pair<L, QString> choices[] = {{L::Number, tr("Point number")},
                                             {L::Seconds, tr("Seconds since start")},
                                             {L::Clock, tr("Clock time")}};
    for (const auto& [labels, caption] : choices) {
        QAction* choice = axis->addAction(caption);
        choice->setCheckable(true);
        choice->setChecked(chart_.PointLabels() == labels);
        group->addAction(choice);
        // The labels are copied into the lambda, so each action keeps its own choice after the
        // loop ends.
        ConnectGuarded(choice, &QAction::triggered, this, [this, labels = labels] {
            chart_.SetPointLabels(labels);
            emit PointLabelsChosen(labels);
        });
    }
}

void TChartNavigation::PlaceScrollBar() {
    // Between the point axis's labels and the legend, across the plot area.
    const QRect plot = chart_.axisRect()->rect();
    // One pixel above the legend's top edge; the bar spans the plot area's width.
    const int bottom = chart_.legend->outerRect().top() - 1;
    scrollBar_->setGeometry(plot.left(), bottom - kScrollBarHeight, plot.width(), kScrollBarHeight);
}

void TChartNavigation::SyncAfterReplot() {
    // A live stream's replots move the thumb by a fraction of a pixel each, and every repaint of
    // the bar repaints the chart beneath it: while live it follows a few times a second; a held
    // view, and the first replot after Hold or Live, at once.
    if (held_ || !synced_.isValid() || synced_.elapsed() >= kLiveSyncMs) {
        SyncScrollBar();
        return;
    }
    // Only one timer is pending at a time; it fires when kLiveSyncMs has passed since the last
    // sync.
    if (!laterSync_.isActive())
        laterSync_.start(static_cast<int>(kLiveSyncMs - synced_.elapsed()));
}

// Matches the bar to the current view. Example: oldest 0, newest 999, span 100 gives range 0..899,
// page step 100 and single step 10.
void TChartNavigation::SyncScrollBar() {
    laterSync_.stop();
    synced_.start();
    const double first = First();
    const double span = std::max(0.0, Last() - first);
    const double newest = static_cast<double>(std::max<qint64>(0, Points() - 1));
    syncing_ = true;
    const int oldest = static_cast<int>(Oldest());
    // Rounded up so that the bar's top value reaches the newest point; never below oldest.
    const int top = static_cast<int>(std::max<double>(oldest, std::ceil(newest - span)));
    scrollBar_->setRange(oldest, top);
    scrollBar_->setPageStep(std::max(1, static_cast<int>(span)));
    scrollBar_->setSingleStep(std::max(1, static_cast<int>(span * kArrowPart)));
    scrollBar_->setValue(static_cast<int>(std::lround(first)));
    syncing_ = false;
    PlaceScrollBar();
}

// Returning true stops the chart's own handling. Wheel, handled keys and the context menu are
// eaten; presses, moves and releases also reach the chart.
bool TChartNavigation::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &chart_)
        return false;
    bool eaten = false;
    Guarded([&] {
        switch (event->type()) {
        case QEvent::Wheel: {
            auto* wheel = static_cast<QWheelEvent*>(event);
            // A standard notch is 120 units; high-resolution wheels give fractions. Rolling away
            // from the user gives a factor below 1, which zooms in: two notches give 0.64.
            const double notches = wheel->angleDelta().y() / 120.0;
            if (notches == 0)
                return;
            const double factor = std::pow(kZoomStep, notches);
            const QPointF at = wheel->position();
            if (wheel->modifiers() & Qt::ControlModifier)
                ZoomValues(factor, chart_.yAxis->pixelToCoord(at.y()));
            else
                ZoomPoints(factor, chart_.xAxis->pixelToCoord(at.x()));
            eaten = true;
            return;
        }
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // A drag starts only inside the plot area, so a press on the axes or the legend does
            // not scroll.
            if (mouse->button() == Qt::LeftButton &&
                chart_.axisRect()->rect().contains(mouse->position().toPoint())) {
                dragging_ = true;
                dragX_ = mouse->position().x();
            }
            return;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (dragging_ && (mouse->buttons() & Qt::LeftButton)) {
                const double x = mouse->position().x();
                // On a left-to-right axis, moving the mouse right gives a negative count: the
                // history follows the mouse toward older points.
                const double keys =
                    chart_.xAxis->pixelToCoord(dragX_) - chart_.xAxis->pixelToCoord(x);
                // dragX_ moves only after a whole pixel, so slow sub-pixel moves add up instead of
                // being lost.
                if (std::abs(x - dragX_) >= 1) {
                    ScrollBy(keys);
                    dragX_ = x;
                }
            }
            // The readout follows every move, dragging or not.
            ShowReadout(mouse->position());
            return;
        }
        case QEvent::MouseButtonRelease:
            // Any button's release ends a drag.
            dragging_ = false;
            return;
        case QEvent::Leave:
            readout_->hide();
            return;
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            const double span = Last() - First();
            switch (key->key()) {
            case Qt::Key_Space:
                ToggleHold();
                break;
            case Qt::Key_Left:
                ScrollBy(-std::max(1.0, span * kArrowPart));
                break;
            case Qt::Key_Right:
                ScrollBy(std::max(1.0, span * kArrowPart));
                break;
            case Qt::Key_PageUp:
                ScrollBy(-span);
                break;
            case Qt::Key_PageDown:
                ScrollBy(span);
                break;
            case Qt::Key_Home:
                ScrollTo(static_cast<double>(Oldest()));
                break;
            case Qt::Key_End:
                // Points() lies past the newest point; ScrollTo clamps it to the last full page.
                ScrollTo(static_cast<double>(Points()));
                break;
            default:
                // An unhandled key is not eaten and goes on to the chart.
                return;
            }
            eaten = true;
            return;
        }
        case QEvent::ContextMenu: {
            // exec blocks until the menu closes; the menu lives on the stack, so its actions and
            // their connections end with this case.
            QMenu menu(&chart_);
            menu.setObjectName(chart_.objectName() + QStringLiteral("Menu"));
            FillMenu(menu);
            menu.exec(static_cast<QContextMenuEvent*>(event)->globalPos());
            eaten = true;
            return;
        }
        default:
            return;
        }
    });
    return eaten;
}

} // namespace kuvar::charts
