// SPDX-License-Identifier: GPL-3.0-or-later
// The charts' history: columns in the run's history file, their ranges, the long-history export
// with its ends and its cancellation, and the wait that keeps the window going meanwhile.
#include "base/guard.h"
#include "charts/chart.h"
#include "charts/chart_export.h"
#include "charts/long_task.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <limits>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <thread>

using namespace kuvar;
using namespace kuvar::charts;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Small chunks, so that a few hundred thousand values cross many chunk edges.
constexpr std::size_t kSmallChunk = 4096;

double Pattern(qint64 i) {
    if (i % 9973 == 5) {
        return kNaN;
    }
    if (i == 123457) {
        return kInf;
    }
    // Slow waves with a spike now and then, so that every block has its own range.
    return std::sin(double(i) / 700.0) * 100 + ((i * 7919) % 100003 == 1 ? 5000 : 0);
}

QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

} // namespace

TEST(HistoryColumn, RangesOfAnyStretchAgreeWithItsValues) {
    QTemporaryDir dir;
    auto file = THistoryFile::Open(dir.path(), kSmallChunk);
    THistoryColumn column(file);
    constexpr qint64 kCount = 200003;
    for (qint64 i = 0; i < kCount; ++i) {
        column.Append(Pattern(i));
    }
    ASSERT_EQ(column.Size(), kCount);
    EXPECT_TRUE(std::isnan(column.At(5)));
    EXPECT_EQ(column.At(kCount - 1), Pattern(kCount - 1));
    const qint64 block = THistoryColumn::kBlock;
    const qint64 group = block * block;
    const struct {
        qint64 from, to;
    } cases[] = {
        {0, 1},
        {5, 6},
        {0, block},
        {1, block + 1},
        {block - 1, block + 1},
        {0, group},
        {group - 3, group + 3},
        {7, 2 * group + 5},
        {1000, 150000},
        {0, kCount},
        {kCount - 2, kCount},
        {kCount - 1, kCount + 50},
        {-10, 300},
        {200, 100},
    };
    for (const auto& c : cases) {
        double wantLo = kInf;
        double wantHi = -kInf;
        for (qint64 i = std::max<qint64>(0, c.from); i < std::min(c.to, kCount); ++i) {
            const double v = Pattern(i);
            if (std::isfinite(v)) {
                wantLo = std::min(wantLo, v);
                wantHi = std::max(wantHi, v);
            }
        }
        double lo = 0;
        double hi = 0;
        const bool found = column.Range(c.from, c.to, lo, hi);
        EXPECT_EQ(found, wantLo <= wantHi) << c.from << ".." << c.to;
        if (found) {
            EXPECT_EQ(lo, wantLo) << c.from << ".." << c.to;
            EXPECT_EQ(hi, wantHi) << c.from << ".." << c.to;
        }
    }
    // A stretch of nothing but NaN has no range.
    double lo = 0;
    double hi = 0;
    EXPECT_FALSE(column.Range(5, 6, lo, hi));
}

TEST(HistoryFile, ClearedLinesGiveTheirRoomBackAndSnapshotsKeepTheirValues) {
    QTemporaryDir dir;
    auto file = THistoryFile::Open(dir.path(), kSmallChunk);
    // The file is unlinked from the start: nothing to leave behind in the folder.
    EXPECT_TRUE(Entries(dir.path()).isEmpty()) << Entries(dir.path()).join(' ').toStdString();
    THistoryColumn column(file);
    for (int i = 0; i < 3 * int(kSmallChunk) + 1; ++i) {
        column.Append(i);
    }
    const qint64 chunkBytes = kSmallChunk * sizeof(double);
    EXPECT_EQ(file->FileBytesInUse(), 4 * chunkBytes);
    EXPECT_EQ(file->MemoryChunks(), 0);
    THistoryColumn::TSnapshot snapshot = column.Snapshot();
    column.Clear();
    EXPECT_EQ(column.Size(), 0);
    for (int i = 0; i < 10; ++i) {
        column.Append(-i);
    }
    // The snapshot reads what the column held when it was taken.
    EXPECT_EQ(snapshot.Size(), 3 * qint64(kSmallChunk) + 1);
    EXPECT_EQ(snapshot.At(0), 0);
    EXPECT_EQ(snapshot.At(3 * qint64(kSmallChunk)), 3 * double(kSmallChunk));
    EXPECT_EQ(file->FileBytesInUse(), 5 * chunkBytes);
    snapshot = {};
    EXPECT_EQ(file->FileBytesInUse(), chunkBytes);
    column.Clear();
    EXPECT_EQ(file->FileBytesInUse(), 0);
}

