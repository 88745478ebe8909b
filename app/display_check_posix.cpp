// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a display can be had on the X11 and Wayland desktops.
#include "app/display_check.h"

#include <QtGlobal>

namespace kuvar {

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

} // namespace kuvar
