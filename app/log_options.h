// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/arrival_clock.h"

#include <QString>

#include <cstdint>
#include <string>

namespace kuvar {

class TUserPreferences;

// What the receive log shows besides each reply's text, chosen in Memo1's context menu and kept
// in kuvar.conf. All off by default: the log then shows the replies as they came and nothing
// else, and the link spends nothing on the options.
struct TLogOptions {
    bool timeStamps = false; // each line begins with its local time, to the millisecond
    bool sentFrames = false; // the frames written, marked "TX", in order among the replies ("RX")
    bool hexReplies = false; // each reply as the hex of its bytes instead of its text

    bool Any() const { return timeStamps || sentFrames || hexReplies; }
    bool operator==(const TLogOptions&) const = default;

    static TLogOptions Load(const TUserPreferences& preferences);
    // Sets the values and writes the file at once; false when it could not be written.
    bool Keep(TUserPreferences& preferences) const;
};

// The log's lines when an option is on.
class TLogLines {
public:
    explicit TLogLines(const TLogOptions& options = {}) : options_(options) {}

    const TLogOptions& Options() const { return options_; }
    void SetOptions(const TLogOptions& options) { options_ = options; }

    // A reply as the line brought it (code page 949, without its checksum characters).
    QString Reply(const std::string& wire, const protocol::ArrivalTime& at);
    // A frame as written: the command, its checksum characters and CR (the CR is not shown).
    QString Sent(const std::string& frame, const protocol::ArrivalTime& at);

    // "HH:mm:ss.zzz" in local time.
    QString Stamp(std::int64_t unixMs);
    // Each byte as two upper-case hex digits, separated by blanks.
    static QString Hex(const std::string& bytes);

private:
    QString Begin(const protocol::ArrivalTime& at, const char* mark);

    TLogOptions options_;
    // The local "HH:mm:ss" of one second, made once for the many replies a second may bring.
    std::int64_t stampSecond_ = -1;
    QString stampPrefix_;
};

} // namespace kuvar
