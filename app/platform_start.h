// SPDX-License-Identifier: GPL-3.0-or-later
// What the program sets up differently per platform at start (platform_start_posix.cpp,
// platform_start_win.cpp).
#pragma once

namespace kuvar {

// Before the command line is acted on and before any application object.
void PrepareProcess();
// Once the application object exists: the faces the window names, mapped to this system's.
void InstallPlatformFaces();

} // namespace kuvar
