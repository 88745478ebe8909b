// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/win_error.h"

#include <windows.h>

namespace kuvar {

QString WinErrorText(unsigned long error) {
    wchar_t buffer[512] = {};
    // The system's message for the code in the default language; n counts the characters written
    // and is 0 when none is found.
    const DWORD n =
        ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                         error, 0, buffer, sizeof buffer / sizeof buffer[0], nullptr);
    QString text = QString::fromWCharArray(buffer, static_cast<int>(n)).trimmed();
    // Trailing line breaks and dots are stripped from the message.
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // With no text, the bare code is shown instead, e.g. "Error 1234".
    return text.isEmpty() ? QStringLiteral("Error %1").arg(error) : text;
}

QString LastWinErrorText() {
    return WinErrorText(::GetLastError());
}

} // namespace kuvar
