// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/chart.h"

#include <algorithm>
#include <cmath>

#include <QDateTime>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <array>
#include <limits>
#include <optional>
#include <utility>

namespace kuvar::charts {

// A layout element's size, measured again only when what it is measured from (the key) changes:
// QCustomPlot's layout asks every element at every replot, and a stream's replots change none.
template <class TKey, class TValue>
class TMeasured {
public:
    template <class TMeasure>
    const TValue& Get(const TKey& key, TMeasure measure) const {
        if (!value_ || !(key_ == key)) {
            value_ = measure();
            key_ = key;
        }
        return *value_;
    }

private:
    mutable std::optional<TValue> value_;
    mutable TKey key_;
};

// The chart's title in its frame.
class TChartTitle : public QCPTextElement {
public:
    TChartTitle(QCustomPlot* plot, const QFont& font) : QCPTextElement(plot, QString(), font) {
        // The frame stands a little taller than the text, as high as a row of edit boxes.
        setMargins(QMargins(0, 2, 0, 2));
        setMinimumSize(0, kFrameHeight);
    }

    void SetSpan(int left, int right) {
        spanLeft_ = left;
        spanRight_ = right;
    }
    QRect Frame() const { return frame_; }
    QRect TextRect() const { return mTextBoundingRect; }

    QSize minimumOuterSizeHint() const override { return Sizes().first; }
    QSize maximumOuterSizeHint() const override { return Sizes().second; }

protected:
    void draw(QCPPainter* painter) override {
        frame_ = mRect;
        if (spanLeft_ <= spanRight_) {
            frame_.setLeft(std::max(frame_.left(), spanLeft_));
            frame_.setRight(std::min(frame_.right(), spanRight_));
        }
        QFont font = mainFont();
        const auto textWidth = [&] { return QFontMetrics(font).horizontalAdvance(mText); };
        while (textWidth() + 2 * kPadding > frame_.width() && font.pointSizeF() > kSmallestPoints)
            font.setPointSizeF(std::max(kSmallestPoints, font.pointSizeF() - 0.5));
        painter->save();
        painter->setAntialiasing(false);
        painter->setPen(QPen(Qt::white, 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(frame_.adjusted(0, 0, -1, -1));
        painter->restore();
        painter->setFont(font);
        painter->setPen(QPen(mainTextColor()));
        painter->drawText(frame_, Qt::AlignCenter, mText, &mTextBoundingRect);
    }

private:
    static constexpr int kFrameHeight = 21;
    static constexpr int kPadding = 4;
    static constexpr double kSmallestPoints = 6;
    struct TKey {
        QString text;
        QFont font;
        QMargins margins;
        bool operator==(const TKey&) const = default;
    };
    using TSizes = std::pair<QSize, QSize>;
    const TSizes& Sizes() const {
        return sizes_.Get(TKey{mText, mFont, mMargins}, [this] {
            return TSizes(QCPTextElement::minimumOuterSizeHint(),
                          QCPTextElement::maximumOuterSizeHint());
        });
    }

    int spanLeft_ = 0;
    int spanRight_ = -1;
    QRect frame_;
    TMeasured<TKey, TSizes> sizes_;
};

namespace {
// A legend entry, measured again only when what it shows changes.
class TLegendEntry : public QCPPlottableLegendItem {
public:
    using QCPPlottableLegendItem::QCPPlottableLegendItem;

    QSize minimumOuterSizeHint() const override {
        return size_.Get(TKey{mPlottable ? mPlottable->name() : QString(), getFont(),
                              mParentLegend->iconSize(), mParentLegend->iconTextPadding(),
                              mMargins},
                         [this] { return QCPPlottableLegendItem::minimumOuterSizeHint(); });
    }

private:
    struct TKey {
        QString name;
        QFont font;
        QSize icon;
        int padding = 0;
        QMargins margins;
        bool operator==(const TKey&) const = default;
    };
    TMeasured<TKey, QSize> size_;
};

class TPointTicker : public QCPAxisTicker {
public:
    explicit TPointTicker(const TChart& chart) : chart_(chart) {}

protected:
    double getTickStep(const QCPRange& range) override {
        return std::max(1.0, QCPAxisTicker::getTickStep(range));
    }
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar,
                         int precision) override {
        if (chart_.PointLabels() == TChart::TPointLabels::Number)
            return QCPAxisTicker::getTickLabel(tick, locale, formatChar, precision);
        return chart_.PointLabel(tick);
    }

private:
    const TChart& chart_;
};
} // namespace
// QCustomPlot draws its layers into paint buffers at each replot and copies them to the window
// at each paint. The chart draws them straight into the window's picture at its paint instead
// (one full-size copy less per replot); QCustomPlot's own replot, which nothing of the chart
// calls, draws into this buffer of one pixel and shows nothing of it.
class TUnusedBuffer : public QCPAbstractPaintBuffer {
public:
    TUnusedBuffer()
        : QCPAbstractPaintBuffer(QSize(1, 1), 1.0), pixel_(1, 1, QImage::Format_RGB32) {}
    QCPPainter* startPainting() override { return new QCPPainter(&pixel_); }
    void draw(QCPPainter*) const override {}
    void clear(const QColor&) override {}

protected:
    void reallocateBuffer() override {}

private:
    QImage pixel_;
};

namespace {

// What QCPLayer::draw does with each of its layerables, which QCustomPlot keeps to itself: the
// protected members are reached through pointers to members named by a derived class.
class TLayerableAccess : public QCPLayerable {
public:
    static QRect Clip(const QCPLayerable& l) { return (l.*(&TLayerableAccess::clipRect))(); }
    static void Draw(QCPLayerable& l, QCPPainter& painter) {
        (l.*(&TLayerableAccess::applyDefaultAntialiasingHint))(&painter);
        (l.*(&TLayerableAccess::draw))(&painter);
    }
};

// An axis's tick positions and labels worked out again without a layout of the whole chart.
class TAxisAccess : public QCPAxis {
public:
    static void SetupTicks(QCPAxis& a) { (a.*(&TAxisAccess::setupTickVectors))(); }
};

// What of an axis its margin depends on, besides its tick labels' texts.
struct TAxisMarginKey {
    explicit TAxisMarginKey(const QCPAxis& a)
        : visible(a.visible()), tickLabels(a.tickLabels()), tickLabelFont(a.tickLabelFont()),
          labelFont(a.labelFont()), label(a.label()), tickLabelRotation(a.tickLabelRotation()),
          sizes({a.tickLabelPadding(), a.labelPadding(), a.padding(), a.offset(),
                 a.tickLengthOut(), a.subTickLengthOut()}) {}
    bool operator==(const TAxisMarginKey&) const = default;
    bool visible;
    bool tickLabels;
    QFont tickLabelFont;
    QFont labelFont;
    QString label;
    double tickLabelRotation;
    std::array<int, 6> sizes;
};

// Where a layerable's drawing can fall: its layout rectangle; for an axis its side's margin and
// its ticks inside the plot area; for the rest (grids, lines) its clip rectangle.
QRect DrawnArea(QCPLayerable* child, const QRect& clip) {
    if (auto* element = qobject_cast<QCPLayoutElement*>(child))
        return element->outerRect().adjusted(-1, -1, 1, 1);
    auto* axis = qobject_cast<QCPAxis*>(child);
    if (!axis)
        return clip;
    const QRect outer = axis->axisRect()->outerRect();
    const QRect inner = axis->axisRect()->rect();
    const int in = std::max({axis->tickLengthIn(), axis->subTickLengthIn(), 0}) + 2;
    switch (axis->axisType()) {
    case QCPAxis::atLeft:
        return QRect(QPoint(outer.left(), outer.top()), QPoint(inner.left() + in, outer.bottom()));
    case QCPAxis::atRight:
        return QRect(QPoint(inner.right() - in, outer.top()), outer.bottomRight());
    case QCPAxis::atTop:
        return QRect(outer.topLeft(), QPoint(outer.right(), inner.top() + in));
    case QCPAxis::atBottom:
        return QRect(QPoint(outer.left(), inner.bottom() - in), outer.bottomRight());
    }
    return outer;
}

// Replots are at least this far apart, however fast the changes come. Evenly spaced replots
// scroll a streaming chart smoothly; the paint work per second stays fixed.
constexpr qint64 kReplotSpacingMs = 33;

const QColor kSilver(0xC0, 0xC0, 0xC0);

// The pixels after which a line drawn with the pen looks the same again along its length: 1 for
// a solid pen, the dash pattern's length for a dashed one, 0 when that is not a whole number.
int DashPeriod(const QPen& pen) {
    if (pen.style() == Qt::SolidLine)
        return 1;
    double length = 0;
    for (const qreal dash : pen.dashPattern())
        length += dash;
    length *= std::max<qreal>(1, pen.widthF());
    const double whole = std::round(length);
    return whole >= 1 && std::abs(length - whole) < 1e-9 ? static_cast<int>(whole) : 0;
}

// Added to the whole-pixel positions of the points. Point positions repeat with the window's
// width over its count of points, so many fall exactly on the raster engine's 1/64-pixel steps
// (or halfway between), where the rounding of one replot's arithmetic against another's would
// decide; this fraction of a step (the golden ratio's, far from every fraction of small
// denominator) keeps every position clear of both.
constexpr double kScrollBias = 0.6180339887498949 / 64;

// The seam where the pixels a scroll moved meet those drawn afresh: the newest point of the
// last picture carried the line's end cap, and antialiased lines reach a pixel beyond.
constexpr int kScrollSeam = 3;

void StyleAxis(QCPAxis* axis, bool drawn) {
    QPen line(kSilver, 1);
    axis->setBasePen(line);
    axis->setTickPen(line);
    axis->setSubTickPen(line);
    axis->setTickLabels(drawn);
    axis->setTicks(drawn);
    axis->setLabelColor(kSilver);
    axis->grid()->setVisible(drawn);
    axis->grid()->setPen(QPen(kSilver, 0, Qt::DotLine));
    axis->grid()->setZeroLinePen(Qt::NoPen);
    axis->setVisible(true);
}

} // namespace

TChart::TChart(QWidget* parent, std::shared_ptr<THistoryFile> history)
    : QCustomPlot(parent), history_(history ? std::move(history) : THistoryFile::Shared()),
      times_(history_, false) {
    setNoAntialiasingOnDrag(true);
    // Every paint covers its region with the background picture: nothing beneath need be
    // painted, and Qt may move the chart's pixels on screen (Scroll).
    setAttribute(Qt::WA_OpaquePaintEvent);
    clock_.start();
    deferredReplot_.setSingleShot(true);
    deferredReplot_.setTimerType(Qt::PreciseTimer);
    connect(&deferredReplot_, &QTimer::timeout, this, [this] { Replot(); });
    // Axes are drawn inside the plot area's rectangle, labels included.
    auto changed = [this] { RequestRepaint(TArea::Plot); };
    left_ = std::make_unique<TChartAxis>(
        yAxis, [this](double& lo, double& hi) { return LeftDataRange(lo, hi); }, changed);
    bottom_ = std::make_unique<TChartAxis>(
        xAxis, [this](double& lo, double& hi) { return BottomDataRange(lo, hi); }, changed);
    // The left axis starts fixed, the bottom axis automatic.
    left_->SetAutomatic(false);
    left_->SetMaximum(2000);
    left_->SetMinimum(-1000);

    // The top and right axes only close the silver frame of the plot area.
    StyleAxis(xAxis, true);
    StyleAxis(yAxis, true);
    StyleAxis(xAxis2, false);
    StyleAxis(yAxis2, false);
    // Point numbers stay plain integers however long the recording grows, one tick per point
    // at the most, so a short recording does not label 0, 0, 0, 1, 1, 1.
    xAxis->setTicker(QSharedPointer<TPointTicker>::create(*this));
    xAxis->setNumberFormat(QStringLiteral("f"));
    xAxis->setNumberPrecision(0);
    axisRect()->setBackground(Qt::NoBrush);

    plotLayout()->insertRow(0);
    title_ = new TChartTitle(this, QFont(font().family(), 10, QFont::Bold));
    title_->setLayer(QStringLiteral("legend"));
    title_->setTextColor(Qt::blue);
    plotLayout()->addElement(0, 0, title_);

    setAutoAddPlottableToLegend(false); // each series adds its own entry
    legend->setVisible(true);
    legend->setBorderPen(QPen(kSilver, 1));
    legend->setFillOrder(QCPLegend::foColumnsFirst);
    legend->setTextColor(Qt::white);
    plotLayout()->addElement(2, 0, legend);
    plotLayout()->setRowStretchFactor(2, 0.001);
    legend->setMargins(QMargins(6, 2, 6, 2));

    if (QCPLayer* overlay = layer(QStringLiteral("overlay")))
        overlay->setMode(QCPLayer::lmLogical);
    mPaintBuffers.clear();
    mPaintBuffers.append(QSharedPointer<TUnusedBuffer>::create());
    setBackgroundScaled(false);
    PaintBackground();
}

TChart::~TChart() = default;

TLineSeries& TChart::AddSeries(const QString& title, const QColor& colour) {
    // The plot belongs to the chart, which adds it to the legend.
    auto* plot = new TSeriesPlot(xAxis, yAxis, history_);
    legend->addItem(new TLegendEntry(legend, plot));
    plot->setPen(QPen(colour, 1));
    series_.push_back(std::make_unique<TLineSeries>(
        plot, [this] { RequestRepaint(); }, [this] { RequestRepaint(TArea::Plot); }));
    TLineSeries& series = *series_.back();
    series.SetTitle(title);
    series.SetColor(colour);
    return series;
}

void TChart::AddRow(const std::array<double, 3>& values, qint64 unixMs) {
    // Rows whose points came without a time keep the times of later rows in their place.
    const qint64 row = SeriesCount() > 0 ? Series(0).Count() : 0;
    while (times_.Size() < row) {
        times_.Append(std::numeric_limits<double>::quiet_NaN());
    }
    times_.Append(unixMs == kNoTime ? std::numeric_limits<double>::quiet_NaN()
                                    : static_cast<double>(unixMs));
    const int lines = std::min<int>(SeriesCount(), static_cast<int>(values.size()));
    for (int i = 0; i < lines; ++i) {
        Series(i).Add(values[i]);
    }
}

void TChart::SetPointLabels(TPointLabels labels) {
    pointLabels_ = labels;
    // Times are wider than point numbers: fewer of them fit.
    xAxis->ticker()->setTickCount(labels == TPointLabels::Number ? 5 : 3);
    RequestRepaint();
}

QString TChart::PointLabel(double key) const {
    const qint64 row = std::llround(key);
    if (row < 0 || row >= times_.Size() || !std::isfinite(times_.At(row)))
        return pointLabels_ == TPointLabels::Number ? QString::number(row) : QString();
    const double ms = times_.At(row);
    switch (pointLabels_) {
    case TPointLabels::Number:
        return QString::number(row);
    case TPointLabels::Seconds: {
        // From the first row with a time.
        for (qint64 i = 0; i <= row; ++i)
            if (std::isfinite(times_.At(i)))
                return QString::number((ms - times_.At(i)) / 1000.0, 'f', 3);
        return QString();
    }
    case TPointLabels::Clock:
        return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms))
            .toString(QStringLiteral("HH:mm:ss.zzz"));
    }
    return QString();
}

