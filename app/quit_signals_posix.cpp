// SPDX-License-Identifier: GPL-3.0-or-later
// The POSIX quit signals: a handler that only writes the signal's number into a pipe, and a
// socket notifier that reads it on the UI thread.
#include "app/quit_signals.h"

#include "base/guard.h"

#include <QObject>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kuvar {

namespace {

int g_quitPipe[2] = {-1, -1};

extern "C" void OnQuitSignal(int signal) {
    // Only async-signal-safe calls here.
    const int savedErrno = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_quitPipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

void CloseOnQuitSignals(QObject* context, std::function<void()> onQuit) {
    if (g_quitPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_quitPipe) != 0)
        return;
    // A burst of signals never blocks the handler: what does not fit is one more of the same.
    ::fcntl(g_quitPipe[1], F_SETFL, ::fcntl(g_quitPipe[1], F_GETFL) | O_NONBLOCK);
    ::fcntl(g_quitPipe[0], F_SETFL, ::fcntl(g_quitPipe[0], F_GETFL) | O_NONBLOCK);
    auto* notifier = new QSocketNotifier(g_quitPipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [onQuit = std::move(onQuit)] {
        char bytes[16];
        while (::read(g_quitPipe[0], bytes, sizeof bytes) > 0) {
        }
        Guarded(onQuit);
    });
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = OnQuitSignal;
        sigemptyset(&action.sa_mask);
        // SA_RESETHAND: the second one of a kind takes the system's way.
        action.sa_flags = SA_RESTART | SA_RESETHAND;
        ::sigaction(signal, &action, nullptr);
    }
}

} // namespace kuvar
