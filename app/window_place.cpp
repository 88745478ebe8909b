// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_place.h"

#include "app/user_preferences.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace kuvar {

namespace {

const QString kGeometryKey = QStringLiteral("Window/Geometry");
const QString kMaximizedKey = QStringLiteral("Window/Maximized");

// Takes the screen under the rectangle's centre, falling back to the primary screen for a place
// off every screen; callers still check for null.
QScreen* ScreenFor(const QRect& client) {
    if (QScreen* screen = QGuiApplication::screenAt(client.center()))
        return screen;
    return QGuiApplication::primaryScreen();
}

// Before the window has a native handle the margins are zero, so a fit then uses the client alone;
// KeepWindowOnScreen repeats the fit once the real frame exists.
QMargins FrameMargins(const QWidget& window) {
    if (const QWindow* handle = window.windowHandle())
        return handle->frameMargins();
    return {};
}

} // namespace

// An invalid area leaves the client as given. Example: area 1920 by 1040 at 0,0 with frame margins
// of 8 at the sides, client 800 wide at x 1900; the frame's left 1892 is capped at 1920 - 816 =
// 1104, so the client returns at x 1112.
QRect FitClientInto(const QRect& client, const QMargins& frame, const QRect& available) {
    if (!available.isValid())
        return client;
    const int frameWidth = frame.left() + frame.right();
    const int frameHeight = frame.top() + frame.bottom();
    const int width = std::max(1, std::min(client.width(), available.width() - frameWidth));
    const int height = std::max(1, std::min(client.height(), available.height() - frameHeight));
    // The frame's top left, kept inside so that the title bar can always be reached; in 64 bits,
    // since a stored place may lie at the ends of the int range.
    long long left = static_cast<long long>(client.x()) - frame.left();
    long long top = static_cast<long long>(client.y()) - frame.top();
    left = std::min<long long>(left, available.right() + 1 - (width + frameWidth));
    top = std::min<long long>(top, available.bottom() + 1 - (height + frameHeight));
    // The lower bound is applied last, so when both bounds cannot hold, the frame's top left stays
    // on screen.
    left = std::max<long long>(left, available.left());
    top = std::max<long long>(top, available.top());
    return QRect(static_cast<int>(left) + frame.left(), static_cast<int>(top) + frame.top(), width,
                 height);
}

QSize RestoredClientSize(const QSize& stored) {
    // Each side is grown on its own: 500 by 900 becomes 640 by 900.
    return stored.expandedTo(kSmallestRestoredClient);
}

void RestoreWindowPlace(QWidget& window, const TUserPreferences& preferences) {
    const QRect stored = preferences.Value(kGeometryKey).toRect();
    QRect client = stored.isValid() ? stored : QRect(QPoint(0, 0), window.size());
    client.setSize(RestoredClientSize(client.size()));
    const QScreen* screen = ScreenFor(client);
    const QRect available = screen ? screen->availableGeometry() : QRect();
    // Only a window with no stored place is centred; a stored one keeps its position and is merely
    // fitted.
    if (!stored.isValid() && available.isValid())
        client.moveCenter(available.center());
    window.setGeometry(FitClientInto(client, FrameMargins(window), available));
    // Maximised after the normal geometry is set, so un-maximising returns to the restored place.
    if (preferences.Value(kMaximizedKey, false).toBool())
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

void KeepWindowOnScreen(QWidget& window) {
    // Maximised and full-screen windows are left where the system put them.
    if (window.isMaximized() || window.isFullScreen())
        return;
    const QScreen* screen = ScreenFor(window.geometry());
    if (!screen)
        return;
    const QRect fitted =
        FitClientInto(window.geometry(), FrameMargins(window), screen->availableGeometry());
    if (fitted != window.geometry())
        window.setGeometry(fitted);
}

void SaveWindowPlace(const QWidget& window, TUserPreferences& preferences) {
    const bool maximized = window.isMaximized();
    // While maximised, the normal geometry is stored so the next run restores the unmaximised
    // place rather than the full-screen one.
    preferences.SetValue(kGeometryKey, maximized ? window.normalGeometry() : window.geometry());
    preferences.SetValue(kMaximizedKey, maximized);
    preferences.Save();
}

} // namespace kuvar
