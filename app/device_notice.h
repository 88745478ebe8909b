// SPDX-License-Identifier: GPL-3.0-or-later
// What the system tells the device watch when something appears in a folder: one
// implementation per platform (device_watch_posix.cpp, device_watch_win.cpp), which also defines
// TDeviceWatch::StampOf.
#pragma once

#include <QString>

namespace kuvar::device_notice {

// A handle whose readability tells of a change, or -1 where the system gives none (the device
// watch then looks, and lists the ports, once a second).
int Open();
void Close(int handle);
void WatchFolder(int handle, const QString& folder);
// Reads what the handle has to tell, so that it is quiet until the next change.
void Drain(int handle);
// The kind of device a stamp's device number names: one for all pseudo-terminals, else one per
// driver; a device of another kind at a lost port's path is not the port come back.
unsigned DeviceKind(quint64 device);

} // namespace kuvar::device_notice
