// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace kuvar {

// Why a file cannot be replayed; what() is the message for the operator.
class EReplayError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The operator cancelled a long read.
class EReplayCancelled : public std::runtime_error {
public:
    EReplayCancelled() : std::runtime_error("cancelled") {}
};

// One row of a recording as TRecorder wrote it.
struct TReplayRow {
    enum class TKind : std::uint8_t { Frame, Reply, Sent, Lost, Link };
    TKind kind = TKind::Reply;
    bool gy = false; // the page: KUVAR-GY, else KUVAR-AC (none for lost and link rows)
    std::int64_t unixMs = 0;
    // Frames: the values as the displays showed them, and their unit.
    std::array<double, 3> values{};
    std::string unit;
    // The reply as received, the frame as sent without its CR, a lost row's count or a link
    // row's text, its CSV quoting undone.
    std::string raw;
    // Link rows: the device went away (else it was back), and the port's name, its escapes undone.
    bool deviceLost = false;
    std::string port;
    std::int64_t line = 0; // in the file, from 1
};

// What the header says.
struct TRecordingHeader {
    std::string program; // "kuvar 2.6.0"
    std::string port;    // its escapes undone
    std::int64_t baudRate = 0;
    std::int64_t startedMs = 0;
};

// How a recording's rows ended.
enum class TRecordingEnd : std::uint8_t {
    Whole,    // the last row ends with its line end
    CutShort, // the last row has no line end (the program or the machine stopped while writing)
    Zeros     // the rest of the file is zero bytes (a crash left the end unwritten)
};

// Reads a recording row by row, in pieces of a fixed size, so that a file of any length costs
// the same memory. Opening reads the header: a file that is not a recording, or one whose
// columns only a newer program knows, throws EReplayError with the message for the operator, as
// does a malformed row later. A row cut short at the end, or an end of zeros, is the end of the
// rows, and End() says which.
class TRecordingReader {
public:
    // A reply is at most the framer's 64 KiB, doubled by quoting, with the other fields.
    static constexpr std::int64_t kMaxRowBytes = 256 * 1024;
    static constexpr std::int64_t kChunkBytes = 1 << 20;

    // cancel, when given, is looked at while long stretches are read (a tail of zeros); progress,
    // when given, follows the bytes read from the file.
    explicit TRecordingReader(const QString& path, const std::atomic<bool>* cancel = nullptr,
                              std::atomic<std::int64_t>* progress = nullptr);

    const TRecordingHeader& Header() const { return header_; }
    // The next row into row; false at the end of the rows. Throws EReplayError or
    // EReplayCancelled.
    bool Next(TReplayRow& row);
    TRecordingEnd End() const { return end_; }
    // Bytes read so far, of Size().
    std::int64_t Position() const { return consumed_; }
    std::int64_t Size() const { return size_; }
    // Back to the first row.
    void Rewind();

    // "2026-12-11T09:15:02.123+01:00" as milliseconds since the epoch, or nothing.
    static std::optional<std::int64_t> ParseTime(std::string_view text);
    // A text as TRecordingFile::AppendText wrote it, or nothing when it is not one.
    static std::optional<std::string> ParseText(std::string_view text);
    // "2.6.0" against "2.10": -1, 0 or 1 (missing parts are 0).
    static int CompareVersions(std::string_view a, std::string_view b);

private:
    // The next line into line_ (without its line end); quoted: a line end inside quotes belongs
    // to the field. False at the end of the file (End() set when something was left).
    bool NextLine(bool quoted);
    bool Fill();
    void ReadHeader();
    [[noreturn]] void Fail(const std::string& why) const;
    void SkipZeros();

    QString path_;
    const std::atomic<bool>* cancel_;
    std::atomic<std::int64_t>* progress_;
    QFile file_;
    std::int64_t size_ = 0;
    std::string buffer_;
    std::size_t at_ = 0;        // the next unread byte in buffer_
    std::int64_t consumed_ = 0; // bytes of the file before buffer_[at_]
    bool eof_ = false;
    std::string line_;
    std::int64_t lineNumber_ = 0; // of the file's lines read
    std::int64_t rowLine_ = 0;    // where the last line read began
    std::int64_t firstRowOffset_ = 0;
    std::int64_t firstRowLine_ = 0;
    bool newer_ = false; // written by a newer program
    TRecordingHeader header_;
    TRecordingEnd end_ = TRecordingEnd::Whole;
};

// What a whole read of a recording found.
struct TRecordingSummary {
    TRecordingHeader header;
    std::int64_t rows = 0;
    std::int64_t acFrames = 0;
    std::int64_t gyFrames = 0;
    std::int64_t firstMs = 0;
    std::int64_t lastMs = 0;
    bool firstFrameGy = false;
    TRecordingEnd end = TRecordingEnd::Whole;
};

// Reads every row of the file (on a worker thread): done follows the bytes read (the file's
// size at the end). Throws
// EReplayError for a file that cannot be replayed, EReplayCancelled once cancel is set.
TRecordingSummary ScanRecording(const QString& path, const std::atomic<bool>& cancel,
                                std::atomic<std::int64_t>& done);

} // namespace kuvar
