// SPDX-License-Identifier: GPL-3.0-or-later
// The receive log's lines when an option is on.
#include "app/log_options.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace kuvar;

namespace {

protocol::ArrivalTime At(std::int64_t unixMs) {
    return {unixMs, 0};
}

QString LocalTime(std::int64_t unixMs) {
    return QDateTime::fromMSecsSinceEpoch(unixMs).toString(QStringLiteral("HH:mm:ss.zzz"));
}

} // namespace

// The time of one second is made once and reused: it must still be right across the seconds,
// also when a reply comes back to an earlier second (the run's clock never does, a test may).
TEST(LogLines, StampsGiveTheLocalTimeToTheMillisecondAcrossSeconds) {
    TLogLines lines;
    const std::int64_t base = 1765615502000; // a whole second
    for (const std::int64_t at : {base, base + 1, base + 999, base + 1000, base + 1999, base + 5,
                                  base + 86'400'000 + 42, std::int64_t{0}}) {
        EXPECT_EQ(lines.Stamp(at), LocalTime(at)) << at;
    }
}

TEST(LogLines, EachOptionShapesTheLineAndTheySitTogether) {
    const std::string reply = "[1 STOP]";
    const std::string frame = "<1 STOP>A3\r";
    const std::int64_t at = 1765615502123;
    const QString stamp = LocalTime(at) + QLatin1Char(' ');
    struct Case {
        TLogOptions options;
        QString reply;
        QString sent;
    } cases[] = {
        {{true, false, false}, stamp + "[1 STOP]", stamp + "<1 STOP>A3"},
        {{false, true, false}, "RX [1 STOP]", "TX <1 STOP>A3"},
        {{false, false, true}, "5B 31 20 53 54 4F 50 5D", "<1 STOP>A3"},
        {{true, true, true}, stamp + "RX 5B 31 20 53 54 4F 50 5D", stamp + "TX <1 STOP>A3"},
    };
    for (const Case& c : cases) {
        TLogLines lines(c.options);
        EXPECT_EQ(lines.Reply(reply, At(at)), c.reply);
        EXPECT_EQ(lines.Sent(frame, At(at)), c.sent);
    }
}

// Hex gives every byte as received: control bytes, code page 949 and 0xFF included; an empty
// reply is an empty line.
TEST(LogLines, HexGivesEveryByteAsReceived) {
    EXPECT_EQ(TLogLines::Hex(std::string("\x00\x1F\x7F\xFF", 4)), QStringLiteral("00 1F 7F FF"));
    EXPECT_EQ(TLogLines::Hex("\xBC\xBE\xBC\xAD"), QStringLiteral("BC BE BC AD"));
    EXPECT_EQ(TLogLines::Hex(""), QString());
}
