// SPDX-License-Identifier: GPL-3.0-or-later
// Safe writes and bounded reads over Win32 file handles. The writers keep the handle as a C
// run-time descriptor (the header's int), so that both platforms share one class layout.
#include "base/safe_file.h"

#include "base/win_error.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <fcntl.h>
#include <io.h>

#include <windows.h>

namespace kuvar {

namespace {

// Room left in a name of at most 255 characters for the temporary's dot, tag and suffix.
constexpr int kMaxBaseName = 200;

QString NotRegular() {
    return QStringLiteral("not a regular file");
}

std::wstring Native(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

HANDLE HandleOf(int fd) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

// A descriptor that owns handle h (closing it closes h), or -1 with h closed.
int DescriptorOf(HANDLE h, int flags) {
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), flags | _O_BINARY);
    if (fd < 0)
        ::CloseHandle(h);
    return fd;
}

enum class TNode { Missing, Regular, Other, Failed };

// What is at path, through its links, without opening a device: folders and devices by their
// attributes, then, opened for no access at all, anything whose type is not a disk file.
TNode NodeAt(const QString& path, DWORD& error) {
    const std::wstring name = Native(path);
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? TNode::Missing
                                                                              : TNode::Failed;
    }
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))
        return TNode::Other;
    HANDLE h = ::CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error = ::GetLastError();
        return TNode::Failed;
    }
    const DWORD type = ::GetFileType(h);
    ::CloseHandle(h);
    return type == FILE_TYPE_DISK ? TNode::Regular : TNode::Other;
}

bool IsDiskFile(HANDLE h) {
    return ::GetFileType(h) == FILE_TYPE_DISK;
}

// Writes all of data; false with the system's error when a write fails.
bool WriteAll(HANDLE h, const char* data, qint64 size, qint64& done, DWORD& error) {
    done = 0;
    while (done < size) {
        DWORD n = 0;
        const DWORD ask = static_cast<DWORD>(std::min<qint64>(size - done, 1 << 30));
        if (!::WriteFile(h, data + done, ask, &n, nullptr)) {
            error = ::GetLastError();
            return false;
        }
        if (n == 0) {
            error = ERROR_WRITE_FAULT;
            return false;
        }
        done += n;
    }
    return true;
}

} // namespace

