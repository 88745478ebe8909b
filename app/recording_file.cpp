// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording_file.h"

#include "widgets/decimal_text.h"

#include <algorithm>
#include <chrono>

namespace kuvar {

namespace {

// Gives the CSV's second field. Reply falls through to the return after the switch, so a value
// outside the enumerators also reads "reply".
const char* KindText(TRecordRow::TKind kind) {
    switch (kind) {
    case TRecordRow::TKind::Frame:
        return "frame";
    case TRecordRow::TKind::Sent:
        return "sent";
    case TRecordRow::TKind::Lost:
        return "lost";
    case TRecordRow::TKind::Link:
        return "link";
    case TRecordRow::TKind::Reply:
        break;
    }
    return "reply";
}

// True for a comma, a quote or any byte below 0x20 (CR and LF included) or 0x7F. Bytes from 0x80
// up pass, so UTF-8 text stays unquoted.
bool NeedsQuotes(const std::string& raw) {
    for (const char c : raw) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == ',' || byte == '"' || byte < 0x20 || byte == 0x7F) {
            return true;
        }
    }
    return false;
}

// AppendText keeps a text bare only if every byte passes. Quote and backslash are refused because
// they open escapes in the quoted form.
bool Printable(unsigned char byte) {
    return byte >= 0x20 && byte != 0x7F && byte != '"' && byte != '\\';
}

} // namespace

// The header is written before the worker starts, so it always comes first. If the writer's
// constructor throws, no thread exists yet to join.
TRecordingFile::TRecordingFile(const QString& path, const QByteArray& header, std::size_t capacity)
    : path_(path), capacity_(capacity), file_(std::make_unique<TStreamFileWriter>(path)) {
    file_->Write(header);
    worker_ = std::thread([this] { Run(); });
}

TRecordingFile::~TRecordingFile() {
    Finish();
    worker_.join();
}

// Rows refused after Finish or after a failure are not counted as lost. Only a full queue counts
// them. For example, with capacity 65536, three rows pushed into a full queue raise both counters
// by 3, and firstLostMs_ keeps the first one's time.
bool TRecordingFile::Push(TRecordRow&& row) {
    std::lock_guard lock(mutex_);
    if (finishing_ || !failure_.isEmpty()) {
        return false;
    }
    if (pending_.size() >= capacity_) {
        if (lostSinceTaken_++ == 0) {
            firstLostMs_ = row.unixMs;
        }
        ++lostTotal_;
        return false;
    }
    pending_.push_back(std::move(row));
    // The worker looks every kWriteEveryMs; a queue filling fast calls it at once.
    if (pending_.size() == capacity_ / 4) {
        wake_.notify_one();
    }
    return true;
}

void TRecordingFile::Finish() {
    {
        std::lock_guard lock(mutex_);
        finishing_ = true;
    }
    wake_.notify_one();
}

QString TRecordingFile::Failure() const {
    std::lock_guard lock(mutex_);
    return failure_;
}

// For example, a,"b becomes "a,""b". Bytes are never escaped, only quotes doubled.
void TRecordingFile::AppendRaw(const std::string& raw, QByteArray& out) {
    if (!NeedsQuotes(raw)) {
        out.append(raw.data(), static_cast<qsizetype>(raw.size()));
        return;
    }
    out += '"';
    for (const char c : raw) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
}

// For example, a port a"b becomes "a\"b", and a byte 0x01 becomes \x01.
void TRecordingFile::AppendText(const std::string& text, QByteArray& out) {
    if (std::all_of(text.begin(), text.end(),
                    [](char c) { return Printable(static_cast<unsigned char>(c)); })) {
        out.append(text.data(), static_cast<qsizetype>(text.size()));
        return;
    }
    static const char kHex[] = "0123456789ABCDEF";
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (byte) {
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '"':
        case '\\':
            out += '\\';
            out += c;
            break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                out += "\\x";
                out += kHex[byte >> 4];
                out += kHex[byte & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// Every row has eight fields: time, kind, page, unit, three values and raw. Rows other than frames
// leave unit and values empty, and Lost and Link rows leave the page empty too.
void TRecordingFile::AppendRow(const TRecordRow& row, QByteArray& out, TIsoTimeText& times) {
    times.Append(row.unixMs, out);
    out += ',';
    out += KindText(row.kind);
    const bool ofNoPage =
        row.kind == TRecordRow::TKind::Lost || row.kind == TRecordRow::TKind::Link;
    out += ofNoPage ? ",," : row.gy ? ",GY," : ",AC,";
    if (row.kind == TRecordRow::TKind::Frame) {
        out += row.unit;
        for (const double value : row.values) {
            out += ',';
            out += FixedDecimal(value, row.precision, '.');
        }
    } else {
        out += ",,,";
    }
    out += ',';
    AppendRaw(row.raw, out);
    out += "\r\n";
}

// Each turn waits up to kWriteEveryMs, or until the queue is a quarter full or Finish is called.
// It swaps the queue out under the lock, so Push goes on into an empty vector while formatting and
// writing run without the lock.
void TRecordingFile::Run() {
    using Clock = std::chrono::steady_clock;
    TIsoTimeText times;
    std::vector<TRecordRow> batch;
    QByteArray text;
    auto lastSync = Clock::now();
    bool last = false;
    try {
        while (!last) {
            qint64 lost = 0;
            qint64 lostAt = 0;
            {
                std::unique_lock lock(mutex_);
                wake_.wait_for(lock, std::chrono::milliseconds(kWriteEveryMs),
                               [this] { return finishing_ || pending_.size() >= capacity_ / 4; });
                batch.swap(pending_);
                // Zeroing the count here makes the next drop record a new firstLostMs_.
                std::swap(lost, lostSinceTaken_);
                lostAt = firstLostMs_;
                // This is read under the same lock as the take. Push refuses once finishing_ is
                // set, so the last batch holds every row accepted.
                last = finishing_;
            }
            text.clear();
            qint64 rows = static_cast<qint64>(batch.size());
            for (const TRecordRow& row : batch) {
                AppendRow(row, text, times);
            }
            // The gap row goes after the batch, stamped with the time of the first drop.
            if (lost > 0) {
                // Where rows went missing (the disk did not keep up), with their count.
                TRecordRow gap;
                gap.kind = TRecordRow::TKind::Lost;
                gap.unixMs = lostAt;
                gap.raw = std::to_string(lost);
                AppendRow(gap, text, times);
                ++rows;
            }
            batch.clear();
            // Before the write: rows for a file that is gone are not counted as kept.
            file_->CheckInPlace();
            if (!text.isEmpty()) {
                file_->Write(text);
                rowsWritten_ += rows;
            }
            // The final turn always syncs before Close.
            if (last || Clock::now() - lastSync >= std::chrono::milliseconds(kSyncEveryMs)) {
                file_->Sync();
                lastSync = Clock::now();
            }
        }
        file_->Close();
    } catch (const EFileError& e) {
        std::lock_guard lock(mutex_);
        failure_ = e.Why();
        pending_.clear();
    }
    // This is set last on both paths, so Done() means the thread no longer touches the file.
    done_ = true;
}

} // namespace kuvar
