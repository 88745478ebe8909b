#!/usr/bin/env bash
# Builds Qt's base module for 64-bit Windows from Debian's qt6-base source package into the cache
# folder given as $1 (its install prefix). Only what the program and its tests use is built:
# Core, Gui, Widgets, PrintSupport, Test and the windows and offscreen platform plugins, with Qt's
# own copies of zlib, libpng, libjpeg, FreeType, HarfBuzz, PCRE2 and double-conversion.
# This file is the recipe: scripts/build-windows.sh keys the cache by the Qt version and a hash
# of this file and the toolchain file, so any change here builds Qt afresh.
set -euo pipefail
PREFIX=$1
SRC=$2
WORK=$3
TOOLCHAIN=$(cd "$(dirname "$0")/../../cmake" && pwd)/mingw-w64-x86_64.cmake

rm -rf "$WORK"
mkdir -p "$WORK"
# QT_HOST_PATH: moc, rcc, uic and the other host tools come from Debian's qt6-base-dev-tools of
# the same version.
# tablet: Debian's source carries no wintab.h, so tablet events are off.
# direct2d: 6.4.2 compiles the DirectWrite font engine only with direct2d, but two files of the
# windows plugin test only directwrite, and without direct2d PrintSupport fails to link on
# QWindowsFontEngineDirectWrite::createHFONT. So direct2d stays on and only its 1.1 variant
# (the direct2d platform plugin, which needs newer headers) is off.
# dynamicgl: on by default even without OpenGL, and 6.4.2's qwindowswindow.cpp then names
# QOpenGLStaticContext, which only OpenGL builds have: off with OpenGL.
nice cmake -S "$SRC" -B "$WORK" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_QMAKE_TARGET_MKSPEC=win32-g++ \
    -DBUILD_SHARED_LIBS=ON \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DQT_GENERATE_SBOM=OFF \
    -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_concurrent=OFF \
    -DFEATURE_xml=OFF -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_opengl_dynamic=OFF \
    -DFEATURE_dynamicgl=OFF -DFEATURE_vulkan=OFF \
    -DFEATURE_icu=OFF \
    -DFEATURE_fontconfig=OFF -DFEATURE_zstd=OFF -DFEATURE_glib=OFF \
    -DFEATURE_gui=ON -DFEATURE_widgets=ON -DFEATURE_printsupport=ON -DFEATURE_testlib=ON \
    -DFEATURE_tabletevent=OFF \
    -DFEATURE_direct2d=ON -DFEATURE_direct2d1_1=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_freetype=ON -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_system_pcre2=OFF -DFEATURE_system_doubleconversion=OFF \
    -DFEATURE_sql_sqlite=OFF -DFEATURE_system_sqlite=OFF \
    -DFEATURE_androiddeployqt=OFF -DFEATURE_qmake=OFF \
    -DFEATURE_openssl=OFF
nice cmake --build "$WORK" -j2
cmake --install "$WORK"
