// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/display_check.h"

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace kuvar {

namespace {

// The handler that was in place before the guard; the guard's destructor puts it back.
QtMessageHandler g_previousHandler = nullptr;

// Only fatal messages are taken over; all others go on to the earlier handler, or straight to
// standard error when there was none.
void ExitOnFatal(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        if (g_previousHandler)
            g_previousHandler(type, context, message);
        else
            std::fprintf(stderr, "%s\n", qPrintable(message));
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(CannotOpenDisplayMessage(message.trimmed())));
    // std::_Exit does not flush stdio buffers, so the message is flushed first.
    std::fflush(stderr);
    // Ends with status 1 at once, without the abort Qt would do after a fatal message and without
    // running destructors or atexit handlers.
    std::_Exit(1);
}

} // namespace

TDisplayStartGuard::TDisplayStartGuard() {
    g_previousHandler = qInstallMessageHandler(ExitOnFatal);
}

TDisplayStartGuard::~TDisplayStartGuard() {
    qInstallMessageHandler(g_previousHandler);
    // Cleared so that the handler, if still called, writes non-fatal messages to standard error
    // itself.
    g_previousHandler = nullptr;
}

QString CannotOpenDisplayMessage(const QString& why) {
    return QStringLiteral("kuvar: cannot open the display (%1)").arg(why);
}

} // namespace kuvar
