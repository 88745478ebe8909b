// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/platform_start.h"

#include <QFont>
#include <QStringList>

#include <cstdio>

#include <windows.h>

namespace kuvar {

void PrepareProcess() {
    // A window program has no console of its own: --help, --version and the command line's
    // errors go to the console it was started from, when there is one.
    if (::AttachConsole(ATTACH_PARENT_PROCESS)) {
        FILE* ignored = nullptr;
        if (::GetStdHandle(STD_OUTPUT_HANDLE) == nullptr)
            freopen_s(&ignored, "CONOUT$", "w", stdout);
        if (::GetStdHandle(STD_ERROR_HANDLE) == nullptr)
            freopen_s(&ignored, "CONOUT$", "w", stderr);
    }
}

void InstallPlatformFaces() {
    // The window names the Linux desktop's faces; Windows has the design's own: "맑은 고딕" for
    // the Korean texts, the dialog face for the rest.
    // The face's Korean name is spelt in escapes: it is a name, not a text the window shows.
    QFont::insertSubstitutions(QStringLiteral("NanumGothic"),
                               {QStringLiteral("\uB9D1\uC740 \uACE0\uB515"),
                                QStringLiteral("Malgun Gothic"), QStringLiteral("Gulim")});
    QFont::insertSubstitutions(QStringLiteral("DejaVu Sans"),
                               {QStringLiteral("MS Sans Serif"),
                                QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Tahoma")});
}

} // namespace kuvar
