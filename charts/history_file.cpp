// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/history_file.h"

#include "base/guard.h"
#include "base/safe_file.h"
#include "charts/history_store.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace kuvar::charts {

namespace store = history_store;

namespace {

// A quarter of what is free in folder's file system now, leaving at least keepFree free.
qint64 LimitFromFreeSpace(const QString& folder, qint64 keepFree) {
    qint64 free = 0;
    if (!store::FreeBytes(folder, free)) {
        return keepFree; // nothing known: as much as is kept free elsewhere
    }
    return std::max<qint64>(0, std::min(free / 4, free - keepFree));
}

} // namespace

THistoryChunk::THistoryChunk(std::shared_ptr<THistoryFile> file, double* data, qint64 offset)
    : file_(std::move(file)), data_(data), offset_(offset) {}

THistoryChunk::~THistoryChunk() {
    // The chunk holds a shared pointer to the file, so the file outlives this call. Release locks
    // the mutex itself, so the last holder may drop the chunk on any thread.
    file_->Release(data_, offset_);
}

std::shared_ptr<THistoryFile> THistoryFile::Shared() {
    // As a function-local static it is made once, on the first call, and that first call's folder
    // stays for the rest of the program.
    static const std::shared_ptr<THistoryFile> file =
        Open(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
    return file;
}

std::shared_ptr<THistoryFile> THistoryFile::Open(const QString& folder, std::size_t chunkValues) {
    // Plain new because the constructor is private, which std::make_shared cannot reach.
    return std::shared_ptr<THistoryFile>(new THistoryFile(folder, chunkValues));
}

THistoryFile::THistoryFile(const QString& folder, std::size_t chunkValues)
    : folder_(folder), chunkValues_(chunkValues), chunkBytes_(chunkValues * sizeof(double)) {
    // The first test rejects zero, and x & (x - 1) is zero only for powers of two. By default
    // there are 1 << 20 doubles, so 8 MiB, a whole multiple of both 4 KiB pages and 64 KiB
    // granularity.
    if (chunkValues == 0 || (chunkValues & (chunkValues - 1)) != 0 ||
        chunkBytes_ % store::Granularity() != 0) {
        throw std::logic_error("history chunks must be a power of two of whole pages");
    }
    // On failure fd_ stays kNoFile and openFailure_ keeps the reason, with EACCES as its text.
    // TakeRoom then hands that reason back, so every chunk goes to memory.
    if (folder_.isEmpty() || !QDir().mkpath(folder_)) {
        openFailure_ = FileErrorMessage(TFileAction::Create, folder_, ErrnoText(EACCES));
    } else {
        fd_ = store::OpenUnnamed(folder_, openFailure_);
    }
    // Measured once: after this, only SetMaxBytes changes the limit.
    fromFreeSpace_ = LimitFromFreeSpace(folder_, kKeepFree);
}

void THistoryFile::SetMaxBytes(qint64 bytes) {
    std::lock_guard lock(mutex_);
    // A negative value is stored as 0, which LimitBytes reads as no bound of the operator's.
    maxBytes_ = std::max<qint64>(0, bytes);
}

qint64 THistoryFile::LimitBytes() const {
    std::lock_guard lock(mutex_);
    // With maxBytes_ at 2 GiB and fromFreeSpace_ at 25 GiB this gives 2 GiB. With maxBytes_ at 0
    // it gives 25 GiB.
    return maxBytes_ > 0 ? std::min(maxBytes_, fromFreeSpace_) : fromFreeSpace_;
}

bool THistoryFile::AtLimit() const {
    // Read before locking: LimitBytes takes the same std::mutex, which cannot be locked twice on
    // one thread.
    const qint64 limit = LimitBytes();
    std::lock_guard lock(mutex_);
    const qint64 chunk = static_cast<qint64>(chunkBytes_);
    // With 8 MiB chunks, 16 MiB in use, one memory chunk and a 32 MiB limit, the sum is 16 + 8 + 8
    // = 32. That is not above 32, so one more chunk is allowed.
    return inUse_ + static_cast<qint64>(memoryChunks_) * chunk + chunk > limit;
}

void THistoryFile::NoteForgetting() {
    if (forgetting_) {
        return;
    }
    forgetting_ = true;
    HandleAppException(std::runtime_error(
        QStringLiteral("Chart history reached its limit of %1 MB: the oldest points are dropped")
            .arg((LimitBytes() + (1 << 20) - 1) >> 20)
            .toStdString()));
}

THistoryFile::~THistoryFile() {
    if (fd_ != store::kNoFile) {
        store::Close(fd_);
    }
}

qint64 THistoryFile::TakeRoom(QString& why) {
    // fd_ is set only in the constructor, so it is read before the lock.
    if (fd_ == store::kNoFile) {
        why = openFailure_;
        return -1;
    }
    std::lock_guard lock(mutex_);
    const bool reuse = !free_.empty();
    // The last given-back offset is reused first, and the file grows at end_ only when none is
    // left.
    const qint64 offset = reuse ? free_.back() : end_;
    QString reason;
    // Room is taken before any bookkeeping, so a failure leaves free_ and end_ as they were.
    if (!store::TakeRoom(fd_, offset, chunkBytes_, reason)) {
        why = FileErrorMessage(TFileAction::Write, folder_, reason);
        return -1;
    }
    if (reuse) {
        free_.pop_back();
    } else {
        // Three new 8 MiB chunks leave end_ at 24 MiB, the next fresh offset.
        end_ += static_cast<qint64>(chunkBytes_);
    }
    return offset;
}

std::shared_ptr<THistoryChunk> THistoryFile::NewChunk() {
    QString why;
    const qint64 offset = TakeRoom(why);
    void* data = nullptr;
    if (offset >= 0) {
        QString reason;
        data = store::Map(fd_, offset, chunkBytes_, reason);
        if (!data) {
            why = FileErrorMessage(TFileAction::Write, folder_, reason);
            // With null data, Release skips the unmap and the inUse_ decrease, since neither
            // happened. The offset still goes to free_.
            Release(nullptr, offset);
        }
    }
    if (!data) {
        // Reached when the file never opened, had no room, or could not be mapped.
        data = store::MapMemory(chunkBytes_);
        if (!data) {
            throw std::bad_alloc();
        }
        ReportOnce(why);
        std::lock_guard lock(mutex_);
        ++memoryChunks_;
        return std::shared_ptr<THistoryChunk>(
            new THistoryChunk(shared_from_this(), static_cast<double*>(data), -1));
    }
    {
        std::lock_guard lock(mutex_);
        inUse_ += static_cast<qint64>(chunkBytes_);
    }
    return std::shared_ptr<THistoryChunk>(
        new THistoryChunk(shared_from_this(), static_cast<double*>(data), offset));
}

void THistoryFile::Release(double* data, qint64 offset) {
    if (data) {
        // The unmap happens before the lock, so the system call never runs under the mutex.
        store::Unmap(data, chunkBytes_);
    }
    std::lock_guard lock(mutex_);
    if (offset < 0) {
        --memoryChunks_;
        return;
    }
    // data is null only on NewChunk's failed-map path, where inUse_ was never raised.
    if (data) {
        inUse_ -= static_cast<qint64>(chunkBytes_);
    }
    // The offset is used again by the next chunk.
    store::GiveBack(fd_, offset, chunkBytes_);
    // end_ never shrinks: given-back room stays in the file and is handed out again by TakeRoom.
    free_.push_back(offset);
}

void THistoryFile::ReportOnce(const QString& why) {
    if (reported_) {
        return;
    }
    reported_ = true;
    HandleAppException(std::runtime_error(
        QStringLiteral("Chart history kept in memory: %1").arg(why).toStdString()));
}

qint64 THistoryFile::FileBytesInUse() const {
    std::lock_guard lock(mutex_);
    return inUse_;
}

int THistoryFile::MemoryChunks() const {
    std::lock_guard lock(mutex_);
    return memoryChunks_;
}

} // namespace kuvar::charts
