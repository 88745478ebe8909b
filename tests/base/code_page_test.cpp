// SPDX-License-Identifier: GPL-3.0-or-later
// Code page 949 both ways on this platform's converter: the settings file and the modules'
// Korean texts depend on it (Windows converts natively, Linux through Qt).
#include "base/code_page.h"

#include <gtest/gtest.h>

using namespace kuvar;

namespace {

struct TCodePageCase {
    const char* name;
    const char* utf8;
    QByteArray bytes;
};

const TCodePageCase kCases[] = {
    {"empty", "", QByteArray()},
    {"ASCII", "COM1 115200", QByteArray("COM1 115200")},
    {"Hangul of EUC-KR", "가나다", QByteArray::fromHex("b0a1b3aab4d9")},
    {"Hangul only in the unified extension", "똠방각하", QByteArray::fromHex("8c63b9e6b0a2c7cf")},
    {"mixed", "KUVAR-AC 설정", QByteArray::fromHex("4b555641522d414320bcb3c1a4")},
};

TEST(CodePage949, EncodesAndDecodesTheSameBytes) {
    for (const TCodePageCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const QString text = QString::fromUtf8(c.utf8);
        EXPECT_EQ(ToCodePage949(text).toHex(), c.bytes.toHex());
        EXPECT_EQ(FromCodePage949(c.bytes), text);
    }
}

TEST(CodePage949, ABrokenCharacterSpoilsNothingAroundIt) {
    // A lone lead byte before ASCII: the ASCII survives.
    const QString lone = FromCodePage949(QByteArray::fromHex("ff41"));
    EXPECT_TRUE(lone.endsWith(QLatin1Char('A'))) << lone.toStdString();
    // A character cut off at the end: replaced (Windows) or left out (Qt), never a wrong syllable.
    const QString cut = FromCodePage949(QByteArray::fromHex("41b0"));
    ASSERT_FALSE(cut.isEmpty());
    EXPECT_EQ(cut.front(), QLatin1Char('A'));
    for (QChar c : cut.mid(1))
        EXPECT_FALSE(c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3) << cut.toStdString();
}

} // namespace
