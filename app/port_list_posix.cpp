// SPDX-License-Identifier: GPL-3.0-or-later
// The port list on Linux: Qt's list of serial ports and the links of running module simulators;
// a port is probed by opening its device node.
#include "app/port_list.h"

#include "serial/posix_backend.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kuvar {

namespace {

// Qt's serial ports come first, then the links of each simulator folder in SimulatorFolders order.
// Duplicate paths are not removed here; AvailablePortNames drops them.
class TSystemPortInfo final : public IPortInfoSource {
public:
    std::vector<TPortInfo> Ports() override {
        std::vector<TPortInfo> ports;
        for (const QSerialPortInfo& q : QSerialPortInfo::availablePorts()) {
            TPortInfo info;
            info.path = q.systemLocation();
            info.description = q.description();
            info.manufacturer = q.manufacturer();
            info.serialNumber = q.serialNumber();
            // The vendor and product ids are set only when Qt has them; otherwise they keep
            // TPortInfo's own value.
            if (q.hasVendorIdentifier())
                info.vendorId = q.vendorIdentifier();
            if (q.hasProductIdentifier())
                info.productId = q.productIdentifier();
            ports.push_back(info);
        }
        for (const QString& folder : SimulatorFolders()) {
            for (const auto& [link, terminal] : SimulatorLinks(folder)) {
                // A simulator entry carries only its link's path and a description that names the
                // pseudo-terminal the link resolves to.
                TPortInfo info;
                info.path = link;
                info.description = QStringLiteral("module simulator on %1").arg(terminal);
                ports.push_back(info);
            }
        }
        return ports;
    }
    QStringList DeviceFolders() override { return {QStringLiteral("/dev")}; }
};

} // namespace

// A text that starts with "COM" in any case is a port number even here. "/dev/ttyS0" is opened as
// given, "ttyUSB0" becomes "/dev/ttyUSB0", and an empty text throws ENotAPort.
TPortTarget PortTargetOf(const QString& portText) {
    TPortTarget target;
    if (!IsDevicePath(portText)) {
        target.comNumber = true;
        target.portNum = PortNumFromText(portText);
    } else if (portText.startsWith(QLatin1Char('/'))) {
        target.path = portText;
    } else if (portText.isEmpty()) {
        throw ENotAPort("No port given");
    } else {
        target.path = QStringLiteral("/dev/") + portText;
    }
    return target;
}

// Only ENOTTY throws here; any other nonzero result from CheckSerialNode passes without throwing
// and is left to the open that follows.
void CheckPortPath(const QString& path) {
    const int error = serial::CheckSerialNode(QFile::encodeName(path).constData());
    if (error == ENOTTY)
        throw ENotAPort(QStringLiteral("'%1' names no serial port").arg(path).toStdString());
}

ProbeResult ProbeComPort(const QString& name) {
    const QByteArray path = QFile::encodeName(name);
    // A FIFO, a file, a device that is no serial terminal, the terminal multiplexer or another
    // user's terminal is never opened.
    if (const int refused = serial::CheckSerialNode(path.constData()))
        return refused == EACCES ? ProbeResult::NoPermission : ProbeResult::Unusable;
    // O_NOCTTY keeps the port from becoming the process's controlling terminal, and O_NONBLOCK
    // keeps the open from waiting on the modem lines.
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // errno is read at once, before any other call can change it; only EACCES is taken for
        // lack of permission.
        return errno == EACCES ? ProbeResult::NoPermission : ProbeResult::Unusable;
    }
    // Another program that holds the port holds its lock.
    const bool usable =
        serial::CheckSerialDescriptor(fd) == 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    // The descriptor is closed on both paths before this return, and the lock goes with it, so the
    // probe leaves the port as it found it.
    return usable ? ProbeResult::Usable : ProbeResult::Unusable;
}

std::shared_ptr<IPortInfoSource> SystemPortInfo() {
    return std::make_shared<TSystemPortInfo>();
}

// The folder under XDG_RUNTIME_DIR comes first, when that variable is set and non-empty. The
// folder in /tmp, named by the effective user id, is always listed second.
QStringList SimulatorFolders() {
    QStringList folders;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        folders << QFile::decodeName(runtime) + QStringLiteral("/kuvar-sim");
    folders << QStringLiteral("/tmp/kuvar-sim-%1").arg(::geteuid());
    return folders;
}

// A folder is skipped unless lstat finds a real directory (a link to one fails), owned by the
// effective user and not writable by group or others. From it, only symbolic links that resolve to
// /dev/pts/<number> are kept, and only when the target is a character device owned by the same
// user. Each pair is the link's absolute path and the resolved terminal, in name order.
std::vector<std::pair<QString, QString>> SimulatorLinks(const QString& folder) {
    std::vector<std::pair<QString, QString>> links;
    struct stat st {};
    const QByteArray dir = QFile::encodeName(folder);
    if (::lstat(dir.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return links;
    static const QRegularExpression kSlave(QStringLiteral("^/dev/pts/[0-9]+$"));
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (!entry.isSymLink())
            continue;
        const QByteArray link = QFile::encodeName(entry.absoluteFilePath());
        char resolved[PATH_MAX];
        // A dangling link, or one that cannot be resolved, is skipped.
        if (!::realpath(link.constData(), resolved))
            continue;
        const QString terminal = QFile::decodeName(resolved);
        struct stat target {};
        if (!kSlave.match(terminal).hasMatch() || ::stat(resolved, &target) != 0 ||
            !S_ISCHR(target.st_mode) || target.st_uid != ::geteuid())
            continue;
        links.emplace_back(entry.absoluteFilePath(), terminal);
    }
    return links;
}

} // namespace kuvar
