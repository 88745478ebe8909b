// SPDX-License-Identifier: GPL-3.0-or-later
#include "modules/ac_spectrum_dialog.h"

#include "base/guard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <qcustomplot.h>

#include <cmath>

namespace kuvar::modules {

namespace {

// The index is the axis everywhere in the dialog: 0 to 2 picks the name, colour, peak label, plot
// graph and samples_ axis.
constexpr const char* kAxisNames[3] = {"X", "Y", "Z"};
// The strip chart's magenta, white and green, darkened where needed to read on a light dialog.
const QColor kAxisColours[3] = {QColor(200, 0, 200), QColor(70, 70, 70), QColor(0, 150, 0)};

// Fixed-point text with the given decimals, e.g. Number(37.5, 1) gives "37.5" and Number(120.4, 0)
// gives "120".
QString Number(double v, int decimals) {
    return QString::number(v, 'f', decimals);
}

} // namespace

TAcSpectrumDialog::TAcSpectrumDialog(const TSpectrumSamples& samples, QWidget* parent)
    : QDialog(parent), samples_(samples) {
    setObjectName(QStringLiteral("AcSpectrum"));
    setWindowTitle(tr("KUVAR-AC Spectrum"));
    setModal(false);
    resize(640, 420);

    PointsBox = new QComboBox(this);
    PointsBox->setObjectName(QStringLiteral("cbSpectrumPoints"));
    PointsBox->setAccessibleName(tr("Points"));
    // The counts double from 256 up to kMaxPoints. Each item's data holds its count, which
    // Points() reads back.
    for (int n = 256; n <= TSpectrumSamples::kMaxPoints; n *= 2)
        PointsBox->addItem(QString::number(n), n);
    HoldBox = new QCheckBox(tr("Hold"), this);
    HoldBox->setObjectName(QStringLiteral("cbSpectrumHold"));
    RateLabel = new QLabel(this);
    RateLabel->setObjectName(QStringLiteral("lbSpectrumRate"));
    RateLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(tr("Points"), this));
    top->addWidget(PointsBox);
    top->addWidget(HoldBox);
    top->addSpacing(12);
    top->addWidget(RateLabel, 1);

    ChartHeldLabel = new QLabel(tr("Held with the chart: the spectrum stays as it was until the "
                                   "chart is live again"),
                                this);
    ChartHeldLabel->setObjectName(QStringLiteral("lbSpectrumChartHeld"));
    ChartHeldLabel->setStyleSheet(QStringLiteral("color: #b00000"));
    ChartHeldLabel->hide();

    auto* peaks = new QHBoxLayout;
    for (int axis = 0; axis < 3; ++axis) {
        PeakLabels[axis] = new QLabel(this);
        PeakLabels[axis]->setObjectName(QStringLiteral("lbSpectrumPeak%1").arg(kAxisNames[axis]));
        PeakLabels[axis]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        PeakLabels[axis]->setStyleSheet(
            QStringLiteral("color: %1; font-weight: bold").arg(kAxisColours[axis].name()));
        peaks->addWidget(PeakLabels[axis]);
    }

    Plot = new QCustomPlot(this);
    Plot->setObjectName(QStringLiteral("SpectrumPlot"));
    Plot->setAccessibleName(tr("Amplitude spectrum"));
    Plot->xAxis->setLabel(tr("Frequency (Hz)"));
    Plot->yAxis->setLabel(tr("Amplitude (mg)"));
    Plot->legend->setVisible(true);
    // Graphs are added in axis order, so Plot->graph(axis) in Refresh finds that axis's graph.
    for (int axis = 0; axis < 3; ++axis) {
        QCPGraph* g = Plot->addGraph();
        g->setName(QString::fromLatin1(kAxisNames[axis]));
        g->setPen(QPen(kAxisColours[axis], 1));
        g->setAdaptiveSampling(true);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(ChartHeldLabel);
    layout->addLayout(peaks);
    layout->addWidget(Plot, 1);

    // kDefaultPoints must be one of the listed counts, or findData returns -1 and nothing is
    // selected. The index is set before the handler is connected, so the transform is built once,
    // directly.
    PointsBox->setCurrentIndex(PointsBox->findData(kDefaultPoints));
    spectrum_ = std::make_unique<TAmplitudeSpectrum>(kDefaultPoints);
    // A new count builds a transform of that size and resets computedAt_ to the all-ones mark.
    // Refresh then recomputes even when no new point has arrived.
    ConnectGuarded(PointsBox, &QComboBox::currentIndexChanged, this, [this] {
        spectrum_ = std::make_unique<TAmplitudeSpectrum>(Points());
        computedAt_ = ~std::uint64_t(0);
        Refresh();
    });
    // Only unchecking needs work, because Refresh already returns at once while Hold is checked.
    ConnectGuarded(HoldBox, &QCheckBox::toggled, this, [this](bool held) {
        if (!held)
            Refresh();
    });
    // The timer runs only while the dialog is shown: showEvent starts it and hideEvent stops it.
    timer_.setInterval(kRefreshMs);
    ConnectGuarded(&timer_, &QTimer::timeout, this, [this] { Refresh(); });
    ShowWaiting();
}

TAcSpectrumDialog::~TAcSpectrumDialog() = default;

int TAcSpectrumDialog::Points() const {
    return PointsBox->currentData().toInt();
}

void TAcSpectrumDialog::SetPoints(int points) {
    const int index = PointsBox->findData(points);
    if (index >= 0)
        PointsBox->setCurrentIndex(index);
}

void TAcSpectrumDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    timer_.start();
    // Computes at once on showing instead of waiting up to kRefreshMs for the first tick.
    Refresh();
}

