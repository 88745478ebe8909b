#!/usr/bin/env bash
# Runs the Windows program's tests under Wine, in a Wine prefix of their own:
#   1. the serial component over the Win32 back end, on a Wine COM port mapped to a
#      pseudo-terminal served by the Linux kuvar-sim (or an echoing peer): open, the rate set,
#      bytes both ways byte-exact, the stream at 850 and at 10,000 frames a second, a missing
#      port's message, a hang-up reported once with nothing spinning after it;
#   2. the test programs of the Qt layers on the offscreen platform;
#   3. the window end to end on a virtual X server (Wine's own display driver): connect, ID Find,
#      Start, the stream on the displays and in the log, the close writing UserSet.dat beside the
#      program; kuvar.exe --version; and a picture of the window streaming from the GY simulator.
# Needs scripts/build-windows.sh --no-package (build-windows/) and the Linux kuvar-sim
# (scripts/build.sh, build/). KUVAR_WIN_TESTS="serial qt e2e package" picks stages; package
# installs the installer silently for the current user, then uninstalls it and checks that the
# program went and UserSet.dat stayed.
#   --screenshot FILE   where the window's picture goes (default: docs/screenshot-windows.png)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD_DIR=${KUVAR_WIN_BUILD_DIR:-$ROOT/build-windows}
LINUX_BUILD=${KUVAR_BUILD_DIR:-$ROOT/build}
STAGES=${KUVAR_WIN_TESTS:-serial qt e2e package}
SHOT=$ROOT/docs/screenshot-windows.png
while [ $# -gt 0 ]; do
    case $1 in
        --screenshot) SHOT=$2; shift 2 ;;
        *) echo "usage: $0 [--screenshot FILE]" >&2; exit 2 ;;
    esac
done

SIM=$LINUX_BUILD/bin/kuvar-sim
[ -x "$SIM" ] || { echo "kuvar-sim missing: run scripts/build.sh first" >&2; exit 1; }
[ -d "$BUILD_DIR" ] || { echo "$BUILD_DIR missing: run scripts/build-windows.sh first" >&2; exit 1; }
QT_PREFIX=$(sed -n 's/^KUVAR_WIN_QT_PREFIX:[A-Z]*=//p' "$BUILD_DIR/CMakeCache.txt" 2>/dev/null || true)

