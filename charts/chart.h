// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "charts/chart_axis.h"
#include "charts/history_column.h"
#include "charts/line_series.h"
#include "charts/series_plot.h"

#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <array>
#include <limits>
#include <memory>
#include <qcustomplot.h>
#include <vector>

namespace kuvar::charts {

class TChartTitle;

// The colours of the background gradient, from the bottom edge up, and where the middle one
// sits (0..100 from the bottom).
struct TChartBackground {
    QColor bottom = Qt::black;
    QColor middle = QColor(0x00, 0x00, 0x80);
    QColor top = Qt::black;
    int balance = 74;
};

// A line chart with a title, a left (value) and a bottom (point) axis and a legend below.
// Every change asks for one queued replot, so any number of changes between two paints cost one
// repaint; the automatic bounds are laid out just before it.
class TChart : public QCustomPlot {
    Q_OBJECT
public:
    // A row without a time of its own.
    static constexpr qint64 kNoTime = std::numeric_limits<qint64>::min();

    // The lines and the rows' times keep their points in history (the run's history file unless
    // one is given).
    explicit TChart(QWidget* parent = nullptr, std::shared_ptr<THistoryFile> history = {});
    ~TChart() override;

    TLineSeries& AddSeries(const QString& title, const QColor& colour);
    int SeriesCount() const { return static_cast<int>(series_.size()); }
    TLineSeries& Series(int index) { return *series_.at(index); }
    const TLineSeries& Series(int index) const { return *series_.at(index); }

    // One point on each of the first values.size() lines, their row stamped with unixMs (wall
    // clock milliseconds), or without a time.
    void AddRow(const std::array<double, 3>& values, qint64 unixMs = kNoTime);
    // The time of each row, NaN where a row has none; a row with points from Series::Add alone
    // has none either.
    const THistoryColumn& Times() const { return times_; }
    // Every line empty, and the rows' times with them.
    void ClearPoints();

    // What the point axis's labels give: the point number, the seconds since the first point
    // arrived, or the clock time (local) at which the point arrived.
    enum class TPointLabels { Number, Seconds, Clock };
    TPointLabels PointLabels() const { return pointLabels_; }
    void SetPointLabels(TPointLabels labels);
    // The label of the point at key in the chosen form; empty for a point without a time.
    QString PointLabel(double key) const;

    TChartAxis& LeftAxis() { return *left_; }
    TChartAxis& BottomAxis() { return *bottom_; }
    const TChartAxis& LeftAxis() const { return *left_; }
    const TChartAxis& BottomAxis() const { return *bottom_; }

    QString Title() const;
    void SetTitle(const QString& text);
    QFont TitleFont() const;
    void SetTitleFont(const QFont& font);
    QColor TitleColor() const;
    void SetTitleColor(const QColor& colour);
    // The title sits in a white frame across the columns left..right of its row (the stretch that
    // the controls over the chart leave free), centred in it and in a smaller font where the
    // stretch is too narrow for the title font; by default the frame spans the whole row.
    void SetTitleSpan(int left, int right);
    // Where the last replot drew the title's frame and its text (empty before the first).
    QRect TitleFrame() const;
    QRect TitleTextRect() const;

    TChartBackground Background() const { return background_; }
    void SetBackground(const TChartBackground& background);
    // Paints the legend with a gradient from its top-left corner through the given colours.
    void SetLegendGradient(const std::vector<QColor>& colours);

