// SPDX-License-Identifier: GPL-3.0-or-later
// The accelerometer's spectrum against signals whose spectrum is known.
#include "modules/spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace kuvar::modules {
namespace {

struct SineCase {
    const char* name;
    int points;
    double rate;      // samples a second
    double hz;        // the sine's frequency
    double amplitude; // mg
    double offset;    // a constant on top (gravity)
};

void PrintTo(const SineCase& c, std::ostream* os) {
    *os << c.name;
}

class SpectrumOfASine : public ::testing::TestWithParam<SineCase> {};

// The peak reads the sine's frequency and amplitude: exactly on a bin, and within a hundredth of a
// bin and 1 % between bins (where the bin itself shows up to 15 % less).
TEST_P(SpectrumOfASine, PeakIsTheSinesFrequencyAndAmplitude) {
    const SineCase& c = GetParam();
    std::vector<double> x(c.points);
    for (int i = 0; i < c.points; ++i)
        x[i] = c.offset + c.amplitude * std::sin(2 * std::numbers::pi * c.hz * i / c.rate + 0.3);
    TAmplitudeSpectrum spectrum(c.points);
    std::vector<double> a;
    spectrum.Compute(x, a);
    ASSERT_EQ(static_cast<int>(a.size()), c.points / 2 + 1);
    const double binHz = c.rate / c.points;
    const auto peak = TAmplitudeSpectrum::Peak(a, binHz);
    const double offBin = std::abs(c.hz / binHz - std::round(c.hz / binHz));
    if (offBin < 1e-9) {
        EXPECT_NEAR(peak.hz, c.hz, binHz * 1e-6);
        EXPECT_NEAR(peak.amplitude, c.amplitude, c.amplitude * 1e-6);
    } else {
        EXPECT_NEAR(peak.hz, c.hz, binHz * 0.01);
        EXPECT_NEAR(peak.amplitude, c.amplitude, c.amplitude * 0.01);
    }
    // The offset is gone: 0 Hz holds at most the sine's own leakage.
    EXPECT_LT(a[0], c.amplitude * (offBin < 1e-9 ? 1e-6 : 1e-2));
    // Far from the peak the window leaves less than a hundredth (-40 dB) of it.
    const int peakBin = static_cast<int>(std::lround(peak.hz / binHz));
    for (int k = 1; k < static_cast<int>(a.size()); ++k) {
        if (std::abs(k - peakBin) > 8)
            ASSERT_LT(a[k], c.amplitude * 1e-2) << "bin " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SpectrumOfASine,
    ::testing::Values(SineCase{"OnABin", 1024, 1000, 125, 120, 0},
                      SineCase{"VibrationOverGravity", 4096, 850, 850.0 * 181 / 4096, 120, 1000},
                      SineCase{"BetweenBins", 2048, 1000, 37.5, 120, -250},
                      SineCase{"HalfwayBetweenBins", 4096, 460, 460.0 * 500.5 / 4096, 120, 0},
                      SineCase{"SmallestLength", 256, 100, 12.5, 5, 0},
                      SineCase{"LargestLength", 65536, 850, 850.0 * 3000 / 65536, 2, 980},
                      SineCase{"NearNyquist", 512, 1000, 1000.0 * 250 / 512, 50, 0}),
    [](const auto& info) { return info.param.name; });

TEST(Spectrum, ConstantHasNoSpectrum) {
    TAmplitudeSpectrum spectrum(256);
    std::vector<double> x(256, 1000.0), a;
    spectrum.Compute(x, a);
    for (double v : a)
        EXPECT_LT(v, 1e-9);
}

// White noise of standard deviation s spreads evenly over the bins. A bin's squared amplitude
// is 4 |X|^2 / (sum w)^2 with E|X|^2 = s^2 sum w^2; for the Hann window sum w = N/2 and
// sum w^2 = 3N/8, so its mean is 6 s^2 / N.
TEST(Spectrum, WhiteNoiseIsFlat) {
    const int n = 8192;
    const double s = 10;
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, s);
    std::vector<double> x(n), a;
    for (double& v : x)
        v = noise(random);
    TAmplitudeSpectrum spectrum(n);
    spectrum.Compute(x, a);
    auto meanSquare = [&](int from, int to) {
        double sum = 0;
        for (int k = from; k < to; ++k)
            sum += a[k] * a[k];
        return sum / (to - from);
    };
    const double expected = 6 * s * s / n;
    const double low = meanSquare(1, n / 4), high = meanSquare(n / 4, n / 2);
    EXPECT_NEAR(low, expected, expected * 0.1);
    EXPECT_NEAR(high, expected, expected * 0.1);
    // No bin stands out like a tone would: far below a sine of the noise's own size.
    EXPECT_LT(TAmplitudeSpectrum::Peak(a, 1).amplitude, s / 4);
}

TEST(Spectrum, RefusesAWrongLength) {
    TAmplitudeSpectrum spectrum(256);
    std::vector<double> x(255), a;
    EXPECT_THROW(spectrum.Compute(x, a), std::invalid_argument);
    EXPECT_THROW(TAmplitudeSpectrum(2), std::invalid_argument);
}

TEST(Spectrum, ReusesItsPlan) {
    TAmplitudeSpectrum spectrum(512);
    std::vector<double> x(512), a, b;
    for (int i = 0; i < 512; ++i)
        x[i] = std::sin(2 * std::numbers::pi * 32 * i / 512);
    spectrum.Compute(x, a);
    spectrum.Compute(x, b);
    EXPECT_EQ(a, b);
}

struct RateCase {
    const char* name;
    std::vector<std::int64_t> times;
    double hz;
    bool fromFit;
    double tolerance = 1e-9; // share of hz
};

void PrintTo(const RateCase& c, std::ostream* os) {
    *os << c.name;
}

class SampleRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(SampleRate, FromTheArrivalTimes) {
    const RateCase& c = GetParam();
    const auto r = MeasuredSampleRate(c.times);
    EXPECT_NEAR(r.hz, c.hz, c.hz * c.tolerance + 1e-12);
    EXPECT_EQ(r.fromFit, c.fromFit);
}

std::vector<std::int64_t> Every(std::int64_t ns, int n, std::int64_t lateAt = -1) {
    std::vector<std::int64_t> t;
    for (int i = 0; i < n; ++i)
        t.push_back(i * ns + (i >= lateAt && lateAt >= 0 ? 500'000'000 : 0));
    return t;
}

// Frames read two at a time: 0, 0, 2 ms, 2 ms, ...
std::vector<std::int64_t> InPairs(std::int64_t ns, int n) {
    std::vector<std::int64_t> t;
    for (int i = 0; i < n; ++i)
        t.push_back((i / 2) * 2 * ns);
    return t;
}

// Frames stamped by a reader that wakes every `wake` ns and stamps all it finds with that time.
std::vector<std::int64_t> ReadEvery(std::int64_t ns, std::int64_t wake, int n) {
    std::vector<std::int64_t> t;
    for (int i = 0; i < n; ++i)
        t.push_back(((i * ns) / wake + 1) * wake);
    return t;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SampleRate,
    ::testing::Values(RateCase{"Steady", Every(1'000'000, 100), 1000, false},
                      RateCase{"OneLateFrameIsIgnored", Every(10'000'000, 100, 50), 100, false},
                      RateCase{"PairsUseTheFit", InPairs(1'000'000, 1000), 1000, true, 1e-5},
                      RateCase{"WakingReaderUsesTheFit", ReadEvery(2'350'000, 16'000'000, 4096),
                               1e9 / 2'350'000, true, 2e-4},
                      RateCase{"OnePoint", {5}, 0, false},
                      RateCase{"NoTimePassed", {5, 5, 5}, 0, false}),
    [](const auto& info) { return info.param.name; });

TEST(SpectrumSamples, KeepsTheNewestInOrder) {
    TSpectrumSamples samples;
    const int total = TSpectrumSamples::kMaxPoints + 10;
    for (int i = 0; i < total; ++i)
        samples.Push({double(i), double(-i), 0}, i * 1000);
    EXPECT_EQ(samples.Count(), TSpectrumSamples::kMaxPoints);
    EXPECT_EQ(samples.Pushed(), static_cast<std::uint64_t>(total));
    std::vector<double> y;
    std::vector<std::int64_t> t;
    samples.Newest(3, 1, y);
    samples.NewestTimes(3, t);
    EXPECT_EQ(y, (std::vector<double>{-(total - 3.0), -(total - 2.0), -(total - 1.0)}));
    EXPECT_EQ(t.back(), (total - 1) * 1000LL);
    samples.Clear();
    samples.Newest(3, 0, y);
    EXPECT_TRUE(y.empty());
}

} // namespace
} // namespace kuvar::modules