// Where the file cannot be had or cannot grow, the points are still kept, in memory, and the
// error line says so once.
TEST(HistoryFile, WithoutRoomOnDiskThePointsStayInMemoryAndTheLineSaysSoOnce) {
    QTemporaryDir dir;
    QFile plain(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    QStringList messages;
    SetAppExceptionHandler(
        [&](const std::exception& e) { messages << QString::fromUtf8(e.what()); });
    for (bool limit : {false, true}) {
        messages.clear();
        const QString folder = limit ? dir.path() : dir.filePath(QStringLiteral("plain/cache"));
        auto file = THistoryFile::Open(folder, kSmallChunk);
        THistoryColumn column(file);
        {
            rlimit saved{};
            ::getrlimit(RLIMIT_FSIZE, &saved);
            auto* previous = std::signal(SIGXFSZ, SIG_IGN);
            if (limit) {
                const rlimit small{1024, saved.rlim_max};
                ::setrlimit(RLIMIT_FSIZE, &small);
            }
            for (int i = 0; i < 2 * int(kSmallChunk) + 3; ++i) {
                column.Append(i * 0.5);
            }
            ::setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, previous);
        }
        EXPECT_EQ(file->MemoryChunks(), 3) << limit;
        EXPECT_EQ(column.At(2 * qint64(kSmallChunk) + 2), double(kSmallChunk) + 1) << limit;
        ASSERT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
        EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Chart history kept in memory: Cannot ")))
            << messages[0].toStdString();
        EXPECT_TRUE(messages[0].endsWith(limit ? QStringLiteral("File too large")
                                               : QStringLiteral("Permission denied")))
            << messages[0].toStdString();
        column.Clear();
        EXPECT_EQ(file->MemoryChunks(), 0);
    }
    SetAppExceptionHandler(nullptr);
}

namespace {

// A chart of three lines over a history file of small chunks, with `rows` timed rows.
struct TLongChart {
    explicit TLongChart(const QString& folder, qint64 rows)
        : chart(nullptr, THistoryFile::Open(folder, kSmallChunk)) {
        for (const char* title : {"A", "B", "C"}) {
            chart.AddSeries(QString::fromLatin1(title), Qt::red);
        }
        for (qint64 i = 0; i < rows; ++i) {
            chart.AddRow({double(i), -0.5 * double(i), 1e6 + double(i % 1000)}, kT0 + 2 * i);
        }
    }
    static constexpr qint64 kT0 = 1796976902123;
    TChart chart;
};

QList<QByteArray> Lines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QList<QByteArray> lines = file.readAll().split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

} // namespace

// A long history is written whole and right at both ends, also while the chart goes on growing
// and is cleared after the snapshot was taken.
TEST(LongHistoryExport, EveryRowIsWrittenAndTheEndsAreRight) {
    QTemporaryDir dir;
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    constexpr qint64 kRows = 300001;
    TLongChart data(dir.path(), kRows);
    const TChartData snapshot = ChartData(data.chart);
    data.chart.AddRow({1, 2, 3});
    data.chart.ClearPoints();
    const QString path = dir.filePath(QStringLiteral("long.csv"));
    TTaskProgress progress;
    ASSERT_TRUE(WriteChartData(snapshot, path, QLatin1Char(','), &progress));
    EXPECT_EQ(progress.Total(), kRows);
    EXPECT_EQ(progress.Done(), kRows);
    const QList<QByteArray> lines = Lines(path);
    ASSERT_EQ(lines.size(), kRows + 1);
    EXPECT_EQ(lines[0], "X,A,B,C,Time\r");
    EXPECT_EQ(lines[1], "0,0,0,1000000,2026-12-11T08:15:02.123+00:00\r");
    EXPECT_EQ(lines[2], "1,1,-0.5,1000001,2026-12-11T08:15:02.125+00:00\r");
    EXPECT_EQ(lines[kRows - 1], "299999,299999,-149999.5,1000999,2026-12-11T08:25:02.121+00:00\r");
    EXPECT_EQ(lines[kRows], "300000,300000,-150000,1000000,2026-12-11T08:25:02.123+00:00\r");
    ::unsetenv("TZ");
    ::tzset();
}