WORK=$(mktemp -d /tmp/kuvar-wine.XXXXXX)
PIDS=()
cleanup() {
    for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${PIDS[@]}"; do wait "$p" 2>/dev/null || true; done
    WINEPREFIX=$WORK/prefix wineserver -k 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

export WINEPREFIX=$WORK/prefix WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko prompts in a fresh prefix.
export WINEDLLOVERRIDES="mscoree,mshtml="
# The Qt DLLs and the compilers' run-time DLLs without copying them beside every test program.
to_win() { printf 'Z:%s' "${1//\//\\}"; }
WINEPATH="$(to_win /usr/lib/gcc/x86_64-w64-mingw32/12-posix);$(to_win /usr/x86_64-w64-mingw32/lib)"
[ -n "$QT_PREFIX" ] && WINEPATH="$(to_win "$QT_PREFIX/bin");$WINEPATH"
export WINEPATH
# Wine passes QT_ variables on only under a WINE prefix. The offscreen platform on Windows
# draws text from the faces in one folder: the Korean face and the dialog face.
mkdir -p "$WORK/fonts"
for f in /usr/share/fonts/truetype/nanum/NanumGothic.ttf \
         /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf; do
    [ -f "$f" ] && ln -s "$f" "$WORK/fonts/"
done
export WINEQT_QPA_FONTDIR="$(to_win "$WORK/fonts")"
[ -n "$QT_PREFIX" ] && export WINEQT_PLUGIN_PATH="$(to_win "$QT_PREFIX/plugins")"

# Answers the modem-line and line-status requests that Wine makes of a serial device, for
# pseudo-terminals only; preloaded into Wine's processes and nowhere else.
gcc -shared -fPIC -O2 -o "$WORK/wine_pty_lines.so" tools/pty_lines/pty_serial_lines.c -ldl
wine_run() { LD_PRELOAD=$WORK/wine_pty_lines.so wine "$@"; }

# One virtual screen for the whole run: Wine's desktop process starts with the prefix and stays
# with the kept server, so every program of the run has to see the same display.
for n in $(seq 90 140); do
    [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ] || { DISPLAY_NUMBER=$n; break; }
done
Xvfb ":$DISPLAY_NUMBER" -screen 0 1280x800x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
PIDS+=("$!")
export DISPLAY=":$DISPLAY_NUMBER"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

echo "Preparing a Wine prefix in $WINEPREFIX"
# A server kept running makes each program's start cost tens of milliseconds, not a second.
mkdir -p "$WINEPREFIX"
LD_PRELOAD=$WORK/wine_pty_lines.so wineserver -p >/dev/null 2>&1
LD_PRELOAD=$WORK/wine_pty_lines.so wineboot -i >/dev/null 2>&1
COM=COM7
COM_LINK=$WINEPREFIX/dosdevices/com7

FAILED=()
result() { # name status
    if [ "$2" -eq 0 ]; then echo "PASS $1"; else echo "FAIL $1"; FAILED+=("$1"); fi
}

# Starts a peer behind the COM port: the simulator with options, or "echo".
start_peer() {
    rm -f "$COM_LINK"
    if [ "$1" = echo ]; then
        python3 tests/windows/pty_echo.py "$COM_LINK" >"$WORK/peer.log" 2>&1 &
    else
        "$SIM" "$@" --link "$COM_LINK" >"$WORK/peer.log" 2>&1 &
    fi
    PEER=$!
    PIDS+=("$PEER")
    for _ in $(seq 100); do [ -L "$COM_LINK" ] && return 0; sleep 0.1; done
    echo "the peer did not start: $(cat "$WORK/peer.log")" >&2
    return 1
}
stop_peer() { kill "$PEER" 2>/dev/null || true; wait "$PEER" 2>/dev/null || true; rm -f "$COM_LINK"; }

serial_case() { # name peer filter [sim options...]
    local name=$1 peer=$2 filter=$3 log
    shift 3
    log=$WORK/serial-$(echo "$name" | tr -c 'a-zA-Z0-9\n' '-').log
    local mode=$peer
    case $peer in stream*) mode=stream ;; esac
    if [ "$peer" = echo ]; then start_peer echo; else start_peer ac "$@"; fi
    local status=0
    KUVAR_TEST_COM=$COM KUVAR_TEST_PEER=$mode KUVAR_TEST_FRAME_LOG="$(to_win "$WORK/frames.log")" \
        timeout 180 bash -c "LD_PRELOAD=$WORK/wine_pty_lines.so wine \
        '$BUILD_DIR/tests/serial/kuvar_serial_win_tests.exe' --gtest_filter='$filter'" \
        >"$log" 2>&1 || status=$?
    # Cases skipped for want of their peer are no pass.
    grep -q "\[  PASSED  \] 0 tests" "$log" && status=1
    stop_peer
    result "serial: $name" $status
    [ $status -eq 0 ] || tail -30 "$log"
}

if [[ " $STAGES " == *" serial "* ]]; then
    status=0
    wine_run "$BUILD_DIR/tests/serial/kuvar_serial_win_tests.exe" \
        --gtest_filter='Win32DevicePath.*:Win32Backend.*:*AMissingPort*:TRxStepRule*:*Rx*Rule*' \
        >"$WORK/pure.log" 2>&1 || status=$?
    result "serial: names, messages and rules" $status
    [ $status -eq 0 ] || tail -30 "$WORK/pure.log"
    serial_case "the rate set and the module's answer" sim '*TheModuleAnswersOnlyAtItsRate:*ABusyPort*'
    serial_case "bytes both ways" echo '*BytesGoOutAndComeBack*'
    for rate in 850 10000; do
        rm -f "$WORK/frames.log"
        serial_case "stream at $rate frames/s" stream '*StreamFrames*' --stream --flood "$rate" \
            --log-frames "$WORK/frames.log"
    done
    serial_case "hang-up" hangup '*AHangUp*' --stream --hangup-secs 2
fi

if [[ " $STAGES " == *" qt "* ]]; then
    for t in base/kuvar_base_tests protocol/kuvar_protocol_tests widgets/kuvar_widgets_tests charts/kuvar_charts_tests \
             modules/kuvar_modules_tests app/kuvar_app_tests; do
        exe=$BUILD_DIR/tests/$t.exe
        [ -f "$exe" ] || { result "$t (not built)" 1; continue; }
        status=0
        WINEQT_QPA_PLATFORM=offscreen timeout 900 bash -c \
            "LD_PRELOAD=$WORK/wine_pty_lines.so wine '$exe' -platform offscreen" \
            >"$WORK/$(basename "$t").log" 2>&1 || status=$?
        result "$t (offscreen)" $status
        [ $status -eq 0 ] || grep -E "FAILED|Failure" "$WORK/$(basename "$t").log" | head -20
    done