TSafeFileWriter::TSafeFileWriter(const QString& path) : path_(path) {
    // A symbolic link is followed: its target is replaced and the link stays.
    const QFileInfo info(path);
    QString target = info.isSymLink() ? info.symLinkTarget() : path;
    DWORD error = 0;
    const TNode node = NodeAt(target, error);
    if (node == TNode::Failed)
        Fail(WinErrorText(error));
    if (node == TNode::Other)
        Fail(NotRegular());
    const bool exists = node == TNode::Regular;
    // A write-protected file stays protected, as an in-place rewrite would leave it.
    if (exists && (::GetFileAttributesW(Native(target).c_str()) & FILE_ATTRIBUTE_READONLY))
        Fail(WinErrorText(ERROR_ACCESS_DENIED));
    target_ = target;

    const QFileInfo targetInfo(target);
    const QString stem = QDir(targetInfo.absolutePath())
                             .filePath(QLatin1Char('.') + targetInfo.fileName().left(kMaxBaseName) +
                                       QLatin1Char('.'));
    for (int attempt = 0; fd_ < 0; ++attempt) {
        const QString temporary =
            stem + QString::number(QRandomGenerator::global()->generate(), 16) +
            QStringLiteral(".tmp");
        HANDLE h = ::CreateFileW(Native(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            const DWORD e = ::GetLastError();
            if (e != ERROR_FILE_EXISTS || attempt == 100)
                Fail(WinErrorText(e));
            continue;
        }
        temporary_ = temporary.toUtf8();
        fd_ = DescriptorOf(h, _O_WRONLY);
        if (fd_ < 0)
            Fail(WinErrorText(ERROR_TOO_MANY_OPEN_FILES));
    }
}

TSafeFileWriter::~TSafeFileWriter() {
    Cancel();
}

void TSafeFileWriter::Write(const char* data, qint64 size) {
    if (fd_ < 0) {
        throw std::logic_error("TSafeFileWriter::Write after Commit or Cancel");
    }
    qint64 done = 0;
    DWORD error = 0;
    if (!WriteAll(HandleOf(fd_), data, size, done, error))
        Fail(WinErrorText(error));
}

void TSafeFileWriter::Commit() {
    if (fd_ < 0) {
        throw std::logic_error("TSafeFileWriter::Commit after Commit or Cancel");
    }
    // The bytes reach the disk before the name moves, so that a power cut leaves the old file
    // or the new one whole.
    if (!::FlushFileBuffers(HandleOf(fd_)))
        Fail(LastWinErrorText());
    const int fd = fd_;
    fd_ = -1;
    ::_close(fd);
    // The target may have changed since the check in the constructor: never replace a node.
    DWORD error = 0;
    if (NodeAt(target_, error) == TNode::Other)
        Fail(NotRegular());
    const std::wstring temporary = Native(QString::fromUtf8(temporary_));
    if (!::MoveFileExW(temporary.c_str(), Native(target_).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        Fail(LastWinErrorText());
    temporary_.clear();
}

void TSafeFileWriter::Cancel() noexcept {
    if (fd_ >= 0) {
        ::_close(fd_);
        fd_ = -1;
    }
    if (!temporary_.isEmpty()) {
        ::DeleteFileW(Native(QString::fromUtf8(temporary_)).c_str());
        temporary_.clear();
    }
}

void TSafeFileWriter::Fail(const QString& why) {
    Cancel();
    throw EFileError(TFileAction::Write, path_, why);
}

TStreamFileWriter::TStreamFileWriter(const QString& path) : path_(path) {
    DWORD error = 0;
    // Looked at before it is opened: a device is never opened.
    if (NodeAt(path, error) == TNode::Other)
        throw EFileError(TFileAction::Write, path_, NotRegular());
    HANDLE h = ::CreateFileW(Native(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw EFileError(TFileAction::Write, path_, LastWinErrorText());
    // What was opened may have been swapped in after the look.
    if (!IsDiskFile(h)) {
        ::CloseHandle(h);
        throw EFileError(TFileAction::Write, path_, NotRegular());
    }
    fd_ = DescriptorOf(h, _O_WRONLY);
    if (fd_ < 0)
        throw EFileError(TFileAction::Write, path_, WinErrorText(ERROR_TOO_MANY_OPEN_FILES));
}

TStreamFileWriter::~TStreamFileWriter() {
    if (fd_ >= 0) {
        ::_close(fd_);
    }
}

void TStreamFileWriter::Write(const char* data, qint64 size) {
    if (fd_ < 0 || failed_) {
        throw std::logic_error("TStreamFileWriter::Write after Close or a failure");
    }
    HANDLE h = HandleOf(fd_);
    qint64 done = 0;
    DWORD error = 0;
    if (!WriteAll(h, data, size, done, error)) {
        // The part of this write that went out is cut off again.
        if (done > 0) {
            LARGE_INTEGER at{};
            at.QuadPart = size_;
            if (::SetFilePointerEx(h, at, nullptr, FILE_BEGIN))
                ::SetEndOfFile(h);
        }
        failed_ = true;
        throw EFileError(TFileAction::Write, path_, WinErrorText(error));
    }
    size_ += size;
}

void TStreamFileWriter::Sync() {
    if (fd_ < 0 || failed_) {
        return;
    }
    if (!::FlushFileBuffers(HandleOf(fd_))) {
        failed_ = true;
        throw EFileError(TFileAction::Write, path_, LastWinErrorText());
    }
}

void TStreamFileWriter::Close() {
    if (fd_ < 0) {
        return;
    }
    Sync();
    const int fd = fd_;
    fd_ = -1;
    ::_close(fd);
}

void TStreamFileWriter::CheckInPlace() {
    if (fd_ < 0 || failed_) {
        return;
    }
    BY_HANDLE_FILE_INFORMATION open{};
    if (!::GetFileInformationByHandle(HandleOf(fd_), &open)) {
        Fail(LastWinErrorText());
    }
    if (open.nNumberOfLinks == 0) {
        Fail(QStringLiteral("the file was deleted"));
    }
    // Opened for no access at all, only to ask which file the path now leads to.
    HANDLE named = ::CreateFileW(Native(path_).c_str(), 0,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (named == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        Fail(error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                 ? QStringLiteral("the file was moved")
                 : WinErrorText(error));
    }
    BY_HANDLE_FILE_INFORMATION now{};
    const bool known = ::GetFileInformationByHandle(named, &now);
    const DWORD error = ::GetLastError();
    ::CloseHandle(named);
    if (!known) {
        Fail(WinErrorText(error));
    }
    if (now.dwVolumeSerialNumber != open.dwVolumeSerialNumber ||
        now.nFileIndexHigh != open.nFileIndexHigh || now.nFileIndexLow != open.nFileIndexLow) {
        Fail(QStringLiteral("the file was replaced"));
    }
}

void TStreamFileWriter::Fail(const QString& why) {
    failed_ = true;
    throw EFileError(TFileAction::Write, path_, why);
}

QByteArray ReadRegularFile(const QString& path, qint64 limit, TReadAccess access) {
    DWORD error = 0;
    // Looked at before it is opened: opening a device can block or act on hardware.
    switch (NodeAt(path, error)) {
    case TNode::Missing:
    case TNode::Failed:
        throw EFileError(TFileAction::Open, path, WinErrorText(error));
    case TNode::Other:
        throw EFileError(TFileAction::Open, path, NotRegular());
    case TNode::Regular:
        break;
    }
    const DWORD want = GENERIC_READ | (access == TReadAccess::ReadWrite ? GENERIC_WRITE : 0);
    HANDLE h = ::CreateFileW(Native(path).c_str(), want, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw EFileError(TFileAction::Open, path, LastWinErrorText());
    struct TCloser {
        HANDLE h;
        ~TCloser() { ::CloseHandle(h); }
    } closer{h};
    // What was opened may have been swapped in after the look.
    if (!IsDiskFile(h))
        throw EFileError(TFileAction::Open, path, NotRegular());
    constexpr qint64 kChunk = 64 * 1024;
    QByteArray data;
    while (data.size() < limit) {
        const qint64 offset = data.size();
        const qint64 ask = std::min(kChunk, limit - offset);
        data.resize(offset + ask);
        DWORD n = 0;
        if (!::ReadFile(h, data.data() + offset, static_cast<DWORD>(ask), &n, nullptr))
            throw EFileError(TFileAction::Read, path, LastWinErrorText());
        data.truncate(offset + n);
        if (n == 0)
            break;
    }
    return data;
}

} // namespace kuvar
