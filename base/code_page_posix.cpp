// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/code_page.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace kuvar {

QByteArray ToCodePage949(const QString& text) {
    QStringEncoder encoder("CP949");
    return encoder.encode(text);
}

QString FromCodePage949(QByteArrayView bytes) {
    QStringDecoder decoder("CP949");
    return decoder.decode(bytes);
}

} // namespace kuvar
