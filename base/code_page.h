// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace kuvar {

// The modules and the settings file speak Korean code page 949 (EUC-KR with the unified Hangul
// extension), as Windows defines it. Qt converts it through ICU on Linux; Windows converts it
// natively, its Qt being built without ICU. A byte that is not part of a valid character is
// replaced; one cut off at the very end may be left out.
QByteArray ToCodePage949(const QString& text);
QString FromCodePage949(QByteArrayView bytes);

} // namespace kuvar
