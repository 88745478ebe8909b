// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QObject;

namespace kuvar {

// The requests to end the program that come from outside the window: on POSIX systems SIGTERM (a
// logout, a shutdown, kill), SIGHUP (the terminal closed) and SIGINT (Ctrl+C). Each runs onQuit
// on the UI thread, from the event loop, instead of ending the process where it stands. A
// second one of the same signal ends the program as the system would, so a close that does not
// finish can still be ended. A signal the program was started with ignored (nohup) stays ignored.
// Installed once, by main; context owns the notifier, and onQuit runs in the handler guard.
void CloseOnQuitSignals(QObject* context, std::function<void()> onQuit);

} // namespace kuvar
