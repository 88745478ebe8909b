// SPDX-License-Identifier: GPL-3.0-or-later
// The POSIX back end: terminals opened exclusively, settings through termios2, waits in poll.
#pragma once

#include "serial/serial_backend.h"

#include <string>
#include <sys/types.h>

namespace kuvar::serial {

class TVaPosixBackend final : public ISerialBackend {
public:
    // "\\.\COMn" opens /dev/ttyS(n-1); any other name is a path. A file that is no serial
    // port (CheckSerialNode) fails with ENOTTY before it is opened, another user's with EACCES,
    // a device another program holds with EBUSY.
    std::shared_ptr<ISerialPort> Open(const std::string& portName, int& error) override;
    std::string ErrorText(int code) override;
    std::string DeviceFile(const std::string& portName) override;
};

// Where the kernel's device classes are read (/sys/dev/char/MAJ:MIN/subsystem).
inline constexpr const char* kSysfsRoot = "/sys";

// Whether the node at path may be opened as a serial port, looked at before anything opens it
// (opening an unknown device can act on it): a character device of the tty class, not the
// pseudo-terminal multiplexer (opening it makes a new terminal), the controlling terminal, the
// console or a virtual console; owned by this user, by one of the user's groups or open to all
// (or, for a user who is not root, opened to the user by an access list);
// a pseudo-terminal (which sysfs does not list) only when it is this user's own. 0, or the errno
// value to fail with: ENOTTY for a node that is no serial terminal, EACCES for one that is not
// this user's to take. Without sysfs the class is not asked.
int CheckSerialNode(const char* path, const std::string& sysfsRoot = kSysfsRoot);
// Whether an open descriptor is a serial port: the same rule (the node may have been swapped
// between the look and the open), and it answers tcgetattr and is not the master side of a
// pseudo-terminal.
int CheckSerialDescriptor(int fd, const std::string& sysfsRoot = kSysfsRoot);
// Which kind of device a device number is, to tell whether a device found again is of the same
// kind as the one lost: its driver's major number, one for every pseudo-terminal.
unsigned TerminalKind(dev_t device);

} // namespace kuvar::serial
