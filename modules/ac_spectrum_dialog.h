// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "modules/spectrum.h"

#include <QDialog>
#include <QTimer>

#include <memory>

class QCheckBox;
class QComboBox;
class QCustomPlot;
class QLabel;

namespace kuvar::modules {

// The amplitude spectrum of the accelerometer's three axes over the newest N points, beside the
// window (not modal). It reads the points the KUVAR-AC view keeps and computes a few times a
// second while new points come and the view is shown; "Hold" keeps what it shows, and so does
// the KUVAR-AC chart's Hold, so that the spectrum stays with the stretch the chart holds still.
class TAcSpectrumDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 250;
    static constexpr int kDefaultPoints = 4096;

    TAcSpectrumDialog(const TSpectrumSamples& samples, QWidget* parent);
    ~TAcSpectrumDialog() override;

    int Points() const;
    void SetPoints(int points);
    // Computes now when points came since the last time (and neither Hold is on).
    void Refresh();
    // The KUVAR-AC chart was held (or is live again): the view stays as it is while it is held,
    // and says so.
    void SetChartHeld(bool held);
    bool Frozen() const;

    // "X: 37.5 Hz, 120 mg", or "X: -" before there are enough points.
    QLabel* PeakLabels[3] = {};
    // The rate the frequency scale comes from and how it was measured.
    QLabel* RateLabel = nullptr;
    QComboBox* PointsBox = nullptr;
    QCheckBox* HoldBox = nullptr;
    // Says that the chart's Hold holds the view; hidden while the chart is live.
    QLabel* ChartHeldLabel = nullptr;
    QCustomPlot* Plot = nullptr;

    // The last computed peaks (0 before the first computation).
    TSpectrumPeak Peak(int axis) const { return peaks_[axis]; }
    double BinHz() const { return binHz_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ShowWaiting();

    const TSpectrumSamples& samples_;
    std::unique_ptr<TAmplitudeSpectrum> spectrum_;
    QTimer timer_;
    std::uint64_t computedAt_ = ~std::uint64_t(0); // samples_.Pushed() at the last computation
    std::vector<double> values_, amplitudes_, frequencies_;
    std::vector<std::int64_t> times_;
    TSpectrumPeak peaks_[3];
    double binHz_ = 0;
    bool chartHeld_ = false;
};

} // namespace kuvar::modules
