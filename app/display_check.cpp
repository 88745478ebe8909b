// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/display_check.h"

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace kuvar {

namespace {

QtMessageHandler g_previousHandler = nullptr;

void ExitOnFatal(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        if (g_previousHandler)
            g_previousHandler(type, context, message);
        else
            std::fprintf(stderr, "%s\n", qPrintable(message));
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(CannotOpenDisplayMessage(message.trimmed())));
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

QString MissingDisplay() {
    const QString platforms = qEnvironmentVariable("QT_QPA_PLATFORM");
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (platforms.isEmpty()) {
        // Qt's default on these desktops: Wayland where its display is named, else X11.
        if (x11 || wayland)
            return {};
        return QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set");
    }
    // "wayland;xcb" names platforms to try in turn, each perhaps with ":options".
    for (const QString& entry : platforms.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = entry.section(QLatin1Char(':'), 0, 0).trimmed();
        if (name != QLatin1String("xcb") || x11)
            return {};
    }
    return QStringLiteral("DISPLAY is not set");
}

TDisplayStartGuard::TDisplayStartGuard() {
    g_previousHandler = qInstallMessageHandler(ExitOnFatal);
}

TDisplayStartGuard::~TDisplayStartGuard() {
    qInstallMessageHandler(g_previousHandler);
    g_previousHandler = nullptr;
}

QString CannotOpenDisplayMessage(const QString& why) {
    return QStringLiteral("kuvar: cannot open the display (%1)").arg(why);
}

} // namespace kuvar
