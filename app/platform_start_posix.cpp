// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/platform_start.h"

#include <csignal>

namespace kuvar {

void PrepareProcess() {
    // Past a file-size limit a write then fails with EFBIG and is reported like a full disk,
    // instead of the signal ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
}

// The window names the faces of this desktop (NanumGothic, DejaVu Sans) directly.
void InstallPlatformFaces() {}

} // namespace kuvar
