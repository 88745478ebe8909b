// SPDX-License-Identifier: GPL-3.0-or-later
#include "modules/wire_text.h"

#include "base/code_page.h"

#include <QStringDecoder>

#include <algorithm>

namespace kuvar::modules {

namespace {
// True for an empty string as well, so FromWire turns empty bytes into an empty text by the
// Latin-1 path.
bool IsAscii(const std::string& bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}
} // namespace

// Checks UTF-16 units: one at 0x80 or above sends the whole text in code page 949; otherwise each
// character becomes one byte, where Latin-1 and ASCII agree.
std::string ToWire(const QString& text) {
    bool ascii = true;
    for (QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        return text.toLatin1().toStdString();
    }
    return ToCodePage949(text).toStdString();
}

QString FromWire(const std::string& bytes) {
    // Replies are ASCII in practice: the fast path keeps the stream cheap.
    if (IsAscii(bytes)) {
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    return FromCodePage949(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// ASCII and valid UTF-8 come back from this first decode; only bytes the decoder rejects go on to
// FromWire.
QString FromMixed(const std::string& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text =
        utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return utf8.hasError() ? FromWire(bytes) : text;
}

} // namespace kuvar::modules
