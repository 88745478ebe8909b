// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/platform_files.h"

#include <QDir>
#include <QRandomGenerator>

#include <windows.h>

namespace kuvar {

namespace {

// The W calls need wide strings with backslash separators.
std::wstring Native(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

} // namespace

TPathState PathState(const QString& path) {
    TPathState state;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(Native(path).c_str(), GetFileExInfoStandard, &data)) {
        const DWORD e = ::GetLastError();
        // FILE_NOT_FOUND covers a missing last name and PATH_NOT_FOUND a missing folder on the
        // way; both are Missing, and every other error is Failed.
        state.kind = e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? TPathState::Missing
                                                                            : TPathState::Failed;
        return state;
    }
    // Anything that is neither a folder nor a device counts as Regular.
    const bool other = (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0;
    state.kind = other ? TPathState::Other : TPathState::Regular;
    // Joins the two 32-bit halves: high 1, low 0 gives 4294967296.
    state.size = (static_cast<qint64>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return state;
}

TPathState NodeState(const QString& path) {
    // Missing, Failed and Other pass through unchanged; only Regular is checked for a reparse
    // point. If this second query fails, INVALID_FILE_ATTRIBUTES has every bit set, so the path is
    // reported as Other.
    TPathState state = PathState(path);
    if (state.kind == TPathState::Regular &&
        (::GetFileAttributesW(Native(path).c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        state.kind = TPathState::Other;
    return state;
}

bool FolderWritable(const QString& folder) {
    // The folder's attributes say nothing of its permissions (Program Files is not read-only
    // yet refuses a user's files): a file is made there and removed.
    for (int attempt = 0; attempt < 10; ++attempt) {
        // A name starting with a dot, ending in .tmp, with a random 32-bit value written as 8
        // zero-padded hex digits.
        const QString name = QDir(folder).filePath(
            QStringLiteral(".kuvar-write-%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16,
                                                    QLatin1Char('0')));
        // CREATE_NEW fails if the name is already taken, and DELETE_ON_CLOSE removes the file at
        // CloseHandle, so a successful probe leaves nothing behind.
        HANDLE h = ::CreateFileW(Native(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            ::CloseHandle(h);
            return true;
        }
        // Only a name clash earns another try; any other error means the folder is not writable,
        // and ten clashes in a row also give false.
        if (::GetLastError() != ERROR_FILE_EXISTS)
            return false;
    }
    return false;
}

} // namespace kuvar
