// SPDX-License-Identifier: GPL-3.0-or-later
// Windows has none of the POSIX quit signals: a window program has no console to send it Ctrl+C,
// and the end of a session reaches the window through Qt's own handling of the system's
// messages.
#include "app/quit_signals.h"

namespace kuvar {

void CloseOnQuitSignals(QObject*, std::function<void()>) {}

} // namespace kuvar
