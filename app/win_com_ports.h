// SPDX-License-Identifier: GPL-3.0-or-later
// Windows only: the communications ports the system lists now, as Windows names them ("COM3"),
// from the registry key HKEY_LOCAL_MACHINE\HARDWARE\DEVICEMAP\SERIALCOMM.
#pragma once

#include <QString>
#include <QStringList>

namespace kuvar {

QStringList RegistryComPorts();
// "COM3" of "COM3", "\\.\COM3" or "\\.\\\.\COM3"; other names as they are.
QString ComNameOf(const QString& portOrPath);

} // namespace kuvar