TEST(LongHistoryExport, ACancelledExportLeavesNoFile) {
    QTemporaryDir dir;
    TLongChart data(dir.path(), 200000);
    const TChartData snapshot = ChartData(data.chart);
    const QString folder = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/chart.csv");
    for (bool midway : {false, true}) {
        TTaskProgress progress;
        std::thread canceller;
        if (midway) {
            canceller = std::thread([&] {
                while (progress.Done() == 0) {
                    std::this_thread::yield();
                }
                progress.Cancel();
            });
        } else {
            progress.Cancel();
        }
        EXPECT_FALSE(WriteChartData(snapshot, path, QLatin1Char(','), &progress)) << midway;
        if (canceller.joinable()) {
            canceller.join();
        }
        EXPECT_LT(progress.Done(), 200000) << midway;
        EXPECT_TRUE(Entries(folder).isEmpty()) << Entries(folder).join(' ').toStdString();
    }
}

namespace {

QProgressDialog* VisibleProgressDialog() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QProgressDialog*>(w); dialog && dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

} // namespace

// A long task shows its progress after half a second and stops on Cancel; meanwhile the event
// loop goes on (a stream would keep coming). A short one shows nothing; a failing one's error
// reaches the caller.
TEST(LongTask, ShowsProgressAfterHalfASecondGoesOnWithEventsAndStopsOnCancel) {
    QWidget owner;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);

    QElapsedTimer clock;
    clock.start();
    qint64 shownAfterMs = -1;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (QProgressDialog* dialog = VisibleProgressDialog(); dialog && shownAfterMs < 0) {
            shownAfterMs = clock.elapsed();
            if (auto* cancel = dialog->findChild<QPushButton*>()) {
                cancel->click();
            }
        }
    });
    watcher.start(20);
    const bool finished = RunLongTask(&owner, QStringLiteral("Writing"), [](TTaskProgress& p) {
        p.SetTotal(100);
        for (int i = 0; i < 3000 && !p.Cancelled(); ++i) {
            p.SetDone(i % 100);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return !p.Cancelled();
    });
    EXPECT_FALSE(finished);
    EXPECT_GE(shownAfterMs, kProgressAfterMs);
    EXPECT_LT(clock.elapsed(), 20000);
    EXPECT_GT(ticks, 10) << "the event loop stood still";
    EXPECT_EQ(VisibleProgressDialog(), nullptr);

    shownAfterMs = -1;
    clock.restart();
    EXPECT_TRUE(RunLongTask(&owner, QStringLiteral("Quick"), [](TTaskProgress&) { return true; }));
    EXPECT_EQ(shownAfterMs, -1);
    EXPECT_THROW(RunLongTask(&owner, QStringLiteral("Failing"),
                             [](TTaskProgress&) -> bool { throw std::runtime_error("full"); }),
                 std::runtime_error);
}

// A window over a million points still shows a single spike among them, and its value range.
TEST(SeriesPlot, AWideWindowShowsASingleSpikeAndItsRange) {
    QTemporaryDir dir;
    TChart chart(nullptr, THistoryFile::Open(dir.path(), kSmallChunk * 64));
    chart.resize(600, 400);
    TLineSeries& line = chart.AddSeries(QStringLiteral("A"), QColor(0xFF, 0x00, 0x80));
    constexpr int kCount = 1000000;
    for (int i = 0; i < kCount; ++i) {
        line.Add(i == 500001 ? 1000 : 0);
    }
    chart.LeftAxis().SetMaximum(1100);
    chart.LeftAxis().SetMinimum(-100);
    chart.RepaintNow();
    const QImage picture = chart.toPixmap().toImage();
    const QRect plot = chart.axisRect()->rect();
    const int spikeY = static_cast<int>(chart.yAxis->coordToPixel(1000));
    const int spikeX = static_cast<int>(chart.xAxis->coordToPixel(500001));
    bool seen = false;
    for (int x = spikeX - 2; x <= spikeX + 2; ++x) {
        for (int y = spikeY - 2; y <= spikeY + 2; ++y) {
            const QColor c = picture.pixelColor(x, y);
            // The line colour, softened by antialiasing.
            seen = seen || (c.red() > 150 && c.green() < 60 && c.blue() > 60);
        }
    }
    EXPECT_TRUE(seen) << "no line at (" << spikeX << ", " << spikeY << ") in " << plot.width()
                      << " pixels";
    bool found = false;
    const QCPRange range = line.Graph()->getValueRange(found, QCP::sdBoth, QCPRange(0, kCount));
    EXPECT_TRUE(found);
    EXPECT_EQ(range, QCPRange(0, 1000));
    const QCPRange none = line.Graph()->getValueRange(found, QCP::sdBoth, QCPRange(600000, 700000));
    EXPECT_EQ(none, QCPRange(0, 0));
}

