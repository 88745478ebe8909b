// SPDX-License-Identifier: GPL-3.0-or-later
// The Win32 back end: communications devices opened overlapped and without sharing, events from
// WaitCommEvent, transfers through overlapped ReadFile and WriteFile.
#pragma once

#include "serial/serial_backend.h"

#include <string>

namespace kuvar::serial {

class TVaWin32Backend final : public ISerialBackend {
public:
    // "COM3", "\\.\COM3" and the pattern's "\\.\\\.\COM3" all open "\\.\COM3"; any other name is
    // handed to CreateFileA as it is.
    std::shared_ptr<ISerialPort> Open(const std::string& portName, int& error) override;
    // FormatMessageA's text for a system error code.
    std::string ErrorText(int code) override;
    std::string DeviceFile(const std::string& portName) override;
};

// The path CreateFileA is given for a port name (see Open).
std::string Win32DevicePath(const std::string& portName);

} // namespace kuvar::serial
