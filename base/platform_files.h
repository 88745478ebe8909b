// SPDX-License-Identifier: GPL-3.0-or-later
// The few questions about files and folders that the layers above ask the system directly, one
// implementation per platform (platform_files_posix.cpp, platform_files_win.cpp).
#pragma once

#include <QString>

namespace kuvar {

struct TPathState {
    enum TKind {
        Missing, // nothing there (a link to nothing counts as missing)
        Failed,  // it could not be looked at
        Regular, // a regular file, through its links
        Other    // a folder, a device, a FIFO...
    };
    TKind kind = Missing;
    qint64 size = 0; // of a regular file
};
TPathState PathState(const QString& path);
// The path itself, its links not followed: a link (to anything) is Other.
TPathState NodeState(const QString& path);

// Whether this program may create files in folder.
bool FolderWritable(const QString& folder);

} // namespace kuvar
