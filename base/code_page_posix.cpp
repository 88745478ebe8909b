// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/code_page.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace kuvar {

// ICU's "CP949" is IBM's code page of that number, which lacks the unified Hangul extension and
// differs from Windows beyond KS X 1001: the modules and the settings file use Windows's.
constexpr char kWindows949[] = "windows-949";

QByteArray ToCodePage949(const QString& text) {
    QStringEncoder encoder(kWindows949, QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

QString FromCodePage949(QByteArrayView bytes) {
    QStringDecoder decoder(kWindows949, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

} // namespace kuvar
