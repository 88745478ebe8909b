// SPDX-License-Identifier: GPL-3.0-or-later
// The device watch on Windows: no folder to watch; the once-a-second look asks the registry
// whether the COM name is listed, and a name that comes back after it was gone is a new device.
#include "app/device_notice.h"
#include "app/device_watch.h"
#include "app/win_com_ports.h"

#include <QHash>

namespace kuvar {

namespace device_notice {

int Open() {
    return -1;
}

void Close(int) {}

void WatchFolder(int, const QString&) {}

void Drain(int) {}

// A COM name that comes back is taken for the port, whatever its driver.
unsigned DeviceKind(quint64) {
    return 0;
}

} // namespace device_notice

std::optional<TDeviceWatch::TStamp> TDeviceWatch::StampOf(const QString& path) {
    // Each time a name is seen listed after it was not, it is a new arrival.
    static QHash<QString, quint64> arrivals;
    static QHash<QString, bool> listed;
    const QString name = ComNameOf(path).toUpper();
    bool present = false;
    for (const QString& port : RegistryComPorts())
        present = present || port.compare(name, Qt::CaseInsensitive) == 0;
    if (present && !listed.value(name))
        arrivals[name] += 1;
    listed[name] = present;
    if (!present)
        return std::nullopt;
    TStamp stamp;
    stamp.changed = arrivals.value(name);
    return stamp;
}

} // namespace kuvar