    // What a change alters on screen: the whole chart, or only the plot area with its axes and
    // their labels (a point, an axis bound), of which a stream's replot then updates only what
    // moves.
    enum class TArea { Whole, Plot };
    // Queues one replot for the next pass of the event loop, or, when the last replot ran less
    // than a refresh interval ago, for the end of that interval.
    void RequestRepaint(TArea area = TArea::Whole);
    // Replots and paints at once (pictures, measurements).
    void RepaintNow();
    // Lays the chart out for its picture and asks the window for the part that changed; the
    // picture itself is drawn at the window's next paint. What a requested replot runs.
    void Replot();
    // Replots that moved the pixels already on screen along the point axis and asked for only
    // what came into view (a live stream's replots).
    long long Scrolls() const { return scrolls_; }

signals:
    void DoubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool BottomDataRange(double& lower, double& upper) const;
    bool LeftDataRange(double& lower, double& upper) const;
    void LayoutAxes();
    void Draw(QCPPainter& painter, const QRegion& region);
    void DrawLayerable(QCPPainter& painter, const QRegion& region, QCPLayerable& child);
    const QPixmap& GridPicture();
    void PaintBackground();
    // The background gradient over `rect`, in bands that the raster engine fills on this thread.
    void FillBackground(QCPPainter& painter, const QRect& rect) const;
    // Where the left axis's grid lines lie in their picture: shifted by the point axis's
    // scroll, so that their dots move with the points.
    int GridShift() const;

    // What a replot's area depends on besides the changes asked for.
    struct TFrame {
        QRect outer; // the plot area with its axes' margins
        QRect inner; // the plot area
        QCPRange left;
        QFont leftFont;
        QColor leftColour;
    };
    TFrame Frame() const;
    QRegion ReplotArea(const TFrame& now) const;
    // A stream's replot that moved the point axis by `pixels` whole pixels and changed nothing
    // else: moves what is on screen and asks for what came into view; false when it cannot.
    bool Scroll(const TFrame& now, qint64 pixels);
    // Whether the margins stay as the last layout made them (a stream's replot); if so, the point
    // axis's ticks are worked out again without a layout.
    bool KeepsLayout();
    // Whether a widget lies over this part of the chart.
    bool Covered(const QRect& area) const;
    // Whether the window's backing store moves pixels without costing more than it saves.
    static bool MovesPixelsCheaply();

    TChartTitle* title_ = nullptr;
    std::unique_ptr<TChartAxis> left_;
    std::unique_ptr<TChartAxis> bottom_;
    std::vector<std::unique_ptr<TLineSeries>> series_;
    TChartBackground background_;
    // The background gradient (QCustomPlot's background()) with the left axis's grid lines; null
    // until the next paint draws it again.
    QPixmap gridPicture_;
    bool gridInPicture_ = false;
    // The rows of the grid picture that the grid lines cross; the others are the gradient alone.
    std::vector<int> gridRows_;
    // The gradient that the background picture holds, filled afresh at each paint: a paint
    // that only writes its pixels costs a third of one that copies them from the picture.
    QBrush backgroundFill_;
    std::shared_ptr<THistoryFile> history_;
    THistoryColumn times_;
    TPointLabels pointLabels_ = TPointLabels::Number;
    // When the last replot ran, on clock_; below 0 before the first.
    qint64 lastReplot_ = -1;
    // A replot is queued for the next pass: changes until it starts need nothing more.
    bool replotQueued_ = false;
    // What the changes since the last replot alter; a replot that no request asked for (a
    // resize, a caller of replot()) is whole.
    bool plotChanged_ = false;
    bool wholeChanged_ = true;
    // The frame of the last replot.
    TFrame frame_;
    // What the last layout's margins depend on; null until the first.
    struct TLayoutKey;
    std::unique_ptr<TLayoutKey> layoutKey_;
    // The point axis in whole pixels: each point is drawn scrollPhase_ (under half a pixel)
    // from where the axis puts it, so that a moved axis moves every point by whole pixels
    // (scrollOffset_) and the pixels of a picture can be moved along with it.
    double scrollScale_ = 0; // pixels per point of the last replot
    qint64 scrollOffset_ = 0;
    double scrollPhase_ = 0;
    // The left axis's grid lines repeat every gridPeriod_ pixels (their dots); 0 when they do
    // not repeat by whole pixels, or are not in the grid picture.
    int gridPeriod_ = 0;
    // A replot asked for a paint that has not run yet: what is on screen is not the last
    // picture, so it cannot be moved.
    bool paintPending_ = false;
    long long scrolls_ = 0;
    long long paints_ = 0;
    QElapsedTimer clock_;
    QTimer deferredReplot_;
};

} // namespace kuvar::charts
