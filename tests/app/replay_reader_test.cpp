// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a recording back for a replay: the rows the recording file writes come back as they
// were (quoted replies, link rows with any port name); every kind of file that cannot be
// replayed gets its own message; a row cut short or an end of zeros ends the rows; the pacer and
// the player feed the rows in order, jump back and forth and stay still when paused.
#include "app/recording_file.h"
#include "app/replay_player.h"
#include "app/replay_reader.h"
#include "base/time_text.h"
#include "tests/app/test_file.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

#include <unistd.h>

using namespace kuvar;

namespace {

using K = TReplayRow::TKind;

constexpr qint64 kStart = 1'781'000'000'123; // a moment of 2026

QByteArray Header(const char* version = "2.6.0", const std::string& port = "/dev/ttyUSB0",
                  const char* columns = "time,kind,page,unit,value1,value2,value3,raw") {
    QByteArray h = "# KUVAR recording\r\n# program: kuvar ";
    h += version;
    h += "\r\n# port: ";
    TRecordingFile::AppendText(port, h);
    h += "\r\n# baud rate: 115200\r\n# started: ";
    TIsoTimeText().Append(kStart, h);
    h += "\r\n# kind: ...\r\n";
    h += columns;
    h += "\r\n";
    return h;
}

TRecordRow Row(TRecordRow::TKind kind, bool gy, qint64 ms, std::string raw,
               std::array<double, 3> values = {}, const char* unit = "") {
    TRecordRow row;
    row.kind = kind;
    row.gy = gy;
    row.unixMs = ms;
    row.raw = std::move(raw);
    row.values = values;
    row.unit = unit;
    return row;
}

QByteArray Rows(const std::vector<TRecordRow>& rows) {
    QByteArray out;
    TIsoTimeText times;
    for (const TRecordRow& row : rows)
        TRecordingFile::AppendRow(row, out, times);
    return out;
}

// A port name of every awkward byte, and a reply that needs quoting.
const std::string kOddPort = std::string("/tmp/a \"b\"\\c,\r\n\t\x01") + "\xEC\x84\xBC";
const std::string kOddReply = std::string("[1 \"x\",y\r\nz\x02]");

std::vector<TRecordRow> GoodRows() {
    using RK = TRecordRow::TKind;
    return {
        Row(RK::Sent, false, kStart, "<1 START>3F"),
        Row(RK::Reply, false, kStart + 2, "[1 START]"),
        Row(RK::Frame, false, kStart + 5, "[1 00 120 -35 1000]", {120, -35, 1000}, "mg"),
        Row(RK::Frame, true, kStart + 10, "[2 0 -15 7 3599]", {-1.5, 0.7, 359.9}, "deg"),
        Row(RK::Reply, true, kStart + 11, kOddReply),
        Row(RK::Lost, false, kStart + 20, "17"),
        Row(
            RK::Link, false, kStart + 30,
            "Device disconnected (" +
                [] {
                    QByteArray t;
                    TRecordingFile::AppendText(kOddPort, t);
                    return t.toStdString();
                }() +
                ")."),
        Row(RK::Link, false, kStart + 40, "Reconnected (/dev/ttyUSB1)."),
        Row(RK::Frame, false, kStart + 50, "[1 00 1 2 3]", {1, 2, 3}, "mg"),
    };
}

class ReplayFiles : public ::testing::Test {
protected:
    QString Write(const char* name, const QByteArray& bytes, qint64 sparseTo = 0) {
        return test::WriteTestFile(QDir(dir_.path()), name, bytes, sparseTo);
    }

    QTemporaryDir dir_;
};

std::vector<TReplayRow> ReadAll(TRecordingReader& reader) {
    std::vector<TReplayRow> rows;
    TReplayRow row;
    while (reader.Next(row))
        rows.push_back(row);
    return rows;
}

} // namespace