void TChart::ClearPoints() {
    for (auto& series : series_) {
        series->Clear();
    }
    times_.Clear();
}

QString TChart::Title() const {
    return title_->text();
}

void TChart::SetTitle(const QString& text) {
    title_->setText(text);
    RequestRepaint();
}

QFont TChart::TitleFont() const {
    return title_->font();
}

void TChart::SetTitleFont(const QFont& font) {
    title_->setFont(font);
    RequestRepaint();
}

QColor TChart::TitleColor() const {
    return title_->textColor();
}

void TChart::SetTitleColor(const QColor& colour) {
    title_->setTextColor(colour);
    RequestRepaint();
}

void TChart::SetTitleSpan(int left, int right) {
    title_->SetSpan(left, right);
    RequestRepaint();
}

QRect TChart::TitleFrame() const {
    return title_->Frame();
}

QRect TChart::TitleTextRect() const {
    return title_->TextRect();
}

void TChart::SetBackground(const TChartBackground& background) {
    background_ = background;
    PaintBackground();
    RequestRepaint();
}

void TChart::SetLegendGradient(const std::vector<QColor>& colours) {
    QLinearGradient gradient(0, 0, 1, 1);
    gradient.setCoordinateMode(QGradient::ObjectMode);
    for (std::size_t i = 0; i < colours.size(); ++i)
        gradient.setColorAt(colours.size() == 1 ? 0.0 : double(i) / double(colours.size() - 1),
                            colours[i]);
    legend->setBrush(QBrush(gradient));
    RequestRepaint();
}

