// SPDX-License-Identifier: GPL-3.0-or-later
// The recording's file: its rows as CSV that reads back to the bytes received, texts in its
// header that stay on their line, a queue that never makes a row vanish without a trace, and a
// file that stops taking rows once it is deleted or moved away.
#include "app/recording_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <thread>

using namespace kuvar;

namespace {

// A field of RFC 4180 CSV read back, from `at` to the separator or line end after it.
std::string ReadField(const QByteArray& text, qsizetype& at) {
    std::string field;
    if (at < text.size() && text[at] == '"') {
        for (++at; at < text.size(); ++at) {
            if (text[at] == '"') {
                if (at + 1 < text.size() && text[at + 1] == '"') {
                    field += '"';
                    ++at;
                    continue;
                }
                ++at;
                break;
            }
            field += text[at];
        }
        return field;
    }
    while (at < text.size() && text[at] != ',' && text[at] != '\r') {
        field += text[at++];
    }
    return field;
}

// A text as AppendText wrote it, read back: a bare text as it is, a quoted one with its escapes.
std::optional<std::string> ReadText(const QByteArray& written) {
    if (!written.startsWith('"')) {
        return written.toStdString();
    }
    if (written.size() < 2 || !written.endsWith('"')) {
        return std::nullopt;
    }
    std::string text;
    for (qsizetype i = 1; i + 1 < written.size(); ++i) {
        char c = written[i];
        if (c == '"') {
            return std::nullopt; // a quote must come escaped
        }
        if (c == '\\') {
            if (++i + 1 >= written.size()) {
                return std::nullopt;
            }
            switch (written[i]) {
            case 'r':
                c = '\r';
                break;
            case 'n':
                c = '\n';
                break;
            case 't':
                c = '\t';
                break;
            case '"':
            case '\\':
                c = written[i];
                break;
            case 'x':
                if (i + 3 >= written.size()) {
                    return std::nullopt;
                }
                c = static_cast<char>(written.mid(i + 1, 2).toInt(nullptr, 16));
                i += 2;
                break;
            default:
                return std::nullopt;
            }
        }
        text += c;
    }
    return text;
}

// Waits (without a fixed sleep) until the worker has ended.
bool WaitDone(const TRecordingFile& file) {
    for (int i = 0; i < 2000 && !file.Done(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return file.Done();
}

} // namespace

// A port name goes into the header and into "link" rows: whatever bytes it holds (a line end
// that would forge a header line, quotes, backslashes, code page 949), it stays on one line of
// printable bytes and reads back to exactly its bytes.
TEST(RecordingFile, TextsStayOnTheirLineAndReadBackToTheirBytes) {
    std::string everyByte;
    for (int b = 1; b < 256; ++b) {
        everyByte += static_cast<char>(b);
    }
    const struct {
        std::string text;
        const char* written;
    } cases[] = {
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"/dev/serial/by-id/usb-FTDI_FT232R-if00-port0", nullptr},
        {"/tmp/a\r\n# baud rate: 9600\r\ntime,kind",
         "\"/tmp/a\\r\\n# baud rate: 9600\\r\\ntime,kind\""},
        {"/tmp/say \"hi\"", "\"/tmp/say \\\"hi\\\"\""},
        {"C:\\dev\\x41", "\"C:\\\\dev\\\\x41\""},
        {std::string("/tmp/\x01\x7F\t"), "\"/tmp/\\x01\\x7F\\t\""},
        {"/tmp/\xBC\xBE\xBC\xAD", "/tmp/\xBC\xBE\xBC\xAD"},
        {"", ""},
        {everyByte, nullptr},
    };
    for (const auto& c : cases) {
        QByteArray out;
        TRecordingFile::AppendText(c.text, out);
        if (c.written) {
            EXPECT_EQ(out.toStdString(), c.written);
        }
        for (const char byte : out) {
            const auto b = static_cast<unsigned char>(byte);
            EXPECT_TRUE(b >= 0x20 && b != 0x7F) << "a control byte in " << out.toStdString();
        }
        EXPECT_EQ(ReadText(out), c.text) << out.toStdString();
    }
}

// Whatever bytes a reply holds (a separator, quotes, control bytes, code page 949, every byte
// there is), its field reads back to exactly them with any CSV reader.
TEST(RecordingFile, RawRepliesReadBackToTheirBytes) {
    std::string everyByte;
    for (int b = 0; b < 256; ++b) {
        everyByte += static_cast<char>(b);
    }
    const struct {
        std::string raw;
        const char* written;
    } cases[] = {
        {"[1 02 +00012 -00034 +01000]", "[1 02 +00012 -00034 +01000]"},
        {"@+00012 -00034 +01000 ", "@+00012 -00034 +01000 "},
        {"[1 a,b]", "\"[1 a,b]\""},
        {"[1 \"quoted\"]", "\"[1 \"\"quoted\"\"]\""},
        {std::string("[1 \x01\x7F]"), "\"[1 \x01\x7F]\""},
        {std::string("[1 \0 2]", 7), nullptr},
        {"", ""},
        {"\xBC\xBE\xBC\xAD", "\xBC\xBE\xBC\xAD"},
        {everyByte, nullptr},
    };
    for (const auto& c : cases) {
        QByteArray out;
        TRecordingFile::AppendRaw(c.raw, out);
        if (c.written) {
            EXPECT_EQ(out.toStdString(), c.written);
        }
        qsizetype at = 0;
        EXPECT_EQ(ReadField(out, at), c.raw);
        EXPECT_EQ(at, out.size());
    }
}

TEST(RecordingFile, RowsAsTheFileHoldsThem) {
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    TIsoTimeText times;
    QByteArray out;
    TRecordRow frame;
    frame.kind = TRecordRow::TKind::Frame;
    frame.gy = true;
    frame.unixMs = 1796976902123;
    frame.values = {12.3, -0.04, 359.96};
    frame.unit = "deg";
    frame.raw = "[1 00 +00123 -00000 +03599]";
    TRecordingFile::AppendRow(frame, out, times);
    TRecordRow sent;
    sent.kind = TRecordRow::TKind::Sent;
    sent.unixMs = 1796976902124;
    sent.raw = "<1 STOP>2C";
    TRecordingFile::AppendRow(sent, out, times);
    // A link row belongs to no page, like a lost one.
    TRecordRow link;
    link.kind = TRecordRow::TKind::Link;
    link.gy = true;
    link.unixMs = 1796976902500;
    link.raw = "Device disconnected (/dev/ttyUSB0).";
    TRecordingFile::AppendRow(link, out, times);
    EXPECT_EQ(out.toStdString(), "2026-12-11T08:15:02.123+00:00,frame,GY,deg,12.3,0.0,360.0,"
                                 "[1 00 +00123 -00000 +03599]\r\n"
                                 "2026-12-11T08:15:02.124+00:00,sent,AC,,,,,<1 STOP>2C\r\n"
                                 "2026-12-11T08:15:02.500+00:00,link,,,,,,"
                                 "Device disconnected (/dev/ttyUSB0).\r\n");
    ::unsetenv("TZ");
    ::tzset();
}

// A queue that overflows drops rows, but the file says where and how many: written rows and the
// counts of the "lost" rows add up to every row handed over.
TEST(RecordingFile, EveryRowIsWrittenOrCountedAsLost) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.csv"));
    constexpr int kRows = 20000;
    qint64 lostReported = 0;
    {
        TRecordingFile file(path, "time,kind,page,unit,value1,value2,value3,raw\r\n", 8);
        for (int i = 0; i < kRows; ++i) {
            TRecordRow row;
            row.unixMs = i;
            row.raw = std::to_string(i);
            file.Push(std::move(row));
        }
        file.Finish();
        while (!file.Done()) {
        }
        lostReported = file.RowsLost();
        EXPECT_EQ(file.Failure(), QString());
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    qint64 written = 0;
    qint64 lost = 0;
    int previous = -1;
    for (const QByteArray& line : lines.mid(1)) {
        if (line.isEmpty()) {
            continue;
        }
        const QByteArray raw = line.mid(line.lastIndexOf(',') + 1).trimmed();
        if (line.contains(",lost,")) {
            lost += raw.toLongLong();
        } else {
            ++written;
            EXPECT_GT(raw.toInt(), previous) << "rows keep their order";
            previous = raw.toInt();
        }
    }
    EXPECT_EQ(written + lost, kRows);
    EXPECT_EQ(lost, lostReported);
}

namespace {

struct TGoneCase {
    const char* name;
    // Takes the file away from under the recording; dir holds the folder "run" with the file.
    std::function<void(const QString& dir)> takeAway;
    const char* why;
};

} // namespace

// A file that was deleted (its folder removed) or moved away takes no more rows: the worker
// ends with the reason instead of writing into a file nobody finds, and keeps what it has.
TEST(RecordingFile, AFileTakenAwayStopsTakingRowsWithTheReason) {
    const TGoneCase cases[] = {
        {"folder removed",
         [](const QString& dir) {
             EXPECT_TRUE(QDir(dir + QStringLiteral("/run")).removeRecursively());
         },
         "the file was deleted"},
        {"folder moved",
         [](const QString& dir) {
             EXPECT_EQ(std::rename(QFile::encodeName(dir + QStringLiteral("/run")).constData(),
                                   QFile::encodeName(dir + QStringLiteral("/old")).constData()),
                       0);
         },
         "the file was moved"},
        {"file replaced",
         [](const QString& dir) {
             const QString path = dir + QStringLiteral("/run/r.csv");
             EXPECT_TRUE(QFile::rename(path, path + QStringLiteral(".old")));
             QFile other(path);
             EXPECT_TRUE(other.open(QIODevice::WriteOnly));
         },
         "the file was replaced"},
    };
    for (const TGoneCase& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("run")));
        const QString path = dir.filePath(QStringLiteral("run/r.csv"));
        TRecordingFile file(path, "time,kind,page,unit,value1,value2,value3,raw\r\n");
        TRecordRow row;
        row.raw = "[1 before]";
        ASSERT_TRUE(file.Push(std::move(row)));
        while (file.RowsWritten() < 1) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        c.takeAway(dir.path());
        ASSERT_TRUE(WaitDone(file)) << c.name << ": the worker goes on writing";
        EXPECT_EQ(file.Failure(), QString::fromLatin1(c.why)) << c.name;
        EXPECT_EQ(file.RowsWritten(), 1) << c.name;
        TRecordRow after;
        after.raw = "[1 after]";
        EXPECT_FALSE(file.Push(std::move(after))) << c.name;
    }
}