fi

if [[ " $STAGES " == *" e2e "* ]]; then
    # The program's folder as the package lays it out: kuvar.exe with its pictures, writable.
    APPDIR=$WORK/app
    mkdir -p "$APPDIR"
    cp "$BUILD_DIR/bin/kuvar.exe" "$BUILD_DIR/tests/windows/kuvar_windows_e2e_tests.exe" \
        resources/on.bmp resources/off.bmp "$APPDIR/"
    status=0
    out=$(wine_run "$APPDIR/kuvar.exe" --version 2>&1 | tr -d '\r') || status=$?
    echo "$out" | head -1 | grep -q "^kuvar " || status=1
    result "kuvar.exe --version: $(echo "$out" | head -1)" $status

    start_peer ac
    status=0
    KUVAR_TEST_COM=$COM timeout 300 bash -c \
        "LD_PRELOAD=$WORK/wine_pty_lines.so wine '$APPDIR/kuvar_windows_e2e_tests.exe'" \
        >"$WORK/e2e.log" 2>&1 || status=$?
    grep -q "\[  PASSED  \] 1 test" "$WORK/e2e.log" || status=1
    stop_peer
    result "the window end to end on $COM" $status
    [ $status -eq 0 ] || tail -40 "$WORK/e2e.log"

    # The window streaming from the attitude module, pictured from Wine's screen.
    if [ -n "$SHOT" ]; then
        start_peer gy --interval 20
        rm -f "$APPDIR/UserSet.dat" "$WORK/shot.png"
        status=0
        KUVAR_TEST_COM=$COM KUVAR_TEST_SHOT="$(to_win "$WORK/shot.png")" timeout 300 bash -c \
            "LD_PRELOAD=$WORK/wine_pty_lines.so wine '$APPDIR/kuvar_windows_e2e_tests.exe' \
             --gtest_filter='*Picture*'" >"$WORK/shot.log" 2>&1 || status=$?
        [ -s "$WORK/shot.png" ] || status=1
        stop_peer
        result "the window pictured on the GY page" $status
        if [ $status -eq 0 ]; then
            mkdir -p "$(dirname "$SHOT")"
            cp "$WORK/shot.png" "$SHOT"
            echo "Screenshot: $SHOT"
        else
            tail -20 "$WORK/shot.log"
        fi
    fi
fi

if [[ " $STAGES " == *" package "* ]]; then
    SETUP=$(ls "$BUILD_DIR"/package/kuvar-*-setup.exe 2>/dev/null | head -n 1 || true)
    if [ -z "$SETUP" ]; then
        result "installer (not built)" 1
    else
        status=0
        target=$WINEPREFIX/drive_c/kuvar-setup-test
        menu=$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/"Start Menu"/Programs
        timeout 300 wine "$SETUP" /S /CurrentUser '/D=C:\kuvar-setup-test' || status=$?
        [ -f "$target/kuvar.exe" ] && [ -f "$target/platforms/qwindows.dll" ] || status=1
        ls "$menu"/KUVAR.lnk >/dev/null 2>&1 || status=1
        echo "operator's settings" >"$target/UserSet.dat"
        mkdir -p "$target/recordings" && echo data >"$target/recordings/run1.csv"
        # The uninstaller runs from a copy of itself and returns at once: wait for its work.
        timeout 300 wine "C:\\kuvar-setup-test\\uninstall.exe" /S /CurrentUser || status=$?
        for _ in $(seq 300); do [ -f "$target/kuvar.exe" ] || break; sleep 0.2; done
        sleep 1
        [ ! -e "$target/kuvar.exe" ] && [ ! -e "$target/Qt6Core.dll" ] && [ ! -e "$target/platforms" ] ||
            status=1
        [ -f "$target/UserSet.dat" ] && [ -f "$target/recordings/run1.csv" ] || status=1
        ! ls "$menu"/KUVAR.lnk >/dev/null 2>&1 || status=1
        result "installer: install, Start menu, uninstall keeping UserSet.dat" $status
        [ $status -eq 0 ] || ls -la "$target"
    fi
fi

if [ ${#FAILED[@]} -gt 0 ]; then
    echo "${#FAILED[@]} failed: ${FAILED[*]}"
    exit 1
fi
echo "All Windows tests passed"
