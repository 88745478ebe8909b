# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-compiling for 64-bit Windows with Debian's mingw-w64 compilers of the posix thread model
# (std::thread and std::mutex need it). Used for Qt itself and for the program.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(KUVAR_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KUVAR_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KUVAR_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KUVAR_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${KUVAR_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${KUVAR_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")
# The Qt built for Windows (KUVAR_WIN_QT_PREFIX) and the toolchain's own headers and libraries;
# programs (moc, rcc, uic) come from the host.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${KUVAR_MINGW_TRIPLE})
if(DEFINED ENV{KUVAR_WIN_QT_PREFIX})
    list(APPEND CMAKE_FIND_ROOT_PATH $ENV{KUVAR_WIN_QT_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
