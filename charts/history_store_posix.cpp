// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/history_store.h"

#include "base/safe_file.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace kuvar::charts::history_store {

std::size_t Granularity() {
    return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

THandle OpenUnnamed(const QString& folder, QString& why) {
    const QByteArray name = QFile::encodeName(folder);
    int fd = -1;
#ifdef O_TMPFILE
    fd = ::open(name.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
        return fd;
    }
#endif
    // File systems without unnamed files: a named one, unlinked at once.
    QByteArray pattern = name + "/kuvar-history-XXXXXX";
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        why = FileErrorMessage(TFileAction::Create, folder, ErrnoText(errno));
        return kNoFile;
    }
    ::unlink(pattern.constData());
    return fd;
}

void Close(THandle file) {
    ::close(static_cast<int>(file));
}

bool TakeRoom(THandle file, qint64 offset, std::size_t bytes, QString& why) {
    // Room that cannot be taken beforehand (no space, a size limit, a file system without
    // fallocate) is never written: a store into a mapping without room ends the program.
    if (::fallocate(static_cast<int>(file), 0, offset, static_cast<off_t>(bytes)) != 0) {
        why = ErrnoText(errno);
        return false;
    }
    return true;
}

void GiveBack(THandle file, qint64 offset, std::size_t bytes) {
    // The disk room goes back at once.
    ::fallocate(static_cast<int>(file), FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, offset,
                static_cast<off_t>(bytes));
}

void* Map(THandle file, qint64 offset, std::size_t bytes, QString& why) {
    void* data =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, static_cast<int>(file), offset);
    if (data == MAP_FAILED) {
        why = ErrnoText(errno);
        return nullptr;
    }
    return data;
}

void* MapMemory(std::size_t bytes) {
    void* data = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return data == MAP_FAILED ? nullptr : data;
}

void Unmap(void* data, std::size_t bytes) {
    ::munmap(data, bytes);
}

bool FreeBytes(const QString& folder, qint64& bytes) {
    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(folder).constData(), &fs) != 0) {
        return false;
    }
    bytes = static_cast<qint64>(fs.f_bavail) * static_cast<qint64>(fs.f_frsize);
    return true;
}

} // namespace kuvar::charts::history_store