void TChart::RequestRepaint(TArea area) {
    (area == TArea::Whole ? wholeChanged_ : plotChanged_) = true;
    // A stream reaches the window several frames per event-loop pass, hundreds of passes a
    // second: replotting at each would spend the window's time on pictures nobody can see.
    if (replotQueued_ || deferredReplot_.isActive())
        return;
    if (lastReplot_ >= 0) {
        const qint64 wait = lastReplot_ + kReplotSpacingMs - clock_.elapsed();
        if (wait > 0) {
            deferredReplot_.start(static_cast<int>(wait));
            return;
        }
    }
    replotQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (replotQueued_)
                Replot();
        },
        Qt::QueuedConnection);
}

TChart::TFrame TChart::Frame() const {
    return {axisRect()->outerRect(), axisRect()->rect(), yAxis->range(), yAxis->tickLabelFont(),
            yAxis->tickLabelColor()};
}

QRegion TChart::ReplotArea(const TFrame& now) const {
    if (wholeChanged_ || !plotChanged_ || !(now.outer == frame_.outer) ||
        !(now.inner == frame_.inner))
        return rect();
    // The left axis's labels and the controls over them (the range boxes) need nothing unless
    // the axis itself changed; the points, the grid, the bottom axis and its labels move.
    if (!(now.left == frame_.left) || now.leftFont != frame_.leftFont ||
        now.leftColour != frame_.leftColour)
        return now.outer;
    // Antialiased lines reach a pixel beyond the plot area's edges.
    QRegion moving(now.inner.adjusted(-1, -1, 1, 1));
    moving += QRect(QPoint(now.outer.left(), now.inner.bottom() + 2), now.outer.bottomRight());
    return moving;
}