// What must hold: every row comes back as the recording file wrote it: its time, kind, page,
// values and unit, the reply's bytes whatever they hold, and the link rows with their port's name.
TEST_F(ReplayFiles, RowsComeBackAsTheRecordingWroteThem) {
    const std::vector<TRecordRow> written = GoodRows();
    TRecordingReader reader(Write("good.csv", Header("2.6.0", kOddPort) + Rows(written)));
    EXPECT_EQ(reader.Header().program, "kuvar 2.6.0");
    EXPECT_EQ(reader.Header().port, kOddPort);
    EXPECT_EQ(reader.Header().baudRate, 115200);
    EXPECT_EQ(reader.Header().startedMs, kStart);
    const std::vector<TReplayRow> read = ReadAll(reader);
    EXPECT_EQ(reader.End(), TRecordingEnd::Whole);
    ASSERT_EQ(read.size(), written.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        const TRecordRow& w = written[i];
        const TReplayRow& r = read[i];
        EXPECT_EQ(static_cast<int>(r.kind), static_cast<int>(w.kind)) << i;
        EXPECT_EQ(r.unixMs, w.unixMs) << i;
        EXPECT_EQ(r.raw, w.raw) << i;
        if (w.kind != TRecordRow::TKind::Lost && w.kind != TRecordRow::TKind::Link) {
            EXPECT_EQ(r.gy, w.gy) << i;
        }
        if (w.kind == TRecordRow::TKind::Frame) {
            EXPECT_EQ(r.unit, w.unit);
            EXPECT_EQ(r.values, w.values) << w.raw;
        }
    }
    EXPECT_TRUE(read[6].deviceLost);
    EXPECT_EQ(read[6].port, kOddPort);
    EXPECT_FALSE(read[7].deviceLost);
    EXPECT_EQ(read[7].port, "/dev/ttyUSB1");
    // Lines count from the file's first: the header's seven, then a reply spread over two.
    EXPECT_EQ(read[0].line, 8);
    EXPECT_EQ(read[5].line, 14);

    // Again from the first row, as a jump back reads it.
    reader.Rewind();
    EXPECT_EQ(ReadAll(reader).size(), written.size());
}

// What must hold: each file that cannot be replayed is refused with what is wrong with it (a
// line number where it is a row); one that ends badly gives its whole rows and says how it ended.
TEST_F(ReplayFiles, EachBadFileGetsItsMessageAndABadEndKeepsTheWholeRows) {
    const QByteArray good = Header() + Rows(GoodRows());
    const QByteArray frameRow =
        Rows({Row(TRecordRow::TKind::Frame, false, kStart + 60, "[1 00 4 5 6]", {4, 5, 6}, "mg")});
    const QByteArray longReply = "\"" + QByteArray(300 * 1024, 'x');
    struct Case {
        const char* name;
        QByteArray bytes;
        qint64 sparseTo;
        const char* why; // empty: read, ending as `end`
        TRecordingEnd end;
        std::size_t rows;
    } cases[] = {
        {"text.csv", "time,value\r\n1,2\r\n", 0, "not a KUVAR recording", {}, 0},
        {"empty.csv", "", 0, "an empty file", {}, 0},
        // A sparse file of zeros only, as truncate makes one.
        {"zeros.csv", "", 64 << 20, "not a KUVAR recording", {}, 0},
        {"header-cut.csv", Header().left(60), 0, "ends within its header", {}, 0},
        {"other-columns.csv", Header("2.6.0", "p", "time,value"), 0, "columns are not", {}, 0},
        {"newer-columns.csv",
         Header("3.1.0", "p", "time,kind,page,raw"),
         0,
         "made by kuvar 3.1.0, newer than this program",
         {},
         0},
        {"newer-kind.csv",
         Header("3.1.0") + "2026-06-09T10:13:20.123+00:00,note,,,,,,hi\r\n",
         0,
         "of a kind (note) that only kuvar 3.1.0, newer than this program, knows",
         {},
         0},
        {"unknown-kind.csv",
         Header() + "2026-06-09T10:13:20.123+00:00,note,,,,,,hi\r\n",
         0,
         "line 8 is not a row of a recording (its kind)",
         {},
         0},
        {"bad-time.csv",
         good + "yesterday,reply,AC,,,,,[1 STOP]\r\n" + frameRow,
         0,
         "line 18 is not a row of a recording (its time)",
         {},
         0},
        {"bad-value.csv",
         good + "2026-06-09T10:13:20.123+00:00,frame,AC,mg,1,x,3,[1]\r\n",
         0,
         "(its values)",
         {},
         0},
        {"bad-link.csv",
         good + "2026-06-09T10:13:20.123+00:00,link,,,,,,Unplugged\r\n",
         0,
         "(its link event)",
         {},
         0},
        {"long-row.csv",
         good + longReply,
         0,
         "line 18 is longer than any row of a recording",
         {},
         0},
        {"zeros-then-data.csv",
         good + QByteArray(5000, '\0') + frameRow,
         0,
         "line 18 holds zero bytes",
         {},
         0},
        // Ends that a crash leaves: whole rows, then a row without its line end, or zeros.
        {"cut-short.csv", good + frameRow.left(40), 0, "", TRecordingEnd::CutShort, 9},
        {"cut-in-reply.csv", good + "2026-06-09T10:13:20.123+00:00,reply,AC,,,,,\"[1 \r\n", 0, "",
         TRecordingEnd::CutShort, 9},
        {"zero-tail.csv", good + frameRow, 64 << 20, "", TRecordingEnd::Zeros, 10},
        {"zeros-in-row.csv", good + frameRow.left(30) + QByteArray(100, '\0'), 0, "",
         TRecordingEnd::Zeros, 9},
        // A newer program whose rows this one knows is read.
        {"newer-same.csv", Header("2.7") + Rows(GoodRows()), 0, "", TRecordingEnd::Whole, 9},
    };
    for (const Case& c : cases) {
        const QString path = Write(c.name, c.bytes, c.sparseTo);
        std::string failure;
        std::vector<TReplayRow> rows;
        TRecordingEnd end = TRecordingEnd::Whole;
        try {
            TRecordingReader reader(path);
            rows = ReadAll(reader);
            end = reader.End();
        } catch (const EReplayError& e) {
            failure = e.what();
        }
        if (*c.why) {
            EXPECT_NE(failure.find(c.why), std::string::npos) << c.name << ": " << failure;
            continue;
        }
        EXPECT_EQ(failure, "") << c.name;
        EXPECT_EQ(end, c.end) << c.name;
        EXPECT_EQ(rows.size(), c.rows) << c.name;
    }
}

