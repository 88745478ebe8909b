// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/log_options.h"

#include "app/user_preferences.h"
#include "modules/wire_text.h"

#include <QDateTime>

namespace kuvar {

namespace {
// Preference keys of the three options; Load and Keep use the same keys, so a kept choice reads
// back on the next start.
const QString kTimeStampsKey = QStringLiteral("Log/TimeStamps");
const QString kSentFramesKey = QStringLiteral("Log/SentFrames");
const QString kHexRepliesKey = QStringLiteral("Log/HexReplies");

// Division rounded toward minus infinity, where C++'s / truncates toward zero: FloorDiv(-1, 1000)
// is 0 - 1 = -1 rather than 0, and FloorDiv(1500, 1000) is 1. The remainder that Stamp takes from
// it therefore stays in 0..999.
std::int64_t FloorDiv(std::int64_t value, std::int64_t by) {
    return value / by - (value % by < 0 ? 1 : 0);
}
} // namespace

// An option missing from the preferences reads as false, the same as TLogOptions' default.
TLogOptions TLogOptions::Load(const TUserPreferences& preferences) {
    TLogOptions options;
    options.timeStamps = preferences.Value(kTimeStampsKey, false).toBool();
    options.sentFrames = preferences.Value(kSentFramesKey, false).toBool();
    options.hexReplies = preferences.Value(kHexRepliesKey, false).toBool();
    return options;
}

// The three values are set in the preferences object even when the write then fails; only Save's
// result is returned.
bool TLogOptions::Keep(TUserPreferences& preferences) const {
    preferences.SetValue(kTimeStampsKey, timeStamps);
    preferences.SetValue(kSentFramesKey, sentFrames);
    preferences.SetValue(kHexRepliesKey, hexReplies);
    return preferences.Save();
}

// The "HH:mm:ss." prefix is rebuilt only when the second changes. For unixMs 1234567, second is
// 1234; the prefix for second 1234 is made once, and each call adds the millisecond part 567.
QString TLogLines::Stamp(std::int64_t unixMs) {
    const std::int64_t second = FloorDiv(unixMs, 1000);
    if (second != stampSecond_) {
        stampPrefix_ =
            QDateTime::fromMSecsSinceEpoch(second * 1000).toString(QStringLiteral("HH:mm:ss."));
        stampSecond_ = second;
    }
    // Since second is floored, unixMs - second * 1000 is in 0..999; arg pads it with '0' to three
    // digits, so 5 ms shows as "005".
    return stampPrefix_ + QStringLiteral("%1").arg(unixMs - second * 1000, 3, 10, QLatin1Char('0'));
}

QString TLogLines::Hex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    QString hex;
    // Three characters per byte covers two digits and a blank.
    hex.reserve(static_cast<qsizetype>(bytes.size()) * 3);
    for (const char c : bytes) {
        // The byte is taken as unsigned, so values above 0x7F still give indexes 0..15 into
        // kDigits.
        const auto byte = static_cast<unsigned char>(c);
        // The blank goes before every byte but the first, so there is no trailing blank: bytes
        // 0x0D, 0xFF give "0D FF". Empty input gives an empty string.
        if (!hex.isEmpty())
            hex += QLatin1Char(' ');
        hex += QLatin1Char(kDigits[byte >> 4]);
        hex += QLatin1Char(kDigits[byte & 0xF]);
    }
    return hex;
}

// The prefix is the stamp first, then the mark; the mark is added only while sentFrames is on.
// With no option on, the prefix is empty.
QString TLogLines::Begin(const protocol::ArrivalTime& at, const char* mark) {
    QString line;
    if (options_.timeStamps)
        line += Stamp(at.unixMs) + QLatin1Char(' ');
    if (options_.sentFrames)
        line += QLatin1String(mark) + QLatin1Char(' ');
    return line;
}

QString TLogLines::Reply(const std::string& wire, const protocol::ArrivalTime& at) {
    // In hex mode the raw wire bytes are shown, with no FromWire conversion.
    return Begin(at, "RX") + (options_.hexReplies ? Hex(wire) : modules::FromWire(wire));
}

QString TLogLines::Sent(const std::string& frame, const protocol::ArrivalTime& at) {
    // Only one trailing CR is dropped. A frame without one, or an empty frame, is shown whole, and
    // the empty check keeps back() off an empty string.
    const bool cr = !frame.empty() && frame.back() == '\r';
    return Begin(at, "TX") + modules::FromWire(cr ? frame.substr(0, frame.size() - 1) : frame);
}

} // namespace kuvar
