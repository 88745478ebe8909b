// SPDX-License-Identifier: GPL-3.0-or-later
// Micro-benchmarks of the per-frame path, on the real window offscreen:
//   kuvar_micro_bench [--benchmark_filter=...] [--benchmark_format=json]
#include "app/app_exception.h"
#include "app/main_window.h"
#include "app/paint_pacer.h"
#include "app/receive_log.h"
#include "app/recording_file.h"
#include "app/replay_reader.h"
#include "app/user_settings.h"
#include "base/time_text.h"
#include "modules/spectrum.h"
#include "protocol/frame.h"
#include "protocol/link_state.h"
#include "protocol/receive_framer.h"
#include "protocol/reply_dispatcher.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

using namespace kuvar;

namespace {

TfKUVAR* window = nullptr;
QTemporaryDir* folder = nullptr;

// Frames whose readings differ from one to the next, so that every display changes.
std::array<std::string, 64> StreamTexts(const char* mode) {
    std::array<std::string, 64> texts;
    for (int i = 0; i < 64; ++i) {
        char text[64];
        std::snprintf(text, sizeof text, "[1 %s %+06d %+06d %+06d]", mode, 12 + i, -34 - i,
                      1000 + 3 * i);
        texts[i] = text;
    }
    return texts;
}

// Empties the chart and gives each series `points` points, the window showing the last 1,000.
void FillChart(charts::TStripChart& strip, long points) {
    strip.ClearClick();
    auto& chart = strip.Chart();
    // Rows as frames bring them: three points and a time.
    for (long i = 0; i < points; ++i) {
        chart.AddRow({static_cast<double>((i * 7) % 2000 - 1000),
                      static_cast<double>((i * 8) % 2000 - 1000),
                      static_cast<double>((i * 9) % 2000 - 1000)},
                     1796976902123 + i);
    }
    strip.SetViewQuantity(1000);
    strip.UpdateChartWindow(1000);
    QCoreApplication::processEvents();
}

// The window's pages: 2 is KUVAR-AC, 3 KUVAR-GY.
constexpr int kAcPage = 2;
constexpr int kGyPage = 3;

void ShowPage(int page) {
    window->PageControl1->setCurrentIndex(page);
    QCoreApplication::processEvents();
}

void BM_BuildFrame(benchmark::State& state) {
    const std::string text = "<1 SCALE 8>";
    for (auto _ : state) {
        benchmark::DoNotOptimize(protocol::BuildFrame(text));
    }
}
BENCHMARK(BM_BuildFrame);

void BM_FrameChecksum(benchmark::State& state) {
    const std::string text = "[1 02 +00012 -00034 +01000]";
    for (auto _ : state) {
        benchmark::DoNotOptimize(protocol::FrameChecksum(text, static_cast<int>(text.size())));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(text.size()));
}
BENCHMARK(BM_FrameChecksum);

// A ReadText chunk of 100 thirty-byte stream frames cut into replies.
void BM_ReceiveFraming(benchmark::State& state) {
    protocol::LinkState link;
    long replies = 0;
    protocol::ReceiveFramer framer(
        link, [&](const std::string& text) { replies += static_cast<long>(text.size()); });
    std::string chunk;
    for (int i = 0; i < 100; ++i) {
        chunk += "[1 02 +00012 -00034 +01000]00\r";
    }
    for (auto _ : state) {
        framer.Feed(chunk);
    }
    benchmark::DoNotOptimize(replies);
    state.SetBytesProcessed(state.iterations() * static_cast<long>(chunk.size()));
}
BENCHMARK(BM_ReceiveFraming);

// One stream frame from HandleReply through the window's log, the displays, the chart (and the
// indicator for angles), with `range(0)` points already in each series. The log's append, the
// chart's replot and the paints it asks for wait for the next screen refresh, so they are not
// counted here: the stream bench measures the whole window, paints included.
void RunFrames(benchmark::State& state, std::int32_t rxMode, const char* mode,
               charts::TStripChart& strip, int page) {
    ShowPage(page);
    FillChart(strip, state.range(0));
    window->Link->TestSeam().State.RxMode = rxMode;
    window->Link->TestSeam().State.StreamPaused = false;
    protocol::ReplyDispatcher dispatcher(window->Link->TestSeam().State, *window->Link,
                                         window->Views.get());
    const auto texts = StreamTexts(mode);
    unsigned i = 0;
    for (auto _ : state) {
        dispatcher.HandleReply(texts[i++ % texts.size()]);
    }
    state.SetItemsProcessed(state.iterations());
    strip.ClearClick();
    window->btClearClick(); // also drops the lines still waiting for the log's next append
    QCoreApplication::processEvents();
}

void BM_AcFrame(benchmark::State& state) {
    RunFrames(state, protocol::RxModes::AcStream, "02", window->AcPage.Chart(), kAcPage);
}
BENCHMARK(BM_AcFrame)->Arg(1000)->Arg(3'000'000)->Unit(benchmark::kMicrosecond);

void BM_GyFrame(benchmark::State& state) {
    RunFrames(state, protocol::RxModes::GyStream, "01", window->GyPage.Chart(), kGyPage);
}
BENCHMARK(BM_GyFrame)->Arg(1000)->Arg(3'000'000)->Unit(benchmark::kMicrosecond);

// One frame's three points and the window move, with `range(0)` points per series before.
void BM_ChartAppend(benchmark::State& state) {
    auto& strip = window->AcPage.Chart();
    ShowPage(kAcPage);
    FillChart(strip, state.range(0));
    double v = 0;
    for (auto _ : state) {
        strip.AppendChartPoints({v, -v, 1000 + v});
        v = v > 500 ? -500 : v + 1;
    }
    state.SetItemsProcessed(state.iterations());
    strip.ClearClick();
}
BENCHMARK(BM_ChartAppend)->Arg(1000)->Arg(3'000'000);

// One replot of a 1,000-point window over 3 x `range(0)` points (the lines drawn from their
// history in the run's history file).
void BM_ChartRepaint(benchmark::State& state) {
    auto& strip = window->AcPage.Chart();
    ShowPage(kAcPage);
    FillChart(strip, state.range(0));
    for (auto _ : state) {
        strip.Chart().RepaintNow();
    }
    strip.ClearClick();
}
BENCHMARK(BM_ChartRepaint)
    ->Arg(1000)
    ->Arg(3'000'000)
    ->Arg(20'000'000)
    ->Unit(benchmark::kMicrosecond);

// One replot of the chart held at a zoom over 3 x range(0) points: range(1) points in view at
// the newest end, drawn as one band per pixel column from the history's least and greatest
// values, so that the cost stays flat from a thousand points to the whole run.
void BM_ChartRepaintZoomed(benchmark::State& state) {
    auto& strip = window->AcPage.Chart();
    ShowPage(kAcPage);
    FillChart(strip, state.range(0));
    charts::TChartNavigation& navigation = strip.Navigation();
    const double newest = static_cast<double>(state.range(0) - 1);
    navigation.ShowWholeRun();
    navigation.ZoomPoints(static_cast<double>(state.range(1)) / newest, newest);
    strip.Chart().RepaintNow();
    for (auto _ : state) {
        strip.Chart().RepaintNow();
    }
    state.counters["in view"] = navigation.Last() - navigation.First();
    navigation.Live();
    strip.ClearClick();
}
BENCHMARK(BM_ChartRepaintZoomed)
    ->Args({20'000'000, 1'000})
    ->Args({20'000'000, 100'000})
    ->Args({20'000'000, 2'000'000})
    ->Args({20'000'000, 20'000'000})
    ->Unit(benchmark::kMicrosecond);

// The three setters of one angle frame, then the paint they asked for.
void BM_IndicatorRepaint(benchmark::State& state) {
    ShowPage(kGyPage);
    TAbVCInd& indicator = *window->GyPage.TestSeam().abGYCircle;
    float a = 0;
    for (auto _ : state) {
        indicator.SetPitch(a * 0.5f);
        indicator.SetRoll(a);
        indicator.SetCourse(a * 2);
        indicator.repaint();
        a = a > 80 ? -80 : a + 0.7f;
    }
}
BENCHMARK(BM_IndicatorRepaint)->Unit(benchmark::kMicrosecond);

// One second of the AC stream at the module's fastest line (850 frames), with the log full, as
// the window's own pacing spreads its work: 215 receive steps of 3 or 4 frames, 28 chart
// replots, 20 log appends and 60 paints of what changed, each run at once instead of on its
// timer. What it leaves out is the event loop and the serial workers. Under callgrind
// (--toggle-collect='*::StreamSecond(*') it counts the same instructions at every run.
[[gnu::noinline]] void StreamSecond(protocol::ReplyDispatcher& dispatcher, charts::TChart& chart,
                                    const std::array<std::string, 64>& texts, unsigned& next) {
    constexpr int kSteps = 215, kFrames = 850, kReplots = 28, kAppends = 20, kPaints = 60;
    int frames = 0, replots = 0, appends = 0, paints = 0;
    for (int step = 1; step <= kSteps; ++step) {
        for (; frames < kFrames * step / kSteps; ++frames)
            dispatcher.HandleReply(texts[next++ % texts.size()]);
        if (replots < kReplots * step / kSteps) {
            ++replots;
            chart.Replot();
        }
        if (appends < kAppends * step / kSteps) {
            ++appends;
            window->FlushLog();
        }
        if (paints < kPaints * step / kSteps) {
            ++paints;
            QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
        }
    }
}

// The receive log full, as a stream leaves it after a few seconds, and scrolled to its last
// line, as a stream keeps it.
void FillLogToItsEnd(QPlainTextEdit& memo) {
    QStringList lines;
    for (int i = 0; i < TReceiveLog::kMaxLines; ++i)
        lines << QStringLiteral("[1 02 %1 -00100 +01000]").arg(i % 100000, 6, 10, QLatin1Char('0'));
    memo.setPlainText(lines.join(QLatin1Char('\n')));
    memo.verticalScrollBar()->setValue(memo.verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
}

void BM_StreamSecond(benchmark::State& state) {
    ShowPage(kAcPage);
    auto& strip = window->AcPage.Chart();
    FillChart(strip, 1000);
    strip.SetViewQuantity(300);
    strip.UpdateChartWindow(300);
    QPlainTextEdit& memo = *window->LeftColumn.Memo1;
    FillLogToItsEnd(memo);
    window->Link->TestSeam().State.RxMode = protocol::RxModes::AcStream;
    window->Link->TestSeam().State.StreamPaused = false;
    protocol::ReplyDispatcher dispatcher(window->Link->TestSeam().State, *window->Link,
                                         window->Views.get());
    const auto texts = StreamTexts("02");
    unsigned next = 0;
    for (auto _ : state)
        StreamSecond(dispatcher, strip.Chart(), texts, next);
    strip.ClearClick();
    window->btClearClick();
    QCoreApplication::processEvents();
}
// Its time in ms, divided by ten, is the percent of a core that this work takes.
BENCHMARK(BM_StreamSecond)->Unit(benchmark::kMillisecond);

// Counts the paints of the widget it is installed on.
class TPaints : public QObject {
public:
    long long count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// One append of N replies to the full receive log that shows its end, and the paint it asks for:
// 40 is a stream of 850 frames a second, 1000 one of 20,000 (the log appends 20 times a second).
void BM_FullLogAppend(benchmark::State& state) {
    const int each = static_cast<int>(state.range(0));
    QPlainTextEdit& memo = *window->LeftColumn.Memo1;
    FillLogToItsEnd(memo);
    TPaints barPaints;
    memo.verticalScrollBar()->installEventFilter(&barPaints);
    const auto texts = StreamTexts("02");
    unsigned next = 0;
    for (auto _ : state) {
        for (int i = 0; i < each; ++i)
            window->AppendLog(QString::fromStdString(texts[next++ % texts.size()]));
        window->FlushLog();
        QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
    }
    memo.verticalScrollBar()->removeEventFilter(&barPaints);
    state.counters["bar_paints_per_append"] =
        benchmark::Counter(static_cast<double>(barPaints.count) / state.iterations());
    window->btClearClick();
    QCoreApplication::processEvents();
}
BENCHMARK(BM_FullLogAppend)->Arg(40)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_LoadUserSet(benchmark::State& state) {
    const QString path = folder->filePath(QStringLiteral("load.dat"));
    TUserSetRecord record;
    record.SetDefaults();
    SaveUserSet(path, record);
    for (auto _ : state) {
        LoadUserSet(path, record);
    }
}
BENCHMARK(BM_LoadUserSet)->Unit(benchmark::kMicrosecond);

void BM_SaveUserSet(benchmark::State& state) {
    const QString path = folder->filePath(QStringLiteral("save.dat"));
    TUserSetRecord record;
    record.SetDefaults();
    for (auto _ : state) {
        SaveUserSet(path, record);
    }
}
BENCHMARK(BM_SaveUserSet)->Unit(benchmark::kMicrosecond);

// One refresh of the spectrum view without its plot: the rate from the arrival times and the
// spectrum and peak of the three axes over the newest N points.
void BM_SpectrumRefresh(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    modules::TSpectrumSamples samples;
    for (int i = 0; i < modules::TSpectrumSamples::kMaxPoints; ++i)
        samples.Push({std::sin(i * 0.3) * 100, std::cos(i * 0.1) * 50, 1000.0 + i % 7},
                     i * 1'176'470LL);
    modules::TAmplitudeSpectrum spectrum(n);
    std::vector<double> values, amplitudes;
    std::vector<std::int64_t> times;
    for (auto _ : state) {
        samples.NewestTimes(n, times);
        const double rate = modules::MeasuredSampleRate(times).hz;
        for (int axis = 0; axis < 3; ++axis) {
            samples.Newest(n, axis, values);
            spectrum.Compute(values, amplitudes);
            benchmark::DoNotOptimize(modules::TAmplitudeSpectrum::Peak(amplitudes, rate / n));
        }
    }
}
BENCHMARK(BM_SpectrumRefresh)->Arg(4096)->Arg(65536)->Unit(benchmark::kMicrosecond);

// A recording of `frames` KUVAR-AC frames at 850 frames a second, as REC writes it.
QString RecordingOf(int frames) {
    const QString path = folder->filePath(QStringLiteral("replay-%1.csv").arg(frames));
    if (QFile::exists(path))
        return path;
    QByteArray text = "# KUVAR recording\r\n# program: kuvar 2.6.0\r\n# port: /dev/ttyUSB0\r\n"
                      "time,kind,page,unit,value1,value2,value3,raw\r\n";
    TIsoTimeText times;
    const auto texts = StreamTexts("00");
    for (int i = 0; i < frames; ++i) {
        TRecordRow row;
        row.kind = TRecordRow::TKind::Frame;
        row.unixMs = 1796976902123 + i * 1000LL / 850;
        row.values = {12.0 + i % 64, -34.0 - i % 64, 1000.0 + 3 * (i % 64)};
        row.unit = "mg";
        row.raw = texts[i % 64];
        TRecordingFile::AppendRow(row, text, times);
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        std::abort();
    return path;
}

// Reading a recording's rows back, without the window: rows per second.
void BM_ReplayRead(benchmark::State& state) {
    const QString path = RecordingOf(static_cast<int>(state.range(0)));
    std::int64_t rows = 0;
    for (auto _ : state) {
        TRecordingReader reader(path);
        TReplayRow row;
        while (reader.Next(row))
            ++rows;
    }
    state.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReplayRead)->Arg(200'000)->Unit(benchmark::kMillisecond);

// A recording replayed into the window as fast as possible, from its first row to its last:
// rows read, the log, the displays, the chart and the paints the window asks for meanwhile
// (the read through before the replay is not timed). Frames per second.
void BM_ReplayAsFastAsPossible(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    const QString path = RecordingOf(frames);
    ShowPage(kAcPage);
    std::int64_t fed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        window->Replay->Load(path);
        while (window->Replay->Loading())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        TReplayPlayer* player = window->Replay->Player();
        if (!player)
            std::abort();
        player->SetSpeed(TReplayPacer::kAsFastAsPossible);
        state.ResumeTiming();
        while (!player->Finished())
            QCoreApplication::processEvents();
        fed += player->FramesFed();
    }
    window->Replay->End();
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(fed), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReplayAsFastAsPossible)
    ->Arg(200'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    TKuvarApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    folder = &dir;
    auto w = std::make_unique<TfKUVAR>(
        TAppPaths{dir.filePath(QStringLiteral("UserSet.dat")), QStringLiteral(KUVAR_PICTURES)});
    window = w.get();
    // The repaint benchmarks time each paint they ask for, not one per screen refresh.
    w->removeEventFilter(w->PaintPacer);
    w->show();
    QCoreApplication::processEvents();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