// What must hold: a folder, a missing file and a file the user may not read are refused.
TEST_F(ReplayFiles, WhatIsNoReadableFileIsRefused) {
    const QString unreadable = Write("secret.csv", Header());
    QFile::setPermissions(unreadable, QFileDevice::WriteOwner);
    struct Case {
        QString path;
        const char* why;
    } cases[] = {
        {dir_.path(), "not a regular file"},
        {dir_.filePath(QStringLiteral("missing.csv")), "no such file"},
    };
    for (const Case& c : cases) {
        try {
            TRecordingReader reader(c.path);
            ADD_FAILURE() << c.why;
        } catch (const EReplayError& e) {
            EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
        }
    }
    if (::geteuid() != 0) {
        EXPECT_THROW(TRecordingReader{unreadable}, EReplayError);
    }
}

// What must hold: the read through on the worker counts the frames of each page and the span of
// the run, follows the bytes read, and stops with EReplayCancelled once asked, also in a long
// stretch of zeros.
TEST_F(ReplayFiles, TheReadThroughSumsUpAndStopsWhenCancelled) {
    const QString good = Write("good.csv", Header() + Rows(GoodRows()));
    std::atomic<bool> cancel{false};
    std::atomic<std::int64_t> done{0};
    const TRecordingSummary s = ScanRecording(good, cancel, done);
    EXPECT_EQ(s.rows, 9);
    EXPECT_EQ(s.acFrames, 2);
    EXPECT_EQ(s.gyFrames, 1);
    EXPECT_FALSE(s.firstFrameGy);
    EXPECT_EQ(s.firstMs, kStart);
    EXPECT_EQ(s.lastMs, kStart + 50);
    EXPECT_EQ(done.load(), QFileInfo(good).size());

    const QString sparse = Write("sparse.csv", Header() + Rows(GoodRows()), qint64{1} << 30);
    cancel = true;
    EXPECT_THROW(ScanRecording(sparse, cancel, done), EReplayCancelled);
}

