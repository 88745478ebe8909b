#!/usr/bin/env bash
# Packages the cross-built program (scripts/build-windows.sh calls it): the program folder with
# Qt's libraries and plugins, stripped, as a portable zip and as an NSIS installer.
#   package.sh BUILD_DIR QT_PREFIX
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
BUILD_DIR=$(realpath "$1")
QT_PREFIX=$(realpath "$2")
VERSION=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD_DIR/CMakeCache.txt")
NAME=kuvar-$VERSION
OUT=$BUILD_DIR/package
STAGE=$OUT/$NAME
MINGW_GCC=/usr/lib/gcc/x86_64-w64-mingw32/12-posix
MINGW_LIB=/usr/x86_64-w64-mingw32/lib

rm -rf "$STAGE"
mkdir -p "$STAGE/platforms" "$STAGE/styles"
# The program, its pictures beside it (the window looks there first), and what it links.
cp "$BUILD_DIR/bin/kuvar.exe" resources/on.bmp resources/off.bmp "$STAGE/"
for lib in Qt6Core Qt6Gui Qt6Widgets Qt6PrintSupport; do
    cp "$QT_PREFIX/bin/$lib.dll" "$STAGE/"
done
cp "$QT_PREFIX/plugins/platforms/qwindows.dll" "$STAGE/platforms/"
cp "$QT_PREFIX/plugins/styles/qwindowsvistastyle.dll" "$STAGE/styles/" 2>/dev/null || rmdir "$STAGE/styles"
cp "$MINGW_GCC/libgcc_s_seh-1.dll" "$MINGW_GCC/libstdc++-6.dll" "$MINGW_LIB/libwinpthread-1.dll" \
    "$STAGE/"
cp packaging/copyright "$STAGE/copyright.txt"
cp LICENSE "$STAGE/LICENSE.txt"
find "$STAGE" -name '*.exe' -o -name '*.dll' | xargs x86_64-w64-mingw32-strip --strip-unneeded

# The portable zip: the program folder, run from wherever it is unpacked.
ZIP=$OUT/$NAME-windows-x64.zip
rm -f "$ZIP"
(cd "$OUT" && zip -q -r -9 "$(basename "$ZIP")" "$NAME")

# The installer installs exactly the staged files and its uninstaller removes exactly those.
FILES=$OUT/files.nsh
{
    echo "!macro KUVAR_INSTALL_FILES"
    (cd "$STAGE" && find . -type d ! -name . | sort) | while read -r d; do
        echo "  CreateDirectory \"\$INSTDIR\\${d#./}\""
    done
    (cd "$STAGE" && find . -type f | sort) | while read -r f; do
        rel=${f#./}
        dir=$(dirname "$rel")
        [ "$dir" = . ] && dir="" || dir="\\${dir//\//\\}"
        echo "  SetOutPath \"\$INSTDIR$dir\""
        echo "  File \"$STAGE/$rel\""
    done
    echo "  SetOutPath \"\$INSTDIR\""
    echo "!macroend"
    echo "!macro KUVAR_REMOVE_FILES"
    (cd "$STAGE" && find . -type f | sort) | while read -r f; do
        echo "  Delete \"\$INSTDIR\\$(echo "${f#./}" | tr / '\\')\""
    done
    (cd "$STAGE" && find . -type d ! -name . | sort -r) | while read -r d; do
        echo "  RMDir \"\$INSTDIR\\${d#./}\""
    done
    echo "!macroend"
} >"$FILES"
SETUP=$OUT/$NAME-setup.exe
python3 packaging/windows/make_ico.py "$OUT/kuvar.ico" packaging/icons/kuvar-{16,24,32,48,256}.png
makensis -V2 -DVERSION="$VERSION" -DFILES="$FILES" -DOUTFILE="$SETUP" -DICON="$OUT/kuvar.ico" \
    -DLICENSE="$ROOT/LICENSE" packaging/windows/kuvar.nsi
echo "Portable zip: $ZIP ($(du -h "$ZIP" | cut -f1))"
echo "Installer:    $SETUP ($(du -h "$SETUP" | cut -f1))"
