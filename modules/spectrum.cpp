// SPDX-License-Identifier: GPL-3.0-or-later
#include "modules/spectrum.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <numeric>
#include <stdexcept>

namespace kuvar::modules {

// Both rings are allocated at full size once. count_ and next_ decide which slots hold samples.
TSpectrumSamples::TSpectrumSamples() : values_(kMaxPoints), times_(kMaxPoints) {}

// next_ wraps and count_ stops at kMaxPoints, while pushed_ keeps counting. With M slots, after
// M+2 pushes next_ is 2, count_ is M, and slots 0 and 1 hold the two newest samples.
void TSpectrumSamples::Push(const std::array<double, 3>& values, std::int64_t steadyNs) {
    values_[next_] = values;
    times_[next_] = steadyNs;
    next_ = (next_ + 1) % kMaxPoints;
    count_ = std::min(count_ + 1, kMaxPoints);
    ++pushed_;
}

// Old slot contents stay, but with count_ at 0 Newest and NewestTimes return nothing.
void TSpectrumSamples::Clear() {
    next_ = count_ = 0;
    pushed_ = 0;
}

// Returns the n newest samples of one axis, oldest first; n is cut to count_. With M slots, next_
// 1 and n 3, the slots read are M-2, M-1 and 0.
void TSpectrumSamples::Newest(int n, int axis, std::vector<double>& out) const {
    n = std::min(n, count_);
    out.resize(n);
    const int first = (next_ - n + kMaxPoints) % kMaxPoints;
    for (int i = 0; i < n; ++i)
        out[i] = values_[(first + i) % kMaxPoints][axis];
}

void TSpectrumSamples::NewestTimes(int n, std::vector<std::int64_t>& out) const {
    n = std::min(n, count_);
    out.resize(n);
    const int first = (next_ - n + kMaxPoints) % kMaxPoints;
    for (int i = 0; i < n; ++i)
        out[i] = times_[(first + i) % kMaxPoints];
}

// Needs at least two times and a last time later than the first. When at most a tenth of the
// spacings fall under a quarter of the mean spacing, the median spacing gives the rate, marked
// false. For example, 0, 10, 20 and 30 ms give 100 Hz. Otherwise the slope of a least-squares fit
// gives it, marked true.
TSampleRate MeasuredSampleRate(std::span<const std::int64_t> t) {
    if (t.size() < 2 || t.back() <= t.front())
        return {};
    const std::size_t n = t.size();
    std::vector<std::int64_t> spacing(n - 1);
    for (std::size_t i = 1; i < n; ++i)
        spacing[i - 1] = t[i] - t[i - 1];
    const double mean = static_cast<double>(t.back() - t.front()) / static_cast<double>(n - 1);
    const auto bunched = std::count_if(spacing.begin(), spacing.end(), [mean](std::int64_t s) {
        return static_cast<double>(s) < 0.25 * mean;
    });
    if (static_cast<double>(bunched) <= 0.1 * static_cast<double>(n - 1)) {
        // With an even number of spacings this takes the upper of the two middle ones.
        auto middle = spacing.begin() + static_cast<std::ptrdiff_t>(spacing.size() / 2);
        std::nth_element(spacing.begin(), middle, spacing.end());
        return {1e9 / static_cast<double>(*middle), false};
    }
    // Least squares of time against index, relative to the first time for precision.
    const double meanIndex = static_cast<double>(n - 1) / 2;
    double meanTime = 0;
    for (std::size_t i = 0; i < n; ++i)
        meanTime += static_cast<double>(t[i] - t[0]);
    meanTime /= static_cast<double>(n);
    double covariance = 0, variance = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double di = static_cast<double>(i) - meanIndex;
        covariance += di * (static_cast<double>(t[i] - t[0]) - meanTime);
        variance += di * di;
    }
    const double slope = covariance / variance;
    // Also rejects a NaN slope, because the comparison is false for NaN.
    if (!(slope > 0))
        return {};
    return {1e9 / slope, true};
}