void TChart::Replot() {
    deferredReplot_.stop();
    replotQueued_ = false;
    emit beforeReplot();
    LayoutAxes();
    if (!KeepsLayout())
        updateLayout();
    const TFrame now = Frame();
    const QRegion area = ReplotArea(now);
    // Styles and bounds (whole changes) and the left axis move the grid lines in the picture.
    if (wholeChanged_ || !plotChanged_ || now.inner != frame_.inner || !(now.left == frame_.left))
        gridPicture_ = QPixmap();
    // Only the points and the point axis move when the frame and the left axis stay.
    const bool pointsOnly = !wholeChanged_ && plotChanged_ && now.outer == frame_.outer &&
                            now.inner == frame_.inner && now.left == frame_.left &&
                            now.leftFont == frame_.leftFont && now.leftColour == frame_.leftColour;
    // The point axis in whole pixels: a live window that moves by some points moves every
    // point by the same whole pixels, so the picture on screen can be moved along.
    const QCPRange keys = xAxis->range();
    const double scale = keys.size() > 0 ? now.inner.width() / keys.size() : 0;
    const double offset = keys.lower * scale;
    const bool sameScale = scale > 0 && scale == scrollScale_ && std::abs(offset) < 1e15;
    const qint64 whole = std::abs(offset) < 1e15 ? std::llround(offset) : 0;
    const qint64 moved = whole - scrollOffset_;
    scrollScale_ = scale;
    scrollOffset_ = whole;
    scrollPhase_ = offset - static_cast<double>(whole) + kScrollBias;
    plotChanged_ = wholeChanged_ = false;
    frame_ = now;
    lastReplot_ = clock_.elapsed();
    if (!(pointsOnly && sameScale && Scroll(now, moved)))
        update(area);
    paintPending_ = true;
    emit afterReplot();
}

