// SPDX-License-Identifier: GPL-3.0-or-later
// Windows only: the system's text for a Win32 error code (GetLastError), for file messages.
#pragma once

#include <QString>

namespace kuvar {

QString WinErrorText(unsigned long error);
// The text of GetLastError() now.
QString LastWinErrorText();

} // namespace kuvar