void TAcSpectrumDialog::hideEvent(QHideEvent* event) {
    timer_.stop();
    QDialog::hideEvent(event);
}

void TAcSpectrumDialog::ShowWaiting() {
    // The count is capped at the chosen size. With 5000 samples and 4096 points, when the rate
    // cannot be measured, it reads "4096 of 4096".
    RateLabel->setText(
        tr("Waiting for points: %1 of %2").arg(std::min(samples_.Count(), Points())).arg(Points()));
    for (int axis = 0; axis < 3; ++axis) {
        PeakLabels[axis]->setText(QStringLiteral("%1: -").arg(kAxisNames[axis]));
        PeakLabels[axis]->setAccessibleName(PeakLabels[axis]->text());
    }
}

bool TAcSpectrumDialog::Frozen() const {
    return HoldBox->isChecked() || chartHeld_;
}

void TAcSpectrumDialog::SetChartHeld(bool held) {
    // A repeated call with the same state changes nothing. Going live again recomputes at once.
    if (held == chartHeld_)
        return;
    chartHeld_ = held;
    ChartHeldLabel->setVisible(held);
    if (!held)
        Refresh();
}

void TAcSpectrumDialog::Refresh() {
    // Pushed() at the last computation is kept in computedAt_, so a tick with no new point does
    // nothing.
    if (Frozen() || samples_.Pushed() == computedAt_)
        return;
    const int n = Points();
    if (samples_.Count() < n) {
        // Too few points: the counter is recorded so the waiting text is rewritten only after
        // another point comes.
        computedAt_ = samples_.Pushed();
        ShowWaiting();
        return;
    }
    samples_.NewestTimes(n, times_);
    const TSampleRate rate = MeasuredSampleRate(times_);
    // No usable rate: computedAt_ is left unchanged, so every tick tries again.
    if (rate.hz <= 0) {
        ShowWaiting();
        return;
    }
    computedAt_ = samples_.Pushed();
    // The bin width is the rate over the point count, e.g. 1000 Hz over 4096 points is about 0.244
    // Hz; bin k lies at k times that.
    binHz_ = rate.hz / n;
    frequencies_.resize(spectrum_->Bins());
    for (int k = 0; k < spectrum_->Bins(); ++k)
        frequencies_[k] = k * binHz_;
    double top = 0;
    for (int axis = 0; axis < 3; ++axis) {
        samples_.Newest(n, axis, values_);
        spectrum_->Compute(values_, amplitudes_);
        peaks_[axis] = TAmplitudeSpectrum::Peak(amplitudes_, binHz_);
        // top is the largest peak of all three axes and sets the value axis range.
        top = std::max(top, peaks_[axis].amplitude);
        Plot->graph(axis)->setData(QVector<double>(frequencies_.begin(), frequencies_.end()),
                                   QVector<double>(amplitudes_.begin(), amplitudes_.end()), true);
        const QString text =
            QStringLiteral("%1: %2 Hz, %3 mg")
                .arg(QString::fromLatin1(kAxisNames[axis]), Number(peaks_[axis].hz, 1),
                     Number(peaks_[axis].amplitude, peaks_[axis].amplitude < 10 ? 1 : 0));
        PeakLabels[axis]->setText(text);
        PeakLabels[axis]->setAccessibleName(text);
    }
    RateLabel->setText((rate.fromFit
                            ? tr("%1 Hz sampling (line fitted to %2 bunched arrivals), %3 Hz a bin")
                            : tr("%1 Hz sampling (median spacing of %2 arrivals), %3 Hz a bin"))
                           .arg(Number(rate.hz, 1))
                           .arg(n)
                           .arg(Number(binHz_, 3)));
    RateLabel->setAccessibleName(RateLabel->text());
    // The frequency axis ends at half the sampling rate. The amplitude axis leaves 10% above the
    // top peak and is at least 1 mg high, e.g. a 50 mg peak gives 0 to 55.
    Plot->xAxis->setRange(0, rate.hz / 2);
    Plot->yAxis->setRange(0, std::max(1.0, top * 1.1));
    Plot->replot(QCustomPlot::rpQueuedReplot);
}

} // namespace kuvar::modules
