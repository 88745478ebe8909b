// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/history_store.h"

#include "base/safe_file.h"
#include "base/win_error.h"

#include <QDir>
#include <QRandomGenerator>

#include <windows.h>

namespace kuvar::charts::history_store {

namespace {

HANDLE AsHandle(THandle file) {
    return reinterpret_cast<HANDLE>(file);
}

} // namespace

std::size_t Granularity() {
    // Views of a file mapping start at multiples of the allocation granularity (64 KiB).
    SYSTEM_INFO info;
    ::GetSystemInfo(&info);
    return info.dwAllocationGranularity;
}

THandle OpenUnnamed(const QString& folder, QString& why) {
    // Windows has no unnamed files: a named one that the system deletes when its last handle
    // closes, also when the program ends otherwise.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = QDir::toNativeSeparators(
            QDir(folder).filePath(QStringLiteral("kuvar-history-%1.tmp")
                                      .arg(QRandomGenerator::global()->generate(), 8, 16,
                                           QLatin1Char('0'))));
        HANDLE h = ::CreateFileW(reinterpret_cast<const wchar_t*>(name.utf16()),
                                 GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h != INVALID_HANDLE_VALUE)
            return reinterpret_cast<THandle>(h);
        if (::GetLastError() != ERROR_FILE_EXISTS) {
            why = FileErrorMessage(TFileAction::Create, folder, LastWinErrorText());
            return kNoFile;
        }
    }
    why = FileErrorMessage(TFileAction::Create, folder, WinErrorText(ERROR_FILE_EXISTS));
    return kNoFile;
}

void Close(THandle file) {
    ::CloseHandle(AsHandle(file));
}

bool TakeRoom(THandle file, qint64 offset, std::size_t bytes, QString& why) {
    // The file grows to hold the chunk before it is mapped, so that a full disk shows here and
    // not as a fault on a store into the view.
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(AsHandle(file), &size)) {
        why = LastWinErrorText();
        return false;
    }
    const qint64 end = offset + static_cast<qint64>(bytes);
    if (size.QuadPart >= end)
        return true;
    FILE_END_OF_FILE_INFO eof{};
    eof.EndOfFile.QuadPart = end;
    if (!::SetFileInformationByHandle(AsHandle(file), FileEndOfFileInfo, &eof, sizeof eof)) {
        why = LastWinErrorText();
        return false;
    }
    return true;
}

void GiveBack(THandle, qint64, std::size_t) {
    // The room stays with the file until it closes; the offset is used again by the next chunk.
}

void* Map(THandle file, qint64 offset, std::size_t bytes, QString& why) {
    const quint64 end = static_cast<quint64>(offset) + bytes;
    HANDLE mapping = ::CreateFileMappingW(AsHandle(file), nullptr, PAGE_READWRITE,
                                          static_cast<DWORD>(end >> 32),
                                          static_cast<DWORD>(end & 0xFFFFFFFFu), nullptr);
    if (!mapping) {
        why = LastWinErrorText();
        return nullptr;
    }
    void* data = ::MapViewOfFile(mapping, FILE_MAP_READ | FILE_MAP_WRITE,
                                 static_cast<DWORD>(static_cast<quint64>(offset) >> 32),
                                 static_cast<DWORD>(static_cast<quint64>(offset) & 0xFFFFFFFFu),
                                 bytes);
    if (!data)
        why = LastWinErrorText();
    // The view keeps the mapping alive.
    ::CloseHandle(mapping);
    return data;
}

void* MapMemory(std::size_t bytes) {
    return ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void Unmap(void* data, std::size_t bytes) {
    // A view of the file or memory of its own: whichever the pointer is, the other call refuses it.
    if (!::UnmapViewOfFile(data))
        ::VirtualFree(data, 0, MEM_RELEASE);
}

bool FreeBytes(const QString& folder, qint64& bytes) {
    ULARGE_INTEGER available{};
    const QString name = QDir::toNativeSeparators(folder);
    if (!::GetDiskFreeSpaceExW(reinterpret_cast<const wchar_t*>(name.utf16()), &available,
                               nullptr, nullptr)) {
        return false;
    }
    bytes = static_cast<qint64>(available.QuadPart);
    return true;
}

} // namespace kuvar::charts::history_store
