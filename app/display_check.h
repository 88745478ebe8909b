// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace kuvar {

// Whether the display the window would be shown on can be had, before any application object
// exists (Qt ends the process with an abort when its platform cannot start). Empty when it can
// as far as can be told from here, else why not, for instance "DISPLAY is not set". One
// implementation per platform: display_check_posix.cpp knows the X11 and Wayland desktops.
QString MissingDisplay();

// While it lives, a fatal failure inside the application's start (the display named in DISPLAY
// refuses the connection) prints "kuvar: cannot open the display" with Qt's reason and ends the
// program with status 1 instead of an abort.
class TDisplayStartGuard {
public:
    TDisplayStartGuard();
    ~TDisplayStartGuard();
    TDisplayStartGuard(const TDisplayStartGuard&) = delete;
    TDisplayStartGuard& operator=(const TDisplayStartGuard&) = delete;
};

// What the program prints before it ends with status 1.
QString CannotOpenDisplayMessage(const QString& why);

} // namespace kuvar