namespace {

// The least and greatest finite Pattern value of [from, to), as the column must answer it.
bool PatternRange(qint64 from, qint64 to, double& lo, double& hi) {
    lo = kInf;
    hi = -kInf;
    for (qint64 i = from; i < to; ++i) {
        const double v = Pattern(i);
        if (std::isfinite(v)) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    return lo <= hi;
}

} // namespace

// At the history's limit a column forgets its oldest chunk for each new one: the file stays
// within the limit, the newest values and their numbers stay as they were, and the ranges agree
// with what is kept, also across a group of blocks that lost its first part.
TEST(HistoryLimit, AColumnForgetsItsOldestValuesAndItsRangesStayRight) {
    QTemporaryDir dir;
    auto file = THistoryFile::Open(dir.path(), kSmallChunk);
    const qint64 chunkBytes = kSmallChunk * sizeof(double);
    file->SetMaxBytes(20 * chunkBytes);
    ASSERT_EQ(file->LimitBytes(), 20 * chunkBytes) << "less than 1 GB free here?";
    QStringList messages;
    SetAppExceptionHandler(
        [&](const std::exception& e) { messages << QString::fromUtf8(e.what()); });
    THistoryColumn column(file);
    constexpr qint64 kCount = 400003; // about 98 chunks
    qint64 mostInUse = 0;
    for (qint64 i = 0; i < kCount; ++i) {
        column.Append(Pattern(i));
        if (i % 1024 == 0) {
            mostInUse = std::max(mostInUse, file->FileBytesInUse());
        }
    }
    SetAppExceptionHandler(nullptr);
    EXPECT_LE(mostInUse, 20 * chunkBytes);
    EXPECT_EQ(file->FileBytesInUse(), 20 * chunkBytes);
    ASSERT_EQ(column.Size(), kCount);
    const qint64 first = column.First();
    EXPECT_EQ(first % qint64(kSmallChunk), 0);
    EXPECT_EQ(kCount - first, 19 * qint64(kSmallChunk) + kCount % qint64(kSmallChunk));
    EXPECT_TRUE(std::isnan(column.At(0)));
    EXPECT_TRUE(std::isnan(column.At(first - 1)));
    for (qint64 i : {first, first + 1, (first + kCount) / 2, kCount - 2, kCount - 1}) {
        EXPECT_EQ(column.At(i), Pattern(i)) << i;
    }
    ASSERT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
    EXPECT_EQ(messages[0], QStringLiteral("Chart history reached its limit of 1 MB: the oldest "
                                          "points are dropped"));

    const qint64 group = THistoryColumn::kBlock * THistoryColumn::kBlock;
    ASSERT_NE(first % group, 0) << "the first group kept should have lost its first part";
    const struct {
        qint64 from, to;
    } cases[] = {
        {0, kCount},                                 // the forgotten part counts for nothing
        {first, kCount},
        {first, first + 1},
        {first - 5, first + THistoryColumn::kBlock}, // across the edge
        {(first / group) * group, (first / group + 2) * group},
        {(first / group + 1) * group, kCount},
        {kCount - 300, kCount},
    };
    for (const auto& c : cases) {
        double wantLo = 0, wantHi = 0, lo = 0, hi = 0;
        const bool want = PatternRange(std::max(c.from, first), c.to, wantLo, wantHi);
        ASSERT_EQ(column.Range(c.from, c.to, lo, hi), want) << c.from << ".." << c.to;
        EXPECT_EQ(lo, wantLo) << c.from << ".." << c.to;
        EXPECT_EQ(hi, wantHi) << c.from << ".." << c.to;
    }
    double lo = 0, hi = 0;
    EXPECT_FALSE(column.Range(0, first, lo, hi));

    // A snapshot taken before more is forgotten keeps its values; cleared, the column starts over
    // and forgets again.
    const THistoryColumn::TSnapshot snapshot = column.Snapshot();
    for (qint64 i = kCount; i < kCount + 4 * qint64(kSmallChunk); ++i) {
        column.Append(Pattern(i));
    }
    EXPECT_GT(column.First(), snapshot.First());
    EXPECT_EQ(snapshot.At(first), Pattern(first));
    EXPECT_TRUE(std::isnan(snapshot.At(first - 1)));
    column.Clear();
    EXPECT_EQ(column.First(), 0);
    // Rising values show at once whether a range took in anything forgotten.
    for (qint64 i = 0; i < kCount; ++i) {
        column.Append(double(i));
    }
    ASSERT_GT(column.First(), 0);
    ASSERT_TRUE(column.Range(0, kCount, lo, hi));
    EXPECT_EQ(lo, double(column.First()));
    EXPECT_EQ(hi, double(kCount - 1));
}

// The free space bounds the history by itself: a quarter of it, never leaving less than 1 GB free;
// a smaller bound of the operator's wins, a larger one does not.
TEST(HistoryLimit, TheFreeSpaceSetsTheLimitAndTheOperatorsBoundIsKeptBelowIt) {
    QTemporaryDir dir;
    auto file = THistoryFile::Open(dir.path(), kSmallChunk);
    const qint64 fromFree = file->LimitBytes();
    struct statvfs fs {};
    ASSERT_EQ(::statvfs(QFile::encodeName(dir.path()).constData(), &fs), 0);
    const qint64 free = qint64(fs.f_bavail) * qint64(fs.f_frsize);
    // The free space moves while other programs write: a margin of 64 MB either way.
    const qint64 expected = std::max<qint64>(0, std::min(free / 4, free - THistoryFile::kKeepFree));
    EXPECT_NEAR(double(fromFree), double(expected), 64.0 * (1 << 20));
    EXPECT_LE(fromFree, std::max<qint64>(0, free - THistoryFile::kKeepFree) + (64 << 20));
    file->SetMaxBytes(1 << 20);
    EXPECT_EQ(file->LimitBytes(), std::min<qint64>(1 << 20, fromFree));
    file->SetMaxBytes(fromFree + (qint64(1) << 40));
    EXPECT_EQ(file->LimitBytes(), fromFree);
    file->SetMaxBytes(0);
    EXPECT_EQ(file->LimitBytes(), fromFree);
}

// A chart at its limit goes on showing the newest rows, its bottom axis starts at the first row
// kept, and an export writes the rows kept, numbered as they were.
TEST(HistoryLimit, AChartAtItsLimitShowsAndExportsTheNewestRows) {
    QTemporaryDir dir;
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    auto file = THistoryFile::Open(dir.path(), kSmallChunk);
    file->SetMaxBytes(1 << 20); // 32 chunks for four columns
    SetAppExceptionHandler([](const std::exception&) {});
    TChart chart(nullptr, file);
    for (const char* title : {"A", "B", "C"}) {
        chart.AddSeries(QString::fromLatin1(title), Qt::red);
    }
    constexpr qint64 kRows = 300001;
    constexpr qint64 kT0 = 1796976902123;
    for (qint64 i = 0; i < kRows; ++i) {
        chart.AddRow({double(i), -0.5 * double(i), 1e6 + double(i % 1000)}, kT0 + 2 * i);
    }
    SetAppExceptionHandler(nullptr);
    EXPECT_LE(file->FileBytesInUse(), qint64(1) << 20);
    const qint64 first = chart.Series(0).Values().First();
    EXPECT_GT(first, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(chart.Series(i).Values().First(), first) << i;
    }
    EXPECT_EQ(chart.Times().First(), first);
    EXPECT_EQ(chart.Series(1).YValue(int(kRows - 1)), -0.5 * double(kRows - 1));
    bool found = false;
    const QCPRange keys = chart.Series(0).Graph()->getKeyRange(found);
    EXPECT_TRUE(found);
    EXPECT_EQ(keys, QCPRange(double(first), double(kRows - 1)));

    const QString path = dir.filePath(QStringLiteral("kept.csv"));
    TTaskProgress progress;
    ASSERT_TRUE(WriteChartData(ChartData(chart), path, QLatin1Char(','), &progress));
    EXPECT_EQ(progress.Total(), kRows - first);
    const QList<QByteArray> lines = Lines(path);
    ASSERT_EQ(lines.size(), kRows - first + 1);
    EXPECT_EQ(lines[0], "X,A,B,C,Time\r");
    EXPECT_TRUE(lines[1].startsWith(QByteArray::number(first) + ',' + QByteArray::number(first)))
        << lines[1].toStdString();
    EXPECT_EQ(lines.back(), "300000,300000,-150000,1000000,2026-12-11T08:25:02.123+00:00\r");
    ::unsetenv("TZ");
    ::tzset();
}
