// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/platform_files.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace kuvar {

// stat() follows links, so a dangling link gives ENOENT and counts as Missing; any other error,
// such as a denied folder, is Failed.
TPathState PathState(const QString& path) {
    TPathState state;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        state.kind = errno == ENOENT ? TPathState::Missing : TPathState::Failed;
        return state;
    }
    state.kind = S_ISREG(st.st_mode) ? TPathState::Regular : TPathState::Other;
    state.size = st.st_size;
    return state;
}

// lstat() reports a link as a link, which is not S_ISREG, so every link is Other.
TPathState NodeState(const QString& path) {
    TPathState state;
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
        state.kind = errno == ENOENT ? TPathState::Missing : TPathState::Failed;
        return state;
    }
    state.kind = S_ISREG(st.st_mode) ? TPathState::Regular : TPathState::Other;
    state.size = st.st_size;
    return state;
}

bool FolderWritable(const QString& folder) {
    // access() checks with the real user and group IDs and succeeds only on a zero return.
    return ::access(QFile::encodeName(folder).constData(), W_OK) == 0;
}

} // namespace kuvar
