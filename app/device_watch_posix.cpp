// SPDX-License-Identifier: GPL-3.0-or-later
// The device watch on Linux: inotify for the folders, the node's identity and change time for
// the stamp.
#include "app/device_notice.h"
#include "app/device_watch.h"

#include "serial/posix_backend.h"

#include <QFile>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kuvar {

namespace device_notice {

namespace {
constexpr uint32_t kEvents = IN_CREATE | IN_MOVED_TO | IN_ATTRIB;
}

int Open() {
    return ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
}

void Close(int handle) {
    ::close(handle);
}

void WatchFolder(int handle, const QString& folder) {
    // Watching a folder again only keeps its watch.
    ::inotify_add_watch(handle, QFile::encodeName(folder).constData(), kEvents);
}

void Drain(int handle) {
    alignas(inotify_event) char buffer[4096];
    while (::read(handle, buffer, sizeof buffer) > 0) {
    }
}

unsigned DeviceKind(quint64 device) {
    return serial::TerminalKind(static_cast<dev_t>(device));
}

} // namespace device_notice

std::optional<TDeviceWatch::TStamp> TDeviceWatch::StampOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISCHR(st.st_mode))
        return std::nullopt;
    TStamp stamp;
    stamp.device = st.st_rdev;
    stamp.inode = st.st_ino;
    stamp.changed = static_cast<quint64>(st.st_ctim.tv_sec) * 1'000'000'000ULL +
                    static_cast<quint64>(st.st_ctim.tv_nsec);
    return stamp;
}

} // namespace kuvar
