// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace kuvar::modules {

// The newest readings of the three axes with their arrival times (steady clock, ns), kept in a
// ring of kMaxPoints so that a spectrum of any allowed length can be taken at any moment.
class TSpectrumSamples {
public:
    static constexpr int kMaxPoints = 65536;

    TSpectrumSamples();
    void Push(const std::array<double, 3>& values, std::int64_t steadyNs);
    void Clear();
    // How many points are kept (at most kMaxPoints) and how many were ever pushed.
    int Count() const { return count_; }
    std::uint64_t Pushed() const { return pushed_; }
    // The newest n points (n <= Count()), oldest first: one axis' values, or the times.
    void Newest(int n, int axis, std::vector<double>& out) const;
    void NewestTimes(int n, std::vector<std::int64_t>& out) const;

private:
    std::vector<std::array<double, 3>> values_;
    std::vector<std::int64_t> times_;
    int next_ = 0;
    int count_ = 0;
    std::uint64_t pushed_ = 0;
};

// The sample rate of a run of arrival times: one over the median spacing, which a late or lost
// frame does not move. When the frames were stamped in bursts (several read at once, so many
// spacings are near zero) the median says nothing; then the rate is the slope of a straight line
// fitted through all the times, which the reader's delays move little.
struct TSampleRate {
    double hz = 0;        // 0: not measurable (fewer than two times, or no time passed)
    bool fromFit = false; // the fitted line was used instead of the median spacing
};
TSampleRate MeasuredSampleRate(std::span<const std::int64_t> steadyNs);

// The highest bin above DC, placed between its bins and its amplitude corrected by the Hann
// window's own shape (so a sine between two bins reads its frequency and amplitude, not the
// bin's and up to 15 % less).
struct TSpectrumPeak {
    double hz = 0;
    double amplitude = 0;
};

// The single-sided amplitude spectrum of N real points: the mean removed, a Hann window, and the
// window's coherent gain corrected, so that a sine of amplitude A shows A in its bin (in the
// input's unit). The transform's plan is made once per length and reused.
class TAmplitudeSpectrum {
public:
    explicit TAmplitudeSpectrum(int points);
    ~TAmplitudeSpectrum();
    TAmplitudeSpectrum(const TAmplitudeSpectrum&) = delete;
    TAmplitudeSpectrum& operator=(const TAmplitudeSpectrum&) = delete;

    int Points() const { return points_; }
    int Bins() const { return points_ / 2 + 1; }
    // Bin k's amplitude goes to out[k], k = 0 .. Bins()-1 (bin k is k * rate / N Hz).
    void Compute(std::span<const double> samples, std::vector<double>& out);
    static TSpectrumPeak Peak(std::span<const double> amplitudes, double binHz);

private:
    struct Plan;
    int points_;
    std::vector<double> window_;
    double windowSum_ = 0;
    std::unique_ptr<Plan> plan_;
};

} // namespace kuvar::modules