// A stream's replot moves the point axis: its labels are new, but of the same height as long as
// each is one line, so no margin moves. Only the point axis's ticks are then worked out again;
// a whole layout measures every label of both axes and cost most of a replot.
struct TChart::TLayoutKey {
    bool operator==(const TLayoutKey&) const = default;
    QSize size;
    TAxisMarginKey bottom;
    TAxisMarginKey left;
    QVector<QString> leftLabels;
};

bool TChart::KeepsLayout() {
    TAxisAccess::SetupTicks(*yAxis);
    auto key = std::make_unique<TLayoutKey>(TLayoutKey{
        size(), TAxisMarginKey(*xAxis), TAxisMarginKey(*yAxis), yAxis->tickVectorLabels()});
    bool keep = layoutKey_ && !wholeChanged_ && plotChanged_ && *layoutKey_ == *key;
    if (keep) {
        TAxisAccess::SetupTicks(*xAxis);
        const QVector<QString> labels = xAxis->tickVectorLabels();
        keep = std::none_of(labels.begin(), labels.end(),
                            [](const QString& l) { return l.contains(QLatin1Char('\n')); });
    }
    // What the layout about to be made (or kept) depends on.
    layoutKey_ = std::move(key);
    return keep;
}

bool TChart::Scroll(const TFrame& now, qint64 pixels) {
    // Only a live window (its right end the newest point) moves so; a held, scrolled or zoomed
    // view is drawn whole. The left axis's grid lines must move by whole dots, and the lines
    // must be drawn point by point (a band per pixel column would take other points into its
    // columns).
    if (pixels <= 0 || paintPending_ || !isVisible() || !bottom_->AutomaticMaximum() ||
        xAxis->rangeReversed() || xAxis->orientation() != Qt::Horizontal || !MovesPixelsCheaply())
        return false;
    const QCPGrid* leftGrid = yAxis->grid();
    if (leftGrid->realVisibility() && (!gridInPicture_ || gridPeriod_ == 0))
        return false;
    for (const auto& series : series_)
        if (series->Visible() && !series->Graph()->DrawsEveryPoint())
            return false;
    // The left axis's ticks reach into the plot area and stay where they are: its columns are
    // drawn afresh, as are those that came into view at the right and the labels below.
    const QRect moving = now.inner.adjusted(-1, -1, 1, 1);
    const int ticks = std::max({yAxis->tickLengthIn(), yAxis->subTickLengthIn(), 0}) + 2;
    const QRect kept(QPoint(now.inner.left() + ticks, moving.top()),
                     QPoint(now.inner.right(), moving.bottom()));
    if (pixels > kept.width() / 2 || Covered(kept))
        return false;
    scroll(static_cast<int>(-pixels), 0, kept);
    QRegion fresh(QRect(moving.topLeft(), QPoint(kept.left() - 1, moving.bottom())));
    fresh += QRect(QPoint(kept.right() + 1 - static_cast<int>(pixels) - kScrollSeam, moving.top()),
                   moving.bottomRight());
    fresh += QRect(QPoint(now.outer.left(), now.inner.bottom() + 2), now.outer.bottomRight());
    update(fresh);
    ++scrolls_;
    return true;
}