struct TAmplitudeSpectrum::Plan {
    std::vector<double> in;
    std::complex<double>* out = nullptr;
    fftw_plan plan = nullptr;
};

// Throws for fewer than 4 points. For a periodic Hann window of at least 2 points, windowSum_
// equals points/2, because the cosine terms sum to zero over a full period.
TAmplitudeSpectrum::TAmplitudeSpectrum(int points)
    : points_(points), window_(points), plan_(std::make_unique<Plan>()) {
    if (points < 4)
        throw std::invalid_argument("spectrum length below 4");
    // The periodic Hann window, as for spectral analysis.
    for (int i = 0; i < points; ++i)
        window_[i] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / points);
    windowSum_ = std::accumulate(window_.begin(), window_.end(), 0.0);
    plan_->in.resize(points);
    plan_->out = reinterpret_cast<std::complex<double>*>(fftw_alloc_complex(Bins()));
    // FFTW_ESTIMATE: planning costs microseconds and leaves the input alone.
    plan_->plan =
        fftw_plan_dft_r2c_1d(points, plan_->in.data(), reinterpret_cast<fftw_complex*>(plan_->out),
                             FFTW_ESTIMATE | FFTW_UNALIGNED);
    // On failure the output buffer is freed here; the Plan struct itself is freed by its
    // unique_ptr.
    if (!plan_->plan) {
        fftw_free(plan_->out);
        throw std::runtime_error("no FFT plan for this length");
    }
}

TAmplitudeSpectrum::~TAmplitudeSpectrum() {
    fftw_destroy_plan(plan_->plan);
    fftw_free(plan_->out);
}

// The mean is removed before windowing, so a DC offset does not spread into the low bins. For
// example, a sine of amplitude 3 centred on bin k gives |X[k]| = 3·sum(w)/2, which the scaling of
// 2/sum(w) turns back into 3.
void TAmplitudeSpectrum::Compute(std::span<const double> samples, std::vector<double>& out) {
    if (static_cast<int>(samples.size()) != points_)
        throw std::invalid_argument("spectrum input of the wrong length");
    const double mean =
        std::accumulate(samples.begin(), samples.end(), 0.0) / static_cast<double>(points_);
    for (int i = 0; i < points_; ++i)
        plan_->in[i] = (samples[i] - mean) * window_[i];
    fftw_execute(plan_->plan);
    out.resize(Bins());
    // A sine of amplitude A gives |X[k]| = A * sum(w) / 2; DC and Nyquist are not doubled.
    for (int k = 0; k < Bins(); ++k) {
        const double scale = (k == 0 || 2 * k == points_) ? 1.0 : 2.0;
        out[k] = scale * std::abs(plan_->out[k]) / windowSum_;
    }
}

TSpectrumPeak TAmplitudeSpectrum::Peak(std::span<const double> a, double binHz) {
    if (a.size() < 2)
        return {};
    const std::size_t k =
        static_cast<std::size_t>(std::max_element(a.begin() + 1, a.end()) - a.begin());
    if (k + 1 >= a.size() || a[k] <= 0)
        return {binHz * static_cast<double>(k), a[k]};
    // The Hann window's response to a sine delta bins off is W(delta) = sinc(delta) / (1 -
    // delta^2); the larger neighbour over the peak is (1 + delta) / (2 - delta), solved for delta.
    const bool right = a[k + 1] >= a[k - 1];
    const double ratio = (right ? a[k + 1] : a[k - 1]) / a[k];
    const double delta = std::clamp((2 * ratio - 1) / (ratio + 1), 0.0, 0.5);
    const double shape = delta < 1e-9 ? 1.0
                                      : std::sin(std::numbers::pi * delta) /
                                            (std::numbers::pi * delta * (1 - delta * delta));
    const double bin = static_cast<double>(k) + (right ? delta : -delta);
    return {binHz * bin, a[k] / shape};
}

} // namespace kuvar::modules
