#!/usr/bin/env bash
# Builds the program for 64-bit Windows on Debian: installs the cross compilers, NSIS and Wine,
# builds Qt for Windows once per machine into a cache folder outside the checkout
# (${KUVAR_WIN_CACHE:-/var/cache/kuvar-win}), then cross-builds kuvar.exe and its Windows tests
# into build-windows/ (or $KUVAR_WIN_BUILD_DIR) and packages the installer and the portable zip.
#   --qt-only        stop after Qt is in the cache
#   --no-package     stop after the program and its tests are built
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
CACHE=${KUVAR_WIN_CACHE:-/var/cache/kuvar-win}
BUILD_DIR=${KUVAR_WIN_BUILD_DIR:-$ROOT/build-windows}
QT_ONLY=0
PACKAGE=1
for a in "$@"; do
    case $a in
        --qt-only) QT_ONLY=1 ;;
        --no-package) PACKAGE=0 ;;
        *) echo "usage: $0 [--qt-only] [--no-package]" >&2; exit 2 ;;
    esac
done

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

# --- what the cross build needs from Debian -------------------------------------------------
PACKAGES=(
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64
    nsis wine64 wine qt6-base-dev-tools qt6-l10n-tools dpkg-dev xz-utils zip python3
    cmake ninja-build
)
missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# apt-get source needs a deb-src entry for the distribution's main component.
if ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    . /etc/os-release
    $SUDO tee /etc/apt/sources.list.d/kuvar-deb-src.sources >/dev/null <<SRC
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: ${VERSION_CODENAME} ${VERSION_CODENAME}-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
    NEED_UPDATE=1
fi
if [ ${#missing[@]} -gt 0 ] || [ -n "${NEED_UPDATE:-}" ]; then
    $SUDO apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

$SUDO mkdir -p "$CACHE"
[ -w "$CACHE" ] || $SUDO chown "$(id -u):$(id -g)" "$CACHE"

# Unpacks a Debian source package of the given version into $CACHE/src once.
source_package() {
    local name=$1 version=$2 dir
    dir="$CACHE/src/$name-$version"
    if [ ! -f "$dir/.unpacked" ]; then
        rm -rf "$dir"
        mkdir -p "$dir"
        (cd "$dir" && apt-get source -qq "$name=$version" >/dev/null)
        touch "$dir/.unpacked"
    fi
    find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

# --- Qt for Windows, keyed by the Qt version and the recipe ----------------------------------
QT_DEB_VERSION=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)
QT_VERSION=${QT_DEB_VERSION%%+*}
RECIPE_HASH=$(cat scripts/windows/build-qt.sh cmake/mingw-w64-x86_64.cmake | sha256sum | cut -c1-12)
QT_PREFIX="$CACHE/qt-$QT_VERSION-$RECIPE_HASH"
QT_BUILD="$CACHE/qt-build-$RECIPE_HASH"
if [ ! -f "$QT_PREFIX/.complete" ]; then
    start=$(date +%s)
    if [ -f "$QT_BUILD/build.ninja" ]; then
        # An interrupted build of the same recipe goes on where it stopped.
        echo "Resuming the build of Qt $QT_VERSION for Windows in $QT_BUILD"
        nice cmake --build "$QT_BUILD" -j2
        cmake --install "$QT_BUILD"
    else
        QT_SRC=$(source_package qt6-base "$QT_DEB_VERSION")
        echo "Building Qt $QT_VERSION for Windows into $QT_PREFIX (20-35 minutes on two idle cores)"
        bash scripts/windows/build-qt.sh "$QT_PREFIX" "$QT_SRC" "$QT_BUILD"
    fi
    rm -rf "$QT_BUILD"
    touch "$QT_PREFIX/.complete"
    echo "Qt built in $(( ($(date +%s) - start) / 60 )) minutes"
fi
echo "Qt for Windows: $QT_PREFIX"
[ $QT_ONLY -eq 1 ] && exit 0

# --- QCustomPlot from Debian's source, compiled into the program ---------------------------------
QCP_VERSION=$(apt-cache showsrc qcustomplot | sed -n 's/^Version: //p' | head -n 1)
QCP_SRC=$(source_package qcustomplot "$QCP_VERSION")

# --- FFTW 3 from Debian's source, a static library for the spectrum (Debian has no mingw FFTW) ----
FFTW_VERSION=$(apt-cache showsrc fftw3 | sed -n 's/^Version: //p' | head -n 1)
FFTW_PREFIX="$CACHE/fftw-$FFTW_VERSION"
if [ ! -f "$FFTW_PREFIX/.complete" ]; then
    FFTW_SRC=$(source_package fftw3 "$FFTW_VERSION")
    echo "Building FFTW $FFTW_VERSION for Windows into $FFTW_PREFIX (about 5 minutes)"
    # mingw has no posix_memalign: FFTW aligns its own allocations (--with-our-malloc).
    (cd "$FFTW_SRC" && make distclean >/dev/null 2>&1 || true
     ./configure --host=x86_64-w64-mingw32 --prefix="$FFTW_PREFIX" --disable-fortran \
         --disable-shared --enable-static --enable-sse2 --enable-avx --with-our-malloc \
         --disable-doc >/dev/null
     nice make -j2 >/dev/null && make install >/dev/null)
    touch "$FFTW_PREFIX/.complete"
fi
# pkg-config finds the Windows FFTW, never the Linux one.
export PKG_CONFIG_LIBDIR="$FFTW_PREFIX/lib/pkgconfig"

# --- the program --------------------------------------------------------------------------------
export KUVAR_WIN_QT_PREFIX=$QT_PREFIX
cmake -S . -B "$BUILD_DIR" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$QT_PREFIX" \
    -DCMAKE_FIND_ROOT_PATH="$FFTW_PREFIX" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DKUVAR_QCUSTOMPLOT_SOURCE="$QCP_SRC" \
    -DKUVAR_WIN_QT_PREFIX="$QT_PREFIX" >/dev/null
nice cmake --build "$BUILD_DIR" -j2
echo "Program: $BUILD_DIR/app/kuvar.exe"
[ $PACKAGE -eq 0 ] && exit 0

bash packaging/windows/package.sh "$BUILD_DIR" "$QT_PREFIX"