bool TChart::MovesPixelsCheaply() {
    // X11's backing store moves a window's pixels on the X server, and from the first move on
    // sends every later paint of the window through a server-side picture as well: measured at
    // 850 frames a second, the X server then spent a point of CPU more than the replots saved.
    // Other backing stores (Windows, offscreen) move them in the process's own memory.
    static const bool cheaply = QGuiApplication::platformName() != QLatin1String("xcb");
    return cheaply;
}

bool TChart::Covered(const QRect& area) const {
    for (const QObject* child : children()) {
        const auto* widget = qobject_cast<const QWidget*>(child);
        if (widget && widget->isVisible() && !widget->isWindow() &&
            widget->geometry().intersects(area))
            return true;
    }
    // Widgets stacked above the chart, or above any of its parents.
    QRect r = area;
    for (const QWidget* w = this; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
        r.translate(w->pos());
        const QObjectList& siblings = w->parentWidget()->children();
        for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(w)) + 1; i < siblings.size();
             ++i) {
            const auto* widget = qobject_cast<const QWidget*>(siblings[i]);
            if (widget && widget->isVisible() && !widget->isWindow() &&
                widget->geometry().intersects(r))
                return true;
        }
    }
    return false;
}

void TChart::RepaintNow() {
    wholeChanged_ = true;
    Replot();
    const long long paints = paints_;
    if (isVisible())
        repaint();
    if (paints_ != paints)
        return;
    // Not on screen yet: drawn where nobody sees it, so that what a paint measures (the title's
    // frame) is known all the same.
    QImage picture(size(), QImage::Format_RGB32);
    QCPPainter painter(&picture);
    Draw(painter, QRegion(rect()));
}

void TChart::mouseDoubleClickEvent(QMouseEvent* event) {
    QCustomPlot::mouseDoubleClickEvent(event);
    emit DoubleClicked();
}

void TChart::paintEvent(QPaintEvent* event) {
    ++paints_;
    paintPending_ = false;
    QCPPainter painter(this);
    Draw(painter, event->region());
}