// What must hold: a time as the recording writes it reads back to its moment, whatever the
// offset; anything else is no time.
TEST(ReplayTimes, ReadBackToTheirMoment) {
    TIsoTimeText times;
    for (const qint64 ms :
         {qint64{0}, kStart, kStart + 999, qint64{951'782'400'000} /* 2000-02-29 */})
        EXPECT_EQ(TRecordingReader::ParseTime(times.Text(ms).toStdString()), ms) << ms;
    struct Case {
        const char* text;
        std::optional<std::int64_t> ms;
    } cases[] = {
        {"1970-01-01T09:00:00.000+09:00", 0},
        {"1969-12-31T19:30:00.250-04:30", 250},
        {"2026-12-11T09:15:02.123", std::nullopt},
        {"2026-13-11T09:15:02.123+01:00", std::nullopt},
        {"2026-12-11 09:15:02.123+01:00", std::nullopt},
        {"2026-12-11T09:15:0x.123+01:00", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TRecordingReader::ParseTime(c.text), c.ms) << c.text;
}

TEST(ReplayTimes, VersionsCompareByTheirNumbers) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {"2.6.0", "2.6.0", 0}, {"2.6", "2.6.0", 0},    {"2.10.0", "2.9.9", 1},
        {"3", "2.6.0", 1},     {"2.6.0", "2.6.1", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TRecordingReader::CompareVersions(c.a, c.b), c.order) << c.a << " " << c.b;
}

// What must hold: the pacer gives the recording's time at the pace chosen, keeps the time
// reached across a change of speed or a pause, and gives every row at once as fast as possible.
TEST(ReplayPacer, GivesTheRecordingsTimeAtTheChosenPace) {
    constexpr std::int64_t ms = 1'000'000;
    TReplayPacer pacer;
    pacer.Anchor(5000, 0);
    EXPECT_EQ(pacer.DueMs(500 * ms), 5500);
    pacer.SetSpeed(10, 5200, 500 * ms); // the clock's 5500 counts, not the last row's 5200
    EXPECT_EQ(pacer.DueMs(600 * ms), 6500);
    pacer.SetPaused(true, 6400, 600 * ms);
    EXPECT_EQ(pacer.DueMs(10'000 * ms), 6500);
    pacer.SetPaused(false, 6400, 10'000 * ms);
    EXPECT_EQ(pacer.DueMs(10'010 * ms), 6600);
    pacer.SetSpeed(TReplayPacer::kAsFastAsPossible, 6550, 10'010 * ms);
    EXPECT_EQ(pacer.DueMs(10'010 * ms), std::numeric_limits<std::int64_t>::max());
    // Back to the own pace from where the rows fed have brought it.
    pacer.SetSpeed(1, 9000, 10'020 * ms);
    EXPECT_EQ(pacer.DueMs(10'120 * ms), 9100);
}

namespace {

// A player of the good rows, feeding into a list.
struct TPlayerFixture {
    explicit TPlayerFixture(const QString& path) {
        std::atomic<bool> cancel{false};
        std::atomic<std::int64_t> done{0};
        const TRecordingSummary summary = ScanRecording(path, cancel, done);
        player = std::make_unique<TReplayPlayer>(
            std::make_unique<TRecordingReader>(path), summary,
            [this](const TReplayRow& row, std::int64_t) { fed.push_back(row.unixMs); },
            [this] {
                fed.clear();
                ++resets;
            });
    }
    void RunUntilStill() {
        for (int i = 0; i < 1000 && (player->Jumping() || !player->Finished()); ++i) {
            const std::size_t before = fed.size();
            player->Tick();
            if (fed.size() == before && !player->Jumping())
                break;
        }
    }

    std::unique_ptr<TReplayPlayer> player;
    std::vector<std::int64_t> fed;
    int resets = 0;
};

} // namespace

// What must hold: as fast as possible every row is fed once, in order; a jump back starts the
// views afresh and feeds the rows up to the time; a jump ahead feeds the rows in between; paused,
// nothing is fed; at the end, Play starts again from the first row.
TEST_F(ReplayFiles, ThePlayerFeedsInOrderJumpsAndPauses) {
    TPlayerFixture f(Write("good.csv", Header() + Rows(GoodRows())));
    TReplayPlayer& p = *f.player;
    std::vector<std::int64_t> all;
    for (const TRecordRow& row : GoodRows())
        all.push_back(row.unixMs);

    p.SetSpeed(TReplayPacer::kAsFastAsPossible);
    p.SetPaused(true);
    p.Tick();
    EXPECT_EQ(f.fed, std::vector<std::int64_t>(1, kStart)) << "paused: the rows of its moment";
    p.SetPaused(false);
    f.RunUntilStill();
    EXPECT_EQ(f.fed, all);
    EXPECT_TRUE(p.Finished());
    EXPECT_EQ(p.FramesFed(), 3);

    p.SetPaused(true);
    p.JumpTo(kStart + 10);
    f.RunUntilStill();
    EXPECT_EQ(f.resets, 1);
    EXPECT_EQ(f.fed, std::vector<std::int64_t>(all.begin(), all.begin() + 4));
    EXPECT_EQ(p.PositionMs(), kStart + 10);
    EXPECT_FALSE(p.Jumping());

    p.JumpTo(kStart + 35); // ahead: no fresh start, the rows in between
    f.RunUntilStill();
    EXPECT_EQ(f.resets, 1);
    EXPECT_EQ(f.fed, std::vector<std::int64_t>(all.begin(), all.begin() + 7));
    EXPECT_EQ(p.PositionMs(), kStart + 35);
    p.Tick();
    EXPECT_EQ(f.fed.size(), 7u) << "still paused after the jump";

    // Beyond the end: the last row; before the first: the first row's time.
    p.JumpTo(kStart + 100000);
    f.RunUntilStill();
    EXPECT_EQ(f.fed, all);
    p.JumpTo(0);
    f.RunUntilStill();
    EXPECT_EQ(f.resets, 2);
    EXPECT_EQ(f.fed, std::vector<std::int64_t>(1, kStart));
}
