// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/replay_reader.h"

#include "base/platform_files.h"

#include "kuvar_version.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

namespace kuvar {

namespace {

// The first line must match this exactly; its prefix is also checked on the first bytes read,
// before any line is looked for.
constexpr std::string_view kFirstLine = "# KUVAR recording";
constexpr std::string_view kColumns = "time,kind,page,unit,value1,value2,value3,raw";
// A link row's text starts with one of these two heads and ends with the port's name and ").".
constexpr std::string_view kLost = "Device disconnected (";
constexpr std::string_view kBack = "Reconnected (";
// Header lines are few; a file of endless comment lines is no recording.
constexpr int kMaxHeaderLines = 200;

// substr stops at the end of text, so a text shorter than head compares unequal.
bool StartsWith(std::string_view text, std::string_view head) {
    return text.substr(0, head.size()) == head;
}

// The CSV fields of one row: a field in quotes may hold commas, line ends and doubled quotes.
bool SplitFields(const std::string& row, std::vector<std::string>& fields) {
    // There is always at least one field: an empty row gives one empty field, and a trailing comma
    // gives a last empty one. For a,"b,""c""" the fields are a and b,"c".
    fields.assign(1, std::string());
    std::size_t i = 0;
    const std::size_t n = row.size();
    while (i <= n) {
        std::string& field = fields.back();
        if (i < n && row[i] == '"') {
            ++i;
            for (;;) {
                if (i >= n)
                    return false; // no closing quote
                if (row[i] == '"') {
                    if (i + 1 < n && row[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += row[i++];
            }
            if (i < n && row[i] != ',')
                return false; // text after the closing quote
        } else {
            const std::size_t comma = row.find(',', i);
            const std::size_t end = comma == std::string::npos ? n : comma;
            field.assign(row, i, end - i);
            // A quote inside a field not opened by one makes the row unreadable.
            if (field.find('"') != std::string::npos)
                return false;
            i = end;
        }
        if (i >= n)
            break;
        ++i; // the comma
        fields.emplace_back();
    }
    return true;
}

bool Digits(std::string_view text, std::size_t at, std::size_t count, int& value) {
    // Reads exactly count digits from at, never more than four here, so value cannot overflow. A
    // text too short or any non-digit fails.
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so that a leap day falls at the end of one; January and
    // February belong to the year before.
    y -= m <= 2;
    // An era is 400 years, or 146097 days; subtracting 399 rounds the division down for years
    // below 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // doy counts days since March 1, with months of 30 or 31 days by this formula: March gives 0,
    // and February 337 before its day.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 the year is 1969, era 4, yoe 369, doy 306 and doe 135080, and 4·146097 +
    // 135080 − 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    // Any other character gives -1, which callers refuse.
    return -1;
}

std::string LineText(std::int64_t line) {
    return "line " + std::to_string(line);
}

} // namespace

TRecordingReader::TRecordingReader(const QString& path, const std::atomic<bool>* cancel,
                                   std::atomic<std::int64_t>* progress)
    : path_(path), cancel_(cancel), progress_(progress), file_(path) {
    // The path is checked before opening, so a missing file or a folder gets its own message. A
    // header that is not a recording's throws from ReadHeader. cancel and progress may be null.
    const TPathState state = PathState(path);
    if (state.kind == TPathState::Missing)
        throw EReplayError("no such file");
    if (state.kind != TPathState::Regular)
        throw EReplayError("not a regular file");
    if (!file_.open(QIODevice::ReadOnly))
        throw EReplayError(file_.errorString().toStdString());
    size_ = file_.size();
    ReadHeader();
}

void TRecordingReader::Fail(const std::string& why) const {
    // Always throws; callers count on it not returning.
    throw EReplayError(why);
}

bool TRecordingReader::Fill() {
    if (eof_)
        return false;
    // Consumed bytes are dropped first, so at_ is 0 after each fill and earlier offsets into
    // buffer_ no longer hold.
    buffer_.erase(0, at_);
    at_ = 0;
    const std::size_t had = buffer_.size();
    buffer_.resize(had + static_cast<std::size_t>(kChunkBytes));
    const qint64 got = file_.read(buffer_.data() + had, kChunkBytes);
    if (got < 0) {
        buffer_.resize(had);
        Fail("cannot read: " + file_.errorString().toStdString());
    }
    buffer_.resize(had + static_cast<std::size_t>(got));
    // A read of nothing marks the end; later fills return false without reading.
    if (got == 0)
        eof_ = true;
    // Progress is the byte position in the file, stored relaxed since only the number itself is
    // shared.
    if (progress_)
        progress_->store(file_.pos(), std::memory_order_relaxed);
    return got > 0;
}

bool TRecordingReader::NextLine(bool quoted) {
    // With quoted, a line end inside quotes does not end the row. inQuotes carries over when more
    // bytes are read, because the scan resumes where it stopped. Without quoted, as for the
    // header, any line end ends the line.
    std::size_t scan = at_;
    bool inQuotes = false;
    for (;;) {
        const char* data = buffer_.data();
        const std::size_t size = buffer_.size();
        std::size_t found = std::string::npos;
        if (!quoted) {
            if (scan < size) {
                const void* nl = std::memchr(data + scan, '\n', size - scan);
                if (nl)
                    found = static_cast<std::size_t>(static_cast<const char*>(nl) - data);
            }
        } else {
            for (std::size_t i = scan; i < size; ++i) {
                const char c = data[i];
                if (c == '"') {
                    inQuotes = !inQuotes;
                } else if (c == '\n' && !inQuotes) {
                    found = i;
                    break;
                } else if (c == '\0' && !inQuotes) {
                    // Outside quotes a zero byte is no part of a row: the end of the file was
                    // never written (a crash), and from here on it must be zeros only.
                    consumed_ += static_cast<std::int64_t>(i - at_);
                    at_ = i;
                    SkipZeros();
                    return false;
                }
            }
        }
        if (found != std::string::npos) {
            std::size_t end = found;
            // A line ending in \r\n loses its \r as well.
            if (end > at_ && data[end - 1] == '\r')
                --end;
            line_.assign(data + at_, end - at_);
            consumed_ += static_cast<std::int64_t>(found + 1 - at_);
            at_ = found + 1;
            // Lines as an editor counts them: a line end inside quotes begins one too.
            rowLine_ = lineNumber_ + 1;
            lineNumber_ = rowLine_ + std::count(line_.begin(), line_.end(), '\n');
            return true;
        }
        // If no line end turns up within kMaxRowBytes of unread bytes, the file is refused, so one
        // endless line is not held whole.
        if (static_cast<std::int64_t>(size - at_) > kMaxRowBytes)
            Fail(LineText(lineNumber_ + 1) + " is longer than any row of a recording");
        // Fill moves the unread bytes to the front: the scan goes on where it stopped.
        const std::size_t scanned = size - at_;
        if (!Fill()) {
            // Bytes left over without a line end are not returned as a row; the file is marked as
            // cut short.
            if (at_ < buffer_.size())
                end_ = TRecordingEnd::CutShort;
            return false;
        }
        scan = scanned;
    }
}

void TRecordingReader::ReadHeader() {
    Fill();
    // The first bytes must begin the first line, so a large file of other data is refused at once.
    // A file shorter than that line passes here and then fails as ending within its header.
    const std::string_view start(buffer_.data(), std::min(buffer_.size(), kFirstLine.size()));
    if (buffer_.empty())
        Fail("an empty file, not a KUVAR recording");
    if (!StartsWith(kFirstLine, start))
        Fail("not a KUVAR recording");
    std::string columns;
    bool haveColumns = false;
    for (int n = 0; n < kMaxHeaderLines && NextLine(false); ++n) {
        if (lineNumber_ == 1) {
            if (line_ != kFirstLine)
                Fail("not a KUVAR recording");
            continue;
        }
        // The first line that is empty or not a comment is taken as the column line.
        if (line_.empty() || line_[0] != '#') {
            columns = line_;
            haveColumns = true;
            break;
        }
        const std::string_view text(line_);
        if (StartsWith(text, "# program: ")) {
            header_.program = line_.substr(11);
        } else if (StartsWith(text, "# port: ")) {
            // A port's name may be written as quoted text with escapes; if it does not parse, the
            // rest of the line is kept as it is.
            header_.port = ParseText(text.substr(8)).value_or(line_.substr(8));
        } else if (StartsWith(text, "# baud rate: ")) {
            const std::string_view rate = text.substr(13);
            // A rate that does not parse leaves baudRate as it was.
            std::from_chars(rate.data(), rate.data() + rate.size(), header_.baudRate);
        } else if (StartsWith(text, "# started: ")) {
            header_.startedMs = ParseTime(text.substr(11)).value_or(0);
        }
    }
    if (!haveColumns) {
        // No column line was found. If the file ended before the limit, the header is cut off.
        // Only after kMaxHeaderLines comment lines is the file judged to be no recording.
        if (end_ == TRecordingEnd::CutShort || lineNumber_ < kMaxHeaderLines)
            Fail("the file ends within its header");
        Fail("not a KUVAR recording");
    }
    if (StartsWith(header_.program, "kuvar ")) {
        // newer_ is set when the program's version compares above this build's. It only changes
        // which message a refusal gives.
        newer_ = CompareVersions(std::string_view(header_.program).substr(6), KUVAR_VERSION) > 0;
    }
    if (columns != kColumns) {
        if (newer_)
            Fail("made by " + header_.program +
                 ", newer than this program (kuvar " KUVAR_VERSION
                 "), in a form this one cannot read");
        Fail("not a KUVAR recording (its columns are not a recording's)");
    }
    // Where the rows start, in bytes and in lines, for Rewind.
    firstRowOffset_ = consumed_;
    firstRowLine_ = lineNumber_;
}

void TRecordingReader::Rewind() {
    // Seeks back to the first row and drops the buffered bytes and the end found, so the rows read
    // again as they did the first time.
    file_.seek(firstRowOffset_);
    buffer_.clear();
    at_ = 0;
    eof_ = false;
    consumed_ = firstRowOffset_;
    lineNumber_ = firstRowLine_;
    end_ = TRecordingEnd::Whole;
}

void TRecordingReader::SkipZeros() {
    // The line after the last row, named in the message if a non-zero byte turns up.
    const std::int64_t line = lineNumber_ + 1;
    for (;;) {
        const char* data = buffer_.data();
        for (std::size_t i = at_; i < buffer_.size(); ++i) {
            if (data[i] != '\0')
                Fail(LineText(line) + " holds zero bytes, not a row of a recording");
        }
        consumed_ += static_cast<std::int64_t>(buffer_.size() - at_);
        at_ = buffer_.size();
        // Cancel is checked once per chunk, since this loop may read the rest of a large file.
        if (cancel_ && cancel_->load(std::memory_order_relaxed))
            throw EReplayCancelled();
        if (!Fill())
            break;
    }
    end_ = TRecordingEnd::Zeros;
}

bool TRecordingReader::Next(TReplayRow& row) {
    if (!NextLine(true))
        return false;
    // One vector per thread, reused so the fields keep their capacity from row to row.
    static thread_local std::vector<std::string> fields;
    const auto bad = [&](const char* what) {
        Fail(LineText(rowLine_) + " is not a row of a recording (" + what + ")");
    };
    if (!SplitFields(line_, fields) || fields.size() != 8)
        bad("not its eight fields");
    // Cleared so that nothing of the previous row remains.
    row = TReplayRow();
    row.line = rowLine_;
    const auto time = ParseTime(fields[0]);
    if (!time)
        bad("its time");
    row.unixMs = *time;
    const std::string& kind = fields[1];
    using K = TReplayRow::TKind;
    if (kind == "frame") {
        row.kind = K::Frame;
    } else if (kind == "reply") {
        row.kind = K::Reply;
    } else if (kind == "sent") {
        row.kind = K::Sent;
    } else if (kind == "lost") {
        row.kind = K::Lost;
    } else if (kind == "link") {
        row.kind = K::Link;
    } else if (newer_) {
        Fail(LineText(rowLine_) + " is of a kind (" + kind.substr(0, 20) + ") that only " +
             header_.program + ", newer than this program, knows");
    } else {
        bad("its kind");
    }
    // Lost and link rows have an empty page; every other row has GY or AC.
    const bool ofNoPage = row.kind == K::Lost || row.kind == K::Link;
    if (ofNoPage) {
        if (!fields[2].empty())
            bad("its page");
    } else if (fields[2] == "GY") {
        row.gy = true;
    } else if (fields[2] != "AC") {
        bad("its page");
    }
    if (row.kind == K::Frame) {
        if (fields[3].empty())
            bad("its unit");
        row.unit = fields[3];
        for (int i = 0; i < 3; ++i) {
            const std::string& v = fields[4 + i];
            // Each value must be read whole as a double: an empty, partial (1.5x) or out-of-range
            // text refuses the row.
            const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), row.values[i]);
            if (v.empty() || error != std::errc() || end != v.data() + v.size())
                bad("its values");
        }
    } else if (!(fields[3] + fields[4] + fields[5] + fields[6]).empty()) {
        // Rows other than frames must leave the unit and the three values empty.
        bad("values in a row that is no frame");
    }
    row.raw = std::move(fields[7]);
    if (row.kind == K::Lost) {
        std::int64_t count = 0;
        const auto [end, error] =
            std::from_chars(row.raw.data(), row.raw.data() + row.raw.size(), count);
        // A lost row's count must be a whole integer, such as 12; it stays as text in raw.
        if (row.raw.empty() || error != std::errc() || end != row.raw.data() + row.raw.size())
            bad("its count of rows lost");
    } else if (row.kind == K::Link) {
        const std::string_view raw(row.raw);
        const bool lost = StartsWith(raw, kLost);
        const std::size_t head = lost ? kLost.size() : kBack.size();
        // For Reconnected (COM3). the head is 13 bytes, and the name is the 4 bytes before ")."
        // read by ParseText.
        if ((!lost && !StartsWith(raw, kBack)) || raw.size() < head + 2 ||
            raw.substr(raw.size() - 2) != ").")
            bad("its link event");
        const auto port = ParseText(raw.substr(head, raw.size() - head - 2));
        if (!port)
            bad("its port's name");
        row.deviceLost = lost;
        row.port = *port;
    }
    return true;
}

std::optional<std::int64_t> TRecordingReader::ParseTime(std::string_view t) {
    // 0123456789012345678901234567 8
    // 2026-12-11T09:15:02.123+01:00
    if (t.size() != 29 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' ||
        t[16] != ':' || t[19] != '.' || (t[23] != '+' && t[23] != '-') || t[26] != ':')
        return std::nullopt;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0, oh = 0, om = 0;
    if (!Digits(t, 0, 4, year) || !Digits(t, 5, 2, month) || !Digits(t, 8, 2, day) ||
        !Digits(t, 11, 2, hour) || !Digits(t, 14, 2, minute) || !Digits(t, 17, 2, second) ||
        !Digits(t, 20, 3, ms) || !Digits(t, 24, 2, oh) || !Digits(t, 27, 2, om))
        return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60 ||
        oh > 23 || om > 59)
        return std::nullopt;
    // The offset is subtracted to reach UTC: 09:15:02.123+01:00 gives 08:15:02.123 UTC.
    const std::int64_t offsetMinutes = (t[23] == '-' ? -1 : 1) * (oh * 60 + om);
    const std::int64_t days =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    const std::int64_t seconds =
        days * 86400 + hour * 3600 + minute * 60 + second - offsetMinutes * 60;
    return seconds * 1000 + ms;
}

std::optional<std::string> TRecordingReader::ParseText(std::string_view text) {
    // Unquoted text is taken as it is, but only when it has no control bytes, DEL, quotes or
    // backslashes.
    if (text.empty() || text.front() != '"') {
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte == 0x7F || c == '"' || c == '\\')
                return std::nullopt;
        }
        return std::string(text);
    }
    // Quoted text must also end with a quote.
    if (text.size() < 2 || text.back() != '"')
        return std::nullopt;
    std::string out;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        const char c = text[i];
        // A lone quote inside quoted text is refused; it must be written as an escape.
        if (c == '"')
            return std::nullopt;
        if (c != '\\') {
            out += c;
            continue;
        }
        // An escape needs its character before the closing quote, so a text ending in a backslash
        // is refused.
        if (i + 2 >= text.size())
            return std::nullopt;
        const char e = text[++i];
        switch (e) {
        case 'r':
            out += '\r';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case '"':
        case '\\':
            out += e;
            break;
        case 'x': {
            // \x takes exactly two hex digits, in either case, still before the closing quote.
            if (i + 3 >= text.size())
                return std::nullopt;
            const int hi = HexDigit(text[i + 1]);
            const int lo = HexDigit(text[i + 2]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return out;
}

int TRecordingReader::CompareVersions(std::string_view a, std::string_view b) {
    // Reads one number and the dot after it; anything else ends the text. So a suffix such as -rc
    // is ignored, and a part that is no number counts 0.
    const auto next = [](std::string_view& text) {
        long long part = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), part);
        text.remove_prefix(static_cast<std::size_t>(end - text.data()));
        if (!text.empty() && text.front() == '.')
            text.remove_prefix(1);
        else
            text = std::string_view();
        return error == std::errc() ? part : 0;
    };
    // Parts compare as numbers, so 10 is above 9 in the same place. A missing part counts 0, so
    // 2.1 equals 2.1.0.
    while (!a.empty() || !b.empty()) {
        const long long x = next(a);
        const long long y = next(b);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

TRecordingSummary ScanRecording(const QString& path, const std::atomic<bool>& cancel,
                                std::atomic<std::int64_t>& done) {
    // The reader reports its byte position through done, and stops with EReplayCancelled if cancel
    // is set while it skips zeros.
    TRecordingReader reader(path, &cancel, &done);
    TRecordingSummary summary;
    summary.header = reader.Header();
    TReplayRow row;
    bool first = true;
    while (reader.Next(row)) {
        if (first) {
            summary.firstMs = row.unixMs;
            first = false;
        }
        // lastMs is the latest time of any row, since rows may go back in time; firstMs is the
        // first row's.
        summary.lastMs = std::max(summary.lastMs, row.unixMs);
        ++summary.rows;
        if (row.kind == TReplayRow::TKind::Frame) {
            // firstFrameGy takes the page of the first frame, before either count grows.
            if (summary.acFrames + summary.gyFrames == 0)
                summary.firstFrameGy = row.gy;
            ++(row.gy ? summary.gyFrames : summary.acFrames);
        }
        // cancel is read every 4096 rows, when the low 12 bits of the count are zero.
        if ((summary.rows & 0xFFF) == 0 && cancel.load(std::memory_order_relaxed))
            throw EReplayCancelled();
    }
    // How the file ended: whole, cut short or in zeros.
    summary.end = reader.End();
    return summary;
}

} // namespace kuvar