void TChart::DrawLayerable(QCPPainter& painter, const QRegion& region, QCPLayerable& child) {
    const QRect clip = TLayerableAccess::Clip(child).translated(0, -1);
    const QRegion drawn = region & (DrawnArea(&child, clip) & clip);
    // Rectangle by rectangle again: lines and labels under a clip of several rectangles cost
    // more than drawing twice.
    for (const QRect& rect : drawn) {
        painter.save();
        painter.setClipRect(rect);
        TLayerableAccess::Draw(child, painter);
        painter.restore();
    }
}

int TChart::GridShift() const {
    if (gridPeriod_ <= 1)
        return 0;
    const qint64 shift = scrollOffset_ % gridPeriod_;
    return static_cast<int>(shift < 0 ? shift + gridPeriod_ : shift);
}

const QPixmap& TChart::GridPicture() {
    // The left axis's grid lines are the first thing drawn over the background, and they move
    // only with that axis: a stream draws them with the background in one copy. The picture is
    // one period of their dots wider, and is copied shifted by the point axis's scroll.
    if (!gridPicture_.isNull())
        return gridPicture_;
    const QPixmap& plain = background();
    QCPGrid* grid = yAxis->grid();
    // In the picture they lie beneath the other grid lines, wherever those are drawn among the
    // grids; only antialiased lines would show the difference.
    gridInPicture_ = !plain.isNull() && grid->realVisibility() && !grid->antialiased();
    gridPeriod_ = gridInPicture_ ? DashPeriod(grid->pen()) : 0;
    gridPicture_ = QPixmap(plain.width() + gridPeriod_, std::max(1, plain.height()));
    QCPPainter painter(&gridPicture_);
    // The background is the same in every column.
    painter.drawPixmap(0, 0, plain);
    if (gridPeriod_ > 0 && !plain.isNull())
        painter.drawPixmap(QRect(plain.width(), 0, gridPeriod_, plain.height()), plain,
                           QRect(0, 0, 1, plain.height()));
    if (gridInPicture_) {
        DrawLayerable(painter, QRegion(gridPicture_.rect()), *grid);
        // Again one period on, which the shifted copies reach at the right.
        painter.translate(gridPeriod_, 0);
        DrawLayerable(painter, QRegion(gridPicture_.rect()), *grid);
    }
    painter.end();
    // The rows where the grid lines lie are copied from the picture at each paint; the others
    // are filled with the gradient, which is what they hold.
    gridRows_.clear();
    if (gridInPicture_) {
        const QImage withGrid = gridPicture_.toImage().convertToFormat(QImage::Format_RGB32);
        const QImage bare = plain.toImage().convertToFormat(QImage::Format_RGB32);
        const int columns = std::min(bare.width(), withGrid.width());
        for (int y = 0; y < std::min(bare.height(), withGrid.height()); ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(withGrid.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(bare.constScanLine(y));
            bool same = std::equal(a, a + columns, b);
            // The extra period at the right repeats the first columns.
            for (int x = columns; same && x < withGrid.width(); ++x)
                same = a[x] == b[x - columns];
            if (!same)
                gridRows_.push_back(y);
        }
    }
    return gridPicture_;
}

void TChart::Draw(QCPPainter& painter, const QRegion& region) {
    // The background first, rectangle by rectangle: under a clip of several rectangles the
    // raster engine would blend it span by span on its worker threads.
    const QPixmap& picture = GridPicture();
    // The grid lines span the plot area's columns; the picture's copy shifted by the scroll
    // must not bring their dots beyond.
    const QRect inner = axisRect()->rect();
    const QRect gridArea = gridInPicture_
                               ? TLayerableAccess::Clip(*yAxis->grid()).translated(0, -1) &
                                     QRect(inner.left(), 0, inner.width(), height())
                               : QRect();
    const QPoint shift(GridShift(), 0);
    for (const QRect& rect : region) {
        painter.setClipRect(rect);
        FillBackground(painter, rect);
    }
    for (const QRect& rect : region& gridArea) {
        painter.setClipRect(rect);
        const auto first = std::lower_bound(gridRows_.begin(), gridRows_.end(), rect.top());
        for (auto row = first; row != gridRows_.end() && *row <= rect.bottom(); ++row) {
            const QRect line(rect.left(), *row, rect.width(), 1);
            painter.drawPixmap(line, picture, line.translated(shift));
        }
    }
    // Then every layer as QCPLayer::draw would, each layerable clipped to what of it the region
    // holds; one wholly outside is not drawn at all (the title and legend during a stream).
    // Whatever goes by the point axis is drawn at its whole-pixel positions: the axis is moved by
    // the phase for the drawing (QCustomPlot rounds unsmoothed lines before any transformation of
    // the painter would apply), unheard by those who follow its range.
    const QCPRange keys = xAxis->range();
    const double across = frame_.inner.width();
    if (scrollPhase_ != 0 && across > 0) {
        const double by = scrollPhase_ * keys.size() / across;
        const QSignalBlocker quiet(xAxis);
        xAxis->setRange(keys.lower - by, keys.upper - by);
    }
    const QCPLayerable* inPicture = gridInPicture_ ? yAxis->grid() : nullptr;
    for (int i = 0; i < layerCount(); ++i) {
        for (QCPLayerable* child : layer(i)->children()) {
            if (!child->realVisibility() || child == inPicture)
                continue;
            DrawLayerable(painter, region, *child);
        }
    }
    if (!(xAxis->range() == keys)) {
        const QSignalBlocker quiet(xAxis);
        xAxis->setRange(keys);
    }
}

void TChart::FillBackground(QCPPainter& painter, const QRect& rect) const {
    // The raster engine hands a fill of more than about a hundred rows to its worker threads,
    // whose wake-ups cost more than the fill.
    constexpr int kBandRows = 64;
    if (backgroundFill_.style() == Qt::NoBrush) {
        painter.drawPixmap(rect, background(), rect); // before the first layout
        return;
    }
    for (int top = rect.top(); top <= rect.bottom(); top += kBandRows)
        painter.fillRect(
            QRect(rect.left(), top, rect.width(), std::min(kBandRows, rect.bottom() + 1 - top)),
            backgroundFill_);
}

void TChart::resizeEvent(QResizeEvent*) {
    // QCustomPlot would replot into its buffers here; the chart lays itself out for the next
    // paint instead, with the background of the new size.
    setViewport(rect());
    PaintBackground();
    wholeChanged_ = true;
    Replot();
}

bool TChart::BottomDataRange(double& lower, double& upper) const {
    // Keys ascend within every line, so its ends give the range without a scan.
    bool found = false;
    for (const auto& series : series_) {
        const int count = series->Count();
        const auto first = static_cast<double>(series->Values().First());
        if (count <= first)
            continue;
        const double last = count - 1;
        // Points forgotten at the history's limit are not shown as an empty stretch.
        lower = found ? std::min(lower, first) : first;
        upper = found ? std::max(upper, last) : last;
        found = true;
    }
    return found;
}

bool TChart::LeftDataRange(double& lower, double& upper) const {
    // Only the points inside the visible window count, so the cost follows the window's width
    // and not the length of the recording.
    QCPRange keys(bottom_->Minimum(), bottom_->Maximum());
    keys.normalize();
    bool found = false;
    for (const auto& series : series_) {
        if (!series->Visible())
            continue;
        bool seriesFound = false;
        QCPRange values = series->Graph()->getValueRange(seriesFound, QCP::sdBoth, keys);
        if (!seriesFound)
            continue;
        lower = found ? std::min(lower, values.lower) : values.lower;
        upper = found ? std::max(upper, values.upper) : values.upper;
        found = true;
    }
    return found;
}

void TChart::LayoutAxes() {
    bottom_->Layout();
    left_->Layout();
}

void TChart::PaintBackground() {
    // Vertical gradient from the bottom edge up; balance places the middle colour.
    // The gradient is drawn once per size into an opaque picture: each paint then copies it
    // instead of working out the gradient for every pixel.
    QLinearGradient gradient(0, height(), 0, 0);
    gradient.setColorAt(0, background_.bottom);
    gradient.setColorAt(std::clamp(background_.balance, 1, 99) / 100.0, background_.middle);
    gradient.setColorAt(1, background_.top);
    backgroundFill_ = QBrush(gradient);
    QPixmap picture(std::max(1, width()), std::max(1, height()));
    picture.fill(background_.bottom);
    QPainter painter(&picture);
    painter.fillRect(picture.rect(), backgroundFill_);
    painter.end();
    setBackground(QBrush(Qt::NoBrush));
    setBackground(picture); // also for pictures drawn by QCustomPlot itself (exports)
    gridPicture_ = QPixmap();
}

} // namespace kuvar::charts
