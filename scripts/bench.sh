#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the benchmarks (Release, in build-bench/), runs them and writes BENCHMARKS.md.
#   scripts/bench.sh            everything: a few minutes, and the long flood below
#   BENCH_SECONDS=20 scripts/bench.sh   longer streaming runs
#   BENCH_FLOOD_FRAMES=20000000 (the default) floods the window with that many frames while it
#   records them (about 25 minutes at 13,000 frames a second); 0 leaves the long flood out,
#   "reuse" takes the figures of the last one (build-bench/bench-out/flood.txt).
#   BENCH_PEERS=0 leaves out the peer comparison (the window against a bare C reader of the same
#   pseudo-terminal, and against GTKTerm and CuteCom where they are installed, at 850, 20,000 and
#   50,000 frames a second, 3 runs each, and the window with its streaming views hidden, which
#   gives what it costs beneath its paints); "scripts/bench.sh peers" runs only that and prints
#   its table (build-bench/bench-out/peers.md).
#   BENCH_BUILD_TYPE=RelWithDebInfo builds with symbols for a profile (default Release).
# The raw figures of every run stay in build-bench/bench-out/.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-bench"
seconds="${BENCH_SECONDS:-12}"
flood_frames="${BENCH_FLOOD_FRAMES:-20000000}"
export QT_QPA_PLATFORM=offscreen

peers_only=0
if [ "${1:-}" = peers ]; then peers_only=1; fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="${BENCH_BUILD_TYPE:-Release}" -DKUVAR_BENCHMARKS=ON \
    >/dev/null
cmake --build "$build" -j2 --target kuvar_micro_bench kuvar_stream_bench kuvar_log_bench kuvar_drive \
    kuvar-sim kuvar_pty_reader peer_modem_lines

out="$build/bench-out"
mkdir -p "$out"

# The window against a bare C reader of the same stream: the same simulator, the same frames,
# one program at a time on the otherwise idle pseudo-terminal. The window runs on Xvfb when there
# is one (as on a desktop), else offscreen. Each figure is the least of 3 runs: other work on the
# machine only ever adds to a run.
peer_rates="850 20000 50000"
peer_runs=3
# The simulator's line for a rate: 850 frames/s is the module's fastest line (256000 baud); faster
# streams keep the window's rate agreement at 4,000,000 and let the line carry 20,000,000 bits/s.
peer_line() { if [ "$1" -le 850 ]; then echo "256000 0"; else echo "4000000 20000000"; fi; }
# An Xvfb of its own in folder $1: prints its process and display (":N"), or nothing.
start_xvfb() {
    command -v Xvfb >/dev/null || return 0
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$1/display" >/dev/null 2>&1 &
    local pid=$!
    for _ in $(seq 100); do [ -s "$1/display" ] && break; sleep 0.05; done
    echo "$pid :$(head -1 "$1/display" 2>/dev/null)"
}
stop_xvfb() { kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }
# With a third argument "floor" the views that a stream repaints are hidden: they take every frame
# but never paint, which measures what the window costs beneath its paints (peer-floor-*.txt).
run_window() { # rate run [floor], or "gy" run [floor]: the GY page with its indicator at its fastest line
    local line wire dir xvfb display kind=window
    local args=(--seconds "$seconds" --idle-seconds 1 --fill-log 1)
    if [ "${3:-}" = floor ]; then
        kind=floor
        args+=(--hide chart,log,displays,indicator)
    fi
    if [ "$1" = gy ]; then
        args+=(--module gy --flood 1000 --sim-baud 115200 --baud 115200)
    else
        read -r line wire <<<"$(peer_line "$1")"
        args+=(--flood "$1" --sim-baud "$line" --baud 256000)
        if [ "$wire" -gt 0 ]; then args+=(--line-rate "$line" --wire-rate "$wire"); fi
    fi
    dir=$(mktemp -d)
    read -r xvfb display <<<"$(start_xvfb "$dir")"
    if [ -n "${xvfb:-}" ]; then
        # The X server's time for the window's paints is measured too, as for the terminals.
        DISPLAY="$display" QT_QPA_PLATFORM=xcb "$build/bench/kuvar_stream_bench" "${args[@]}" \
            --xserver-pid "$xvfb" >"$out/peer-$kind-$1-$2.txt" 2>/dev/null || true
        stop_xvfb "$xvfb"
    else
        "$build/bench/kuvar_stream_bench" "${args[@]}" >"$out/peer-$kind-$1-$2.txt" 2>/dev/null || true
    fi
    rm -rf "$dir"
}
run_reader() { # rate run
    local line wire dir
    read -r line wire <<<"$(peer_line "$1")"
    dir=$(mktemp -d)
    local args=(ac --stream --flood "$1" --baud "$line" --link "$dir/ac")
    if [ "$wire" -gt 0 ]; then args+=(--wire-rate "$wire"); fi
    "$build/bin/kuvar-sim" "${args[@]}" >"$dir/link" 2>"$dir/sim.err" &
    local sim=$!
    for _ in $(seq 50); do [ -s "$dir/link" ] && break; sleep 0.1; done
    "$build/bench/kuvar_pty_reader" "$(head -1 "$dir/link")" "$line" "$seconds" \
        >"$out/peer-reader-$1-$2.txt" 2>&1 || true
    kill "$sim" 2>/dev/null || true
    wait "$sim" 2>/dev/null || true
    rm -rf "$dir"
}
# Serial terminals from the distribution on the same stream, each alone on an Xvfb of its own, as
# a user would watch the module with them. The measured interval starts peer_settle s after the
# terminal has opened the port and lasts as long as the bare reader's; its CPU is the change of the
# process's user and system time (all threads) over that wall time. Whether it keeps up is told by
# the simulator: what the terminal does not read fills the pseudo-terminal and the simulator's
# driver-sized buffer, and what does not fit there is lost and counted.
peer_terms="gtkterm cutecom"
peer_settle=2
peer_frame_bytes=30 # kuvar-sim's AC frames
peer_shim="$build/bench/peer_modem_lines.so"
peer_term_name() { case $1 in gtkterm) echo GTKTerm ;; cutecom) echo CuteCom ;; *) echo "$1" ;; esac; }
# Why a terminal cannot run here, or nothing.
peer_term_missing() {
    command -v "$1" >/dev/null || { echo "not installed"; return; }
    command -v Xvfb >/dev/null || { echo "needs Xvfb"; return; }
    [ -f "$peer_shim" ] || { echo "needs $peer_shim"; return; }
    if [ "$1" = cutecom ] && ! command -v xdotool >/dev/null; then echo "needs xdotool"; fi
}
peer_ticks() { # pid: user + system clock ticks of the process, all its threads
    sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | awk '{ print $12 + $13 }' || true
}
peer_rss_kb() { awk '$1 == "VmRSS:" { print $2 }' "/proc/$1/status" 2>/dev/null || true; }
peer_holds() { # pid device: whether the process has the device open
    local f
    for f in /proc/"$1"/fd/*; do
        if [ "$(readlink "$f" 2>/dev/null)" = "$2" ]; then return 0; fi
    done
    return 1
}
peer_gtkterm_config() { # file port speed: its configuration as it writes it, lines shown at each CR
    cat >"$1" <<EOF
[default]
port	= $2
speed	= $3
bits	= 8
stopbits	= 1
parity	= none
flow	= none
wait_delay	= 0
wait_char	= -1
rs485_rts_time_before_tx	= 30
rs485_rts_time_after_tx	= 30
echo	= False
crlfauto	= True
timestamp	= False
font	= "Monospace 12"
term_block_cursor	= True
term_rows	= 80
term_columns	= 25
term_scrollback	= 10000
term_visual_bell	= True
term_foreground_red	= 0.660000
term_foreground_blue	= 0.660000
term_foreground_green	= 0.660000
term_foreground_alpha	= 1.000000
term_background_red	= 0.000000
term_background_blue	= 0.000000
term_background_green	= 0.000000
term_background_alpha	= 1.000000
EOF
}
run_term() { # terminal rate run
    local term=$1 rate=$2 run=$3 line wire baud
    read -r line wire <<<"$(peer_line "$rate")"
    baud=$line
    if [ "$term" = gtkterm ]; then
        # GTKTerm sets rates off its list through a serial driver's divisor, which a
        # pseudo-terminal lacks: it agrees on a rate of its list, the line carries the same bits.
        if [ "$line" -le 256000 ]; then baud=230400; else baud=2000000; fi
        if [ "$wire" -eq 0 ]; then wire=$line; fi
    fi
    local dir res="$out/peer-$term-$rate-$run.txt"
    dir=$(mktemp -d)
    mkdir -p "$dir/home" "$dir/config" "$dir/run"
    chmod 700 "$dir/run"
    rm -f "$res"

    local xvfb display
    read -r xvfb display <<<"$(start_xvfb "$dir")"
    # Until the terminal opens the port something reads it, so that the simulator's count of lost
    # bytes is the terminal's alone. It stops just before: two readers of one pseudo-terminal make
    # reads that find nothing, which CuteCom takes for an error of the port.
    (
        for _ in $(seq 500); do [ -e "$dir/ac" ] && exec cat "$dir/ac"; sleep 0.01; done
    ) >/dev/null 2>&1 &
    local drain=$!
    local args=(ac --stream --flood "$rate" --baud "$baud" --link "$dir/ac")
    if [ "$wire" -gt 0 ]; then args+=(--wire-rate "$wire"); fi
    "$build/bin/kuvar-sim" "${args[@]}" >"$dir/link" 2>"$dir/sim.err" &
    local sim=$!
    for _ in $(seq 50); do [ -s "$dir/link" ] && break; sleep 0.1; done
    local pty
    pty=$(readlink -f "$dir/ac" 2>/dev/null || true)

    local env=(env HOME="$dir/home" XDG_CONFIG_HOME="$dir/config" XDG_RUNTIME_DIR="$dir/run"
        DISPLAY="$display" NO_AT_BRIDGE=1 DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/no-bus"
        LD_PRELOAD="$peer_shim")
    local pid=""
    case $term in
    gtkterm)
        peer_gtkterm_config "$dir/config/.gtktermrc" "$dir/ac" "$baud"
        "${env[@]}" gtkterm --port "$dir/ac" --speed "$baud" >"$dir/term.log" 2>&1 &
        pid=$!
        # Its device monitor closes at start a port the system's device list lacks (a
        # pseudo-terminal); SIGUSR1 opens it again once its handler is in (SigCgt, signal 10).
        local caught
        for _ in $(seq 100); do
            caught=$(awk '$1 == "SigCgt:" { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
            if [ -z "$caught" ] || (((16#$caught >> 9) & 1)); then break; fi
            sleep 0.1
        done
        kill "$drain" 2>/dev/null || true
        kill -USR1 "$pid" 2>/dev/null || true
        ;;
    cutecom)
        # A session on the link, lines ended by CR as the module's are (with its default, LF, the
        # stream is one paragraph that grows without end and the view stays at its start).
        mkdir -p "$dir/config/CuteCom"
        printf '[CuteCom]\nsession=bench\nLineTerminator=1\n\n[sessions]\n1\\name=bench\n1\\Device=%s\n1\\BaudRate=%s\nsize=1\n' \
            "$dir/ac" "$baud" >"$dir/config/CuteCom/CuteCom5.conf"
        "${env[@]}" QT_QPA_PLATFORM=xcb cutecom --session bench >"$dir/term.log" 2>&1 &
        pid=$!
        # It opens the session's device at its Open button only (Alt+O).
        local win
        win=$(DISPLAY="$display" timeout 10 xdotool search --sync --onlyvisible --name '^CuteCom - ' \
            2>/dev/null | head -1 || true)
        if [ -n "$win" ]; then
            DISPLAY="$display" xdotool windowfocus --sync "$win" >/dev/null 2>&1 || true
            kill "$drain" 2>/dev/null || true
            DISPLAY="$display" xdotool key alt+o >/dev/null 2>&1 || true
        fi
        ;;
    esac
    local opened=0
    for _ in $(seq 50); do
        if [ -n "$pty" ] && peer_holds "$pid" "$pty"; then opened=1; break; fi
        if [ ! -d "/proc/$pid" ]; then break; fi
        sleep 0.1
    done
    kill "$drain" 2>/dev/null || true
    wait "$drain" 2>/dev/null || true

    local t0="" t1="" c0="" c1="" x0="" x1="" m0="" m1="" held=0
    if [ "$opened" = 1 ]; then
        sleep "$peer_settle"
        t0=$(date +%s.%N) c0=$(peer_ticks "$pid") x0=$(peer_ticks "$xvfb")
        m0=$(peer_rss_kb "$pid")
        sleep "$seconds"
        t1=$(date +%s.%N) c1=$(peer_ticks "$pid") x1=$(peer_ticks "$xvfb")
        m1=$(peer_rss_kb "$pid")
        if peer_holds "$pid" "$pty"; then held=1; fi
        # What it showed at the end of the first run, and how much of the screen changed in a second.
        if [ "$run" = 1 ] && command -v import >/dev/null; then
            DISPLAY="$display" import -window root "$dir/before.png" >/dev/null 2>&1 || true
            sleep 1
            DISPLAY="$display" import -window root "$out/peer-$term-$rate.png" >/dev/null 2>&1 || true
            if command -v compare >/dev/null; then
                compare -metric AE "$dir/before.png" "$out/peer-$term-$rate.png" null: 2>"$dir/changed" || true
            fi
        fi
    fi
    # The simulator first: what it counts as lost after the terminal stopped reading is not the
    # terminal's.
    kill "$sim" 2>/dev/null || true
    wait "$sim" 2>/dev/null || true
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    stop_xvfb "$xvfb"

    {
        echo "term_port_opened $opened"
        echo "term_port_held $held"
        echo "term_agreed_rate $baud"
        if [ "$held" = 1 ]; then
            awk -v t0="$t0" -v t1="$t1" -v c0="$c0" -v c1="$c1" -v x0="$x0" -v x1="$x1" -v m0="$m0" \
                -v m1="$m1" -v hz="$(getconf CLK_TCK)" 'BEGIN {
                    s = t1 - t0
                    printf "term_seconds %.2f\n", s
                    printf "term_cpu_percent %.2f\n", (c1 - c0) / hz / s * 100
                    printf "term_xvfb_cpu_percent %.2f\n", (x1 - x0) / hz / s * 100
                    printf "term_rss_growth_kb %d\n", m1 - m0 }'
            if [ -s "$dir/changed" ]; then echo "term_screen_pixels_changed_in_1s $(head -c 20 "$dir/changed")"; fi
            awk -v fb="$peer_frame_bytes" '/ measurement frames .* bytes lost/ {
                for (i = 1; i <= NF; ++i) {
                    if ($i == "sent") n = $(i + 1)
                    if ($i == "bytes" && $(i + 1) == "lost") l = $(i - 1) }
                printf "sim_frames_sent %d\nsim_bytes_lost %d\n", n, l
                if (n > 0) printf "term_lost_percent_of_stream %.2f\n", l / (n * fb) * 100 }' "$dir/sim.err"
        fi
    } >"$res"
    cp "$dir/term.log" "$out/peer-$term-$rate-$run.log" 2>/dev/null || true
    rm -rf "$dir"
}
least() { # key files...: the least value of key over the files
    local key=$1
    shift
    awk -v k="$key" '$1 == k && (best == "" || $2 + 0 < best + 0) { best = $2 } END { print (best == "" ? "-" : best) }' "$@"
}
most() {
    local key=$1
    shift
    awk -v k="$key" '$1 == k && (best == "" || $2 + 0 > best + 0) { best = $2 } END { print (best == "" ? "-" : best) }' "$@"
}
# A terminal's row of the peers table for one rate: least CPU of the runs that held the port and
# of its X server, whether it kept up in all of them (else the worst share of the stream lost),
# and its CPU over the reader's.
peer_term_row() { # term rate reader-cpu
    local files=("$out"/peer-"$1"-"$2"-*.txt)
    local name
    name=$(peer_term_name "$1")
    if [ ! -e "${files[0]}" ]; then
        echo "| $2 | $name | - | - | - | - |"
        return
    fi
    local c x kept
    c=$(least term_cpu_percent "${files[@]}")
    x=$(least term_xvfb_cpu_percent "${files[@]}")
    kept=$(awk '$1 == "term_port_held" { ++runs; held += $2 } $1 == "sim_bytes_lost" && $2 > 0 { ++behind }
        $1 == "term_lost_percent_of_stream" && $2 + 0 > worst + 0 { worst = $2 }
        END {
            if (held == 0) { print "-"; exit }
            if (behind == 0) printf "yes"
            else printf "no: up to %s %% of the stream lost, in %d of %d runs", worst, behind, held
            if (held < runs) printf " (%d of %d runs kept the port open)", held, runs
            print "" }' "${files[@]}")
    echo "| $2 | $name | $c$([ "$c" = - ] || echo " %") | $x$([ "$x" = - ] || echo " %") | $kept | $(ratio_of "$c" "$3") |"
}
ratio_of() { awk -v a="$1" -v b="$2" 'BEGIN { if (a != "-" && b + 0 > 0) printf "%.1f", a / b; else print "-" }'; }
peer_bench() {
    local terms="" names="" left="" packages="" term why
    for term in $peer_terms; do
        why=$(peer_term_missing "$term")
        if [ -z "$why" ]; then
            terms+=" $term"
            names+=", $(peer_term_name "$term")"
            continue
        fi
        left+="$(peer_term_name "$term") was left out: $why."$'\n'
        echo "peer comparison: $(peer_term_name "$term") left out: $why"
        if ! command -v "$term" >/dev/null; then packages+=" $term"; fi
    done
    if ! command -v Xvfb >/dev/null; then packages+=" xvfb"; fi
    if [[ " $peer_terms " == *" cutecom "* ]] && ! command -v xdotool >/dev/null; then packages+=" xdotool"; fi
    if [ -n "$packages" ]; then echo "peer comparison: sudo apt-get install$packages would bring them in"; fi
    rm -f "$out"/peer-*.txt
    echo "peer comparison: the window, a bare reader$names at $peer_rates frames/s, $peer_runs runs each..."
    for rate in $peer_rates; do
        for run in $(seq "$peer_runs"); do
            run_window "$rate" "$run"
            run_window "$rate" "$run" floor
            run_reader "$rate" "$run"
            for term in $terms; do run_term "$term" "$rate" "$run"; done
        done
    done
    for run in $(seq "$peer_runs"); do
        run_window gy "$run"
        run_window gy "$run" floor
    done
    {
        echo "| frames/s | window CPU | window frames lost (most of $peer_runs runs) | window answers within, p95 (most) | window CPU beneath its paints | bare reader CPU | CPU ratio, window / reader |"
        echo "|---|---|---|---|---|---|---|"
        for rate in $peer_rates; do
            local w r
            w=$(least cpu_percent "$out"/peer-window-"$rate"-*.txt)
            r=$(least reader_cpu_percent "$out"/peer-reader-"$rate"-*.txt)
            echo "| $rate | $w % | $(most frames_lost "$out"/peer-window-"$rate"-*.txt) | $(most ui_answer_p95_ms "$out"/peer-window-"$rate"-*.txt) ms | $(least cpu_percent "$out"/peer-floor-"$rate"-*.txt) % | $r % | $(ratio_of "$w" "$r") |"
        done
        echo
        echo "\"Beneath its paints\": the same run with the chart, the log, the displays and the indicator"
        echo "hidden, each still taking every frame: the receive steps, the frame handling, the log's"
        echo "document and the chart's layout, with nothing drawn."
        echo
        echo "| frames/s | program | CPU | its X server's CPU | keeps up | CPU ratio to the bare reader |"
        echo "|---|---|---|---|---|---|"
        for rate in $peer_rates; do
            local w x lost r term
            w=$(least cpu_percent "$out"/peer-window-"$rate"-*.txt)
            x=$(least xserver_cpu_percent "$out"/peer-window-"$rate"-*.txt)
            lost=$(most frames_lost "$out"/peer-window-"$rate"-*.txt)
            r=$(least reader_cpu_percent "$out"/peer-reader-"$rate"-*.txt)
            echo "| $rate | this window | $w % | $x$([ "$x" = - ] || echo " %") | $([ "$lost" = 0 ] && echo yes || echo "no: $lost frames lost") | $(ratio_of "$w" "$r") |"
            for term in $peer_terms; do peer_term_row "$term" "$rate" "$r"; done
        done
        echo
        local gw gx gfps
        gw=$(least cpu_percent "$out"/peer-window-gy-*.txt)
        gx=$(least xserver_cpu_percent "$out"/peer-window-gy-*.txt)
        gfps=$(most frames_per_second "$out"/peer-window-gy-*.txt)
        echo "The window on the GY page (the attitude indicator, chart, displays and log live), $gfps frames/s at"
        echo "115200 baud, least of $peer_runs runs: $gw % and its X server $gx $([ "$gx" = - ] || echo "%"),"
        echo "$(most frames_lost "$out"/peer-window-gy-*.txt) frames lost (most of the runs)."
        echo "Beneath its paints on that page: $(least cpu_percent "$out"/peer-floor-gy-*.txt) %."
        if [ -n "$left" ]; then
            echo
            printf '%s' "$left"
        fi
    } >"$out/peers.md"
}
if [ "$peers_only" = 1 ]; then
    peer_bench
    cat "$out/peers.md"
    exit 0
fi
if [ "$flood_frames" != reuse ]; then rm -f "$out/flood.txt"; fi

echo "micro-benchmarks..."
"$build/bench/kuvar_micro_bench" --benchmark_min_time=0.3s --benchmark_repetitions=5 \
    --benchmark_format=csv \
    >"$out/micro.csv" 2>"$out/micro.err"

echo "stream at the line rate (850 frames/s, 256000 baud)..."
"$build/bench/kuvar_stream_bench" --flood 850 --sim-baud 256000 --baud 256000 \
    --seconds "$seconds" --idle-seconds 5 >"$out/line.txt" 2>"$out/line.err"
echo "stream as fast as the pseudo-terminal allows..."
"$build/bench/kuvar_stream_bench" --flood 100000 --sim-baud 4000000 --baud 256000 \
    --line-rate 4000000 --seconds "$seconds" --idle-seconds 1 >"$out/fast.txt" 2>"$out/fast.err"
echo "GY page, angles at its fastest line (115200 baud)..."
"$build/bench/kuvar_stream_bench" --module gy --flood 1000 --sim-baud 115200 --baud 115200 \
    --seconds "$seconds" --idle-seconds 1 >"$out/gy.txt" 2>"$out/gy.err"
echo "stream at the line rate with a recording running..."
"$build/bench/kuvar_stream_bench" --flood 850 --sim-baud 256000 --baud 256000 \
    --seconds "$seconds" --idle-seconds 1 --record 1 >"$out/rec.txt" 2>"$out/rec.err"
echo "export of 20,000,000 points to CSV while the stream goes on..."
"$build/bench/kuvar_stream_bench" --flood 850 --sim-baud 256000 --baud 256000 \
    --seconds 60 --idle-seconds 1 --export-prefill 20000000 >"$out/export.txt" 2>"$out/export.err"
if [ "$flood_frames" != reuse ] && [ "$flood_frames" -gt 0 ]; then
    echo "flood of $flood_frames frames into a recording (long)..."
    BUILD_DIR="$build" SOAK_SECONDS=100000 SOAK_REPORT_SECONDS=10 SOAK_RATE=100000 \
        SOAK_LINE_RATE=4000000 SOAK_FRAMES="$flood_frames" SOAK_RECORD=1 \
        "$root/scripts/soak.sh" >"$out/flood.txt" 2>"$out/flood.err" || true
fi

if [ "${BENCH_PEERS:-1}" != 0 ]; then peer_bench; else rm -f "$out/peers.md"; fi

echo "receive log under 64 KiB replies..."
"$build/bench/kuvar_log_bench" --replies 10000 --size 65536 --each 20 >"$out/log.txt" 2>"$out/log.err"

# One figure of a stream run ("-" where the run did not give it).
fig() { awk -v k="$2" '$1 == k { v = $2 } END { print (v == "" ? "-" : v) }' "$out/$1.txt" 2>/dev/null || echo -; }
# CPU time per iteration of a micro-benchmark, the least of its repetitions, in µs: the other
# work of the machine only ever adds to a run.
micro() {
    awk -F, -v n="\"$1\"" '$1 == n {
        t = $4; u = $5; gsub(/"/, "", u)
        if (u == "ns") t /= 1000; else if (u == "ms") t *= 1000; else if (u == "s") t *= 1e6
        if (best == "" || t < best) best = t }
        END { printf "%.3f", best }' "$out/micro.csv"
}
# "met" or "missed": value, comparison, limit.
verdict() { awk -v v="$1" -v op="$2" -v l="$3" 'BEGIN {
    if (v == "-" || v == "") { print "not measured"; exit }
    ok = (op == "<" ? v < l : op == ">=" ? v >= l : op == "==" ? v == l : 0)
    print (ok ? "met" : "**missed**") }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

ac1k=$(micro "BM_AcFrame/1000"); ac3m=$(micro "BM_AcFrame/3000000")
gy1k=$(micro "BM_GyFrame/1000"); gy3m=$(micro "BM_GyFrame/3000000")
rep1k=$(micro "BM_ChartRepaint/1000"); rep3m=$(micro "BM_ChartRepaint/3000000")
rep20m=$(micro "BM_ChartRepaint/20000000"); repDrift=$(ratio "$rep20m" "$rep1k")
recCpu=$(fig rec cpu_percent); recLost=$(fig rec frames_lost); recMissing=$(fig rec recording_frames_missing)
exportSec=$(fig export export_seconds); exportRows=$(fig export export_rows)
exportShown=$(fig export export_progress_shown); exportLost=$(fig export frames_lost)
exportWritten=$(fig export export_written)
floodFrames=$(fig flood soak_points); floodMissing=$(fig flood soak_recording_missing)
floodAnon1m=$(fig flood soak_rss_anon_kb_after_1m); floodAnonLast=$(fig flood soak_rss_anon_kb_last)
floodGrowth=$(fig flood soak_rss_anon_mb_per_million); floodCpu=$(fig flood soak_cpu_percent)
floodAnonMb=$(awk -v k="$floodAnonLast" 'BEGIN { if (k == "-") print "-"; else printf "%.1f", k / 1024 }')
ind=$(micro "BM_IndicatorRepaint")
acDrift=$(ratio "$ac3m" "$ac1k"); gyDrift=$(ratio "$gy3m" "$gy1k")
fastFps=$(fig fast frames_per_second); fastLost=$(fig fast frames_lost)
lineCpu=$(fig line cpu_percent); lineLost=$(fig line frames_lost)
med=$(fig line latency_median_ms); p99=$(fig line latency_p99_ms)
mem=$(fig fast rss_mb_per_million_frames); idle=$(fig line idle_cpu_percent)
startup=$(fig line startup_ms)
gyCpu=$(fig gy cpu_percent); gyLost=$(fig gy frames_lost); gyFps=$(fig gy frames_per_second)
lineUs=$(awk -v c="$(fig line cpu_seconds_per_1000_frames)" 'BEGIN { printf "%.0f", c * 1000 }')

cpu_model=$(lscpu | sed -n 's/^Model name: *//p' | head -1)
cores=$(nproc)
memory=$(free -h | awk '/^Mem:/ { print $2 }')

{
    echo "# KUVAR viewer benchmarks"
    echo
    echo "Written by \`scripts/bench.sh\` on $(date -u '+%Y-%m-%d %H:%M UTC') from commit"
    echo "$(git -C "$root" rev-parse --short HEAD) (Release build, \`QT_QPA_PLATFORM=offscreen\`)."
    echo
    echo "Machine: $cpu_model, $cores cores, $memory memory; load average at the end"
    echo "$(cut -d' ' -f1-3 /proc/loadavg) (other work shares this machine, so CPU figures vary by"
    echo "a few points from run to run)."
    echo
    echo "## Targets"
    echo
    echo "| what | target | measured | |"
    echo "|---|---|---|---|"
    echo "| frames per second shown, none lost, offscreen, no line limit | 10,000 or more | $fastFps frames/s, $fastLost lost | $(verdict "$fastFps" ">=" 10000) |"
    echo "| CPU of the window at 850 frames/s | under 15 % of one core | $lineCpu %, $lineLost lost | $(verdict "$lineCpu" "<" 15) |"
    echo "| frame written to value on the display, median | under 5 ms | $med ms | $(verdict "$med" "<" 5) |"
    echo "| frame written to value on the display, 99th percentile | under 20 ms | $p99 ms | $(verdict "$p99" "<" 20) |"
    echo "| cost per AC frame at 3,000,000 points against 1,000 | within 10 % | $ac3m µs / $ac1k µs = $acDrift | $(verdict "$acDrift" "<" 1.10) |"
    echo "| cost per GY frame at 3,000,000 points against 1,000 | within 10 % | $gy3m µs / $gy1k µs = $gyDrift | $(verdict "$gyDrift" "<" 1.10) |"
    echo "| resident memory per 1,000,000 frames of history | under 100 MB | $mem MB (fast run, after the log is full) | $(verdict "$mem" "<" 100) |"
    echo "| CPU with the port open and no stream | under 0.5 % of one core | $idle % | $(verdict "$idle" "<" 0.5) |"
    echo "| start-up to a window on screen | under 1 s | $startup ms | $(verdict "$startup" "<" 1000) |"
    echo "| one chart repaint, 1,000-point window over 3 × 3,000,000 points | under 5 ms | $(awk -v t="$rep3m" 'BEGIN{printf "%.2f", t/1000}') ms | $(verdict "$rep3m" "<" 5000) |"
    echo "| three indicator setters and the repaint | under 1 ms | $ind µs | $(verdict "$ind" "<" 1000) |"
    echo "| CPU of the window on the GY page at its fastest line, 115200 baud | (as at 850 frames/s) under 15 % | $gyCpu % at $gyFps frames/s, $gyLost lost | $(verdict "$gyCpu" "<" 15) |"
    echo "| anonymous resident memory (RssAnon) growth per 1,000,000 frames, after the first 1,000,000 | under 2 MB | $floodGrowth MB ($floodFrames-frame flood, recording) | $(verdict "$floodGrowth" "<" 2) |"
    echo "| anonymous resident memory after 20,000,000 frames (kuvar-sim flood) | under 250 MB | $floodAnonMb MB after $floodFrames frames | $(verdict "$floodAnonMb" "<" 250) |"
    echo "| CPU at 850 frames/s with a recording running | under 15 % of one core, as without one | $recCpu % ($lineCpu % without), $recLost lost, $recMissing missing from the file | $(verdict "$recCpu" "<" 15) |"
    echo "| frames lost between the line and the recording file, 20,000,000-frame flood | 0 | $floodMissing of $floodFrames | $(verdict "$floodMissing" "==" 0) |"
    echo "| export of 20,000,000 points to CSV | under 60 s, a progress dialog that can be cancelled, the window streaming meanwhile | $exportSec s for $exportRows rows (written $exportWritten, progress dialog shown $exportShown, $exportLost frames lost meanwhile) | $(verdict "$exportSec" "<" 60) |"
    echo "| chart replot with a 1,000-point window after 20,000,000 frames, against after 1,000 | within 10 % | $(awk -v t="$rep20m" 'BEGIN{printf "%.3f", t/1000}') ms / $(awk -v t="$rep1k" 'BEGIN{printf "%.3f", t/1000}') ms = $repDrift | $(verdict "$repDrift" "<" 1.10) |"
    echo
    echo "At 850 frames/s the window spends $lineUs µs of CPU per frame, everything included: receive"
    echo "steps, log, displays, chart, and the paints. Most of it does not depend on the frame rate:"
    echo "the window paints once per screen refresh and the chart replots 30 times a second, however"
    echo "many frames come (the fast run costs $(awk -v c="$(fig fast cpu_seconds_per_1000_frames)" 'BEGIN { printf "%.0f", c * 1000 }') µs per frame)."
    echo
    echo "## Streaming runs"
    echo
    echo "\`kuvar_stream_bench\`: kuvar-sim floods a stream on a pseudo-terminal, the real window runs"
    echo "offscreen on it, as an operator uses it (log, displays, chart and indicator all live), and its"
    echo "Start button starts the stream. Each run lasts about $seconds s of stream. Frames are matched by"
    echo "their values between the simulator's \`--log-frames\` stamps (taken after the write returns,"
    echo "so a display can be a little earlier) and the displays' change signals. The fast run opens"
    echo "the port at 256000 from the window's list and then sets 4,000,000 bit/s on it (the"
    echo "pseudo-terminal ignores the rate; the simulator paces by it). Memory per 1,000,000 frames is"
    echo "the growth of the resident size from the moment the log holds its 10,000 lines"
    echo "(rss_measured_after_log_full 1; a run too short for that measures from its start) to the end,"
    echo "divided by the frames charted meanwhile; the fast run is used for the target."
    echo
    echo "| figure | AC, 850 frames/s (256000 baud) | AC, fast (--flood 100000, 4,000,000 baud) | GY angles, 115200 baud | AC, 850 frames/s, recording | AC, 850 frames/s, exporting 20,000,000 points |"
    echo "|---|---|---|---|---|---|"
    for k in frames_sent frames_logged frames_charted frames_lost frames_per_second \
        cpu_seconds_per_1000_frames cpu_percent rss_mb_per_million_frames \
        rss_measured_after_log_full rss_anon_mb_at_end latency_matched latency_median_ms latency_p99_ms \
        receive_steps_per_second receive_step_median_ms receive_step_p99_ms \
        sent_to_receive_step_median_ms chart_replots_per_second \
        display_repaint_requests_per_second window_paints_per_second idle_cpu_percent \
        startup_ms; do
        echo "| $k | $(fig line $k) | $(fig fast $k) | $(fig gy $k) | $(fig rec $k) | $(fig export $k) |"
    done
    echo
    echo "The recording run: recording_rows $(fig rec recording_rows), recording_frames_missing"
    echo "$recMissing. The export run: export_rows $exportRows, export_seconds $exportSec,"
    echo "export_progress_shown $exportShown, export_frames_charted_meanwhile"
    echo "$(fig export export_frames_charted_meanwhile) (the stream went on while the worker wrote)."
    echo
    echo "## Against a bare reader of the same stream, and against the distribution's serial terminals"
    echo
    echo "The window (\`kuvar_stream_bench\`, AC page, on Xvfb where there is one, the receive log full"
    echo "and scrolled to its end from the start as it is a few seconds into any stream) and"
    echo "\`kuvar_pty_reader\` (a C program that only reads the line and counts CR-terminated frames)"
    echo "each take kuvar-sim's 30-byte AC frames alone on the pseudo-terminal, one after the other; 850"
    echo "frames/s is the module's fastest line (256000 baud), the faster streams let the simulator's line"
    echo "carry 20,000,000 bits/s (\`--wire-rate\`). Each CPU figure is the least of $peer_runs runs of"
    echo "$seconds s (the machine is shared, so single runs vary by up to a factor of two); frames lost"
    echo "and the answer time are the worst of the runs. \"Answers within\" is how long a call posted to"
    echo "the window every 10 ms waits before the UI thread runs it, as input would (the posting costs"
    echo "the window about half a point of CPU that the terminals do not pay)."
    echo
    echo "GTKTerm and CuteCom (the distribution's packages, where installed) take the same stream in the"
    echo "same runs, each alone on an Xvfb of its own, set as a user of the module would set them: GTKTerm"
    echo "with \"CR LF auto\" and CuteCom with CR as its line end, so that each frame is a line. Their CPU"
    echo "is the change of the process's user and system time (all threads) over $seconds s that start"
    echo "$peer_settle s after the port is open. Each program draws on an Xvfb of its own, whose CPU over"
    echo "the same time is the second table's \"its X server's CPU\" (what the server does for its"
    echo "paints: GTKTerm draws partly there). \"Keeps up\" means that the simulator"
    echo "lost no byte to a full line while the terminal had the port (it holds what the pseudo-terminal"
    echo "cannot take yet, up to a serial driver's 64 KiB, as for the window); else the table gives the"
    echo "worst share of the stream lost. Both close a pseudo-terminal within moments for want of modem"
    echo "lines, so \`tools/pty_lines/pty_serial_lines.c\` is preloaded into them to answer for the lines. GTKTerm"
    echo "opens a port its device monitor does not list (a pseudo-terminal) only on SIGUSR1, and sets no"
    echo "rate off its list there: it agrees on 230400 (2,000,000 for the faster streams) with the"
    echo "simulator, whose line carries the same bits a second. CuteCom opens its session's port at its"
    echo "Open button, pressed with xdotool. \`bench-out/peer-gtkterm-RATE.png\` and"
    echo "\`peer-cutecom-RATE.png\` show each at the end of its first run."
    echo
    if [ -s "$out/peers.md" ]; then cat "$out/peers.md"; else echo "(left out: BENCH_PEERS=0)"; fi
    echo
    echo "## The long flood"
    echo
    echo "\`scripts/soak.sh\` with SOAK_RATE=100000, SOAK_LINE_RATE=4000000, SOAK_FRAMES=$(awk '/^soak: / { print $NF == "recording" ? $(NF-2) : "-" }' "$out/flood.txt" 2>/dev/null) and"
    echo "SOAK_RECORD=1: kuvar-sim floods the AC stream as fast as the pseudo-terminal carries it, the window"
    echo "shows and charts every frame and records the run; at the end every frame the simulator sent while"
    echo "the port was open is looked for in the recording, in order. RssAnon is the anonymous part of the"
    echo "resident memory (the program's own; the history file's pages are mapped from the cache folder"
    echo "and count as RssFile, which the kernel reclaims under pressure)."
    echo
    echo "| figure | value |"
    echo "|---|---|"
    for k in soak_frames_sent soak_frames_logged soak_points soak_cpu_percent \
        soak_rss_anon_kb_after_1m soak_rss_anon_kb_last soak_rss_anon_mb_per_million \
        soak_recording_missing; do
        echo "| $k | $(fig flood $k) |"
    done
    echo
    echo "## Receive log under long replies"
    echo
    echo "\`kuvar_log_bench\`: the real window offscreen takes replies of 65,536 characters into its"
    echo "log, 20 every 50 ms (one append of the log each time), and paints as on screen. The log keeps"
    echo "at most 10,000 lines and 16 Mi characters, and shows a reply longer than 4,096 characters cut"
    echo "there with a mark. Before the character bound and the cut (the same run, 3,000 replies):"
    echo "8.5-8.9 ms of CPU per reply, the log at 195 million characters and the resident size 388 MB"
    echo "larger after 3,000 replies (1.3 GB expected at 10,000 lines), and one append with its paint"
    echo "575 ms."
    echo
    echo "| replies | lines kept | characters kept | resident growth, MB | CPU per reply so far, ms |"
    echo "|---|---|---|---|---|"
    awk 'NF == 5 && $1 ~ /^[0-9]+$/ { printf "| %s | %s | %s | %s | %s |\n", $1, $2, $3, $4, $5 }' "$out/log.txt"
    echo
    echo "One append of 20 replies and its paint with the log full: $(awk '$1 == "full_log_append_and_paint_ms" { print $2 }' "$out/log.txt") ms."
    echo
    echo "## Micro-benchmarks"
    echo
    echo "\`kuvar_micro_bench\` (Google Benchmark) on the real window offscreen; each line is the"
    echo "repetition of five with the least CPU time (the other work of the machine only ever adds"
    echo "to a run; from run to run the frame benchmarks still vary by up to 10 %). The frame"
    echo "benchmarks go from \`HandleReply\` through the log, the displays, the chart and (GY) the"
    echo "indicator; the log's append, the replot and the paints they ask for wait for the next screen"
    echo "refresh and are timed by the repaint benchmarks and the stream runs. /N is the number of"
    echo "points already in each series. BM_StreamSecond is one second of the AC stream at the"
    echo "module's fastest line as the window spreads its work (215 receive steps of 850 frames, 28"
    echo "replots, 20 log appends and 60 paints, the log full and scrolled to its end), each run at"
    echo "once: its time in ms over ten is the percent of a core that this work takes, without the"
    echo "event loop, the serial workers and the X server; under callgrind it counts the same"
    echo "instructions at every run (\`--toggle-collect='*::StreamSecond(*'\`)."
    echo
    echo "| benchmark | time per iteration | CPU per iteration | rate |"
    echo "|---|---|---|---|"
    # The repetition with the least CPU time of each benchmark, in the order they ran.
    awk -F, 'NR > 1 && $1 ~ /^"BM_/ && $1 !~ /_(mean|median|stddev|cv)"$/ {
        name = $1; gsub(/"/, "", name)
        if (!(name in cpu)) order[++n] = name
        if (!(name in cpu) || $4 + 0 < cpu[name] + 0) {
            u = $5; gsub(/"/, "", u)
            rate = ""
            if ($6 != "") rate = sprintf("%.1f MB/s", $6 / 1e6)
            if ($7 != "") rate = sprintf("%.0f /s", $7)
            cpu[name] = $4; line[name] = sprintf("| %s | %.3f %s | %.3f %s | %s |", name, $3, u, $4, u, rate)
        } }
        END { for (i = 1; i <= n; ++i) print line[order[i]] }' "$out/micro.csv"
    echo
    echo "## What the profile showed and what changed"
    echo
    echo "perf (\`perf record --call-graph dwarf\` on \`kuvar_stream_bench\`), in the order of the changes:"
    echo
    echo "- Frames reached the window in bursts every 20 ms (median 10-11 ms from the line to the"
    echo "  displays): bytes that arrived while a receive step ran were left in the driver for the"
    echo "  serial worker's next 20 ms look. The receive step now reads until the driver is empty"
    echo "  (at most 8 reads). That made one event-loop pass per frame, and so one chart replot and"
    echo "  one log layout and paint per frame (window CPU 89 % at 850 frames/s)."
    echo "- The chart and the log were then limited to about 60 replots and appends a second, which"
    echo "  brought the CPU at 850 frames/s to 21-27 %. That figure was measured with the displays'"
    echo "  repaints limited and the log's painting switched off by the bench itself, so it was not the"
    echo "  window an operator sees. The bench now leaves the window as it is; on it, that build used"
    echo "  28-29 % at 850 frames/s, and its fast run lost 172 frames."
    echo "- One serial-worker to UI-thread hand-off per frame (about 850 a second) cost a wake-up,"
    echo "  two context switches and an event-loop pass each. The event worker now lets bytes that"
    echo "  come within 4 ms of the last receive step gather until 4 ms have passed: about 215"
    echo "  steps a second at 850 frames/s, 1-4 ms more from the line to the displays; a reply after a"
    echo "  quiet spell still goes at once."
    echo "- Every pass after a change painted the window: displays, indicator, log and chart, up to"
    echo "  800 times a second, far more than any screen shows. The window now paints at most once per"
    echo "  screen refresh (16 ms); what changed meanwhile is painted together then."
    echo "- The chart replotted evenly spaced at most every 33 ms instead of 4 times in any 66 ms (which"
    echo "  came in bursts), its overlay layer no longer has a paint buffer of its own (one clear and"
    echo "  one full-size blend less per replot), and its background gradient is drawn once per size"
    echo "  instead of per pixel at every paint (one replot and paint: 1.32 ms -> 0.81 ms)."
    echo "- While a replot was queued, each new point read the clock to check the spacing again: the"
    echo "  cost per AC frame at 3,000,000 points read 10-20 % above that at 1,000 only because the"
    echo "  longer fill left a replot queued. The chart now asks once per queued replot."
    echo "- The indicator's turned labels ran the font's hinting program again at each new angle, a"
    echo "  sixth of its repaint; they are drawn unhinted now, with the same picture (0.72 -> 0.61 ms)."
    echo "- The log appends at most every 50 ms. Once it held its 10,000 lines, four fifths of each"
    echo "  append went to the document trimming the oldest lines, which lays out every line it"
    echo "  removes; the log now removes them itself before appending (an append of 700 lines: 5 ms ->"
    echo "  1 ms). That also ended the occasional lost frames of the fast run, which came from the"
    echo "  window pausing longer than the 4 KiB the pseudo-terminal holds (10 ms at that rate)."
    echo "- A day at the fastest line (73,000,000 frames) held 3.5 to 4 GB of points in QCustomPlot's own"
    echo "  containers. The charts' points now live in the run's history file in the cache folder (mapped"
    echo "  chunks of 1,048,576 values, room taken before use, the file unlinked at once), with the least"
    echo "  and greatest value of every 256 and every 65,536 points in memory; a line is drawn from its"
    echo "  history (every point where the window holds few, else one band per pixel column from the"
    echo "  blocks), so a replot costs the same at any history and RssAnon stays flat. VmRSS still grows by"
    echo "  the history's mapped pages (32 bytes a frame, file-backed and reclaimable)."
    echo "- Left: Qt's raster engine hands large fills (the log's scroll bar, the chart's buffers) to"
    echo "  its thread pool and waits, 10-15 % of the window's CPU in wake-ups; Qt 6.4 has no switch"
    echo "  for it."
    echo "- At 50,000 frames/s a receive step stopped at its eighth read or at the first read that found"
    echo "  the driver empty, and the event worker let even a full driver queue gather for the rest of its"
    echo "  4 ms: the driver and the pseudo-terminal behind it (about 20 KiB, 13 ms at that rate) overflowed"
    echo "  whenever the window paused. The step now reads until the driver is empty (bounded at 8 ms, so a"
    echo "  line faster than the window still lets it paint), and a full driver queue is raised at once:"
    echo "  none lost at 50,000 frames/s in 3 of 3 runs on Xvfb (49-51 lost before), the window answering"
    echo "  within 1.8 ms (p95). Offscreen, 1 run in 5 still lost frames (4,443 of 419,000) with nothing"
    echo "  else running; not explained yet."
    echo "- The chart's layers draw into one opaque buffer that starts each replot as a copy of the"
    echo "  background picture; a paint copies it instead of drawing the background and blending a"
    echo "  transparent buffer over it (the picture is the same, pixel for pixel in the screenshots compared)."
    echo "- The receive log's scroll bars keep their last picture and paint it again while nothing they"
    echo "  show changed (once the log is full, every append): 6-8 % of the window's CPU before."
    echo "- Left, with the profile at 850 frames/s (offscreen, window process): chart replot and paint 24 %"
    echo "  (two full-size copies per replot, 4-5 % each), the serial event worker and its hand-off 11 %"
    echo "  (the queued call's wake-up write 4 %), the log's append and paint 15 %, Qt's thread-pool fills"
    echo "  8 % of samples in pool threads that mostly wait and wake. At 50,000 frames/s the log's append"
    echo "  is 41 % of the window's CPU (2,500 lines per append into the text document). On the GY page"
    echo "  the indicator's repaint (12 %) and the page background painted beneath it (it is not opaque)."
    echo "- The serial component's read-ahead (see \"Against a bare reader\"): 50,000 frames/s with the log"
    echo "  full, none lost in 3 of 3 runs (1,646 to 3,559 lost before, each loss a full line while the UI"
    echo "  thread was busy). A window kept from its events for 1.5 s at the module's fastest line now loses"
    echo "  nothing (18 KB lost before); a test holds it."
    echo "- The chart's layout measured the title and every legend entry again at each replot (Qt's text"
    echo "  layout for each, 2 % of the window's samples at 850 frames/s); they keep their sizes now until"
    echo "  their text, font or margins change. The displays' sunken edge is filled as one-pixel rows and"
    echo "  columns instead of stroked (2 % of samples, the same pixels)."
    echo "- Left, with the profile at 850 frames/s (Xvfb, log full, 1,610 samples of the window process):"
    echo "  the UI thread 84 %, the event worker 12 % (its polls and the hand-off, 1.6 % of a core). Of"
    echo "  the UI thread's time: the chart's replot 18 % (the layers 7 %, the background copy 4 %, the"
    echo "  layout 5 %) and its copy to the window 6 %; the log's append 10 % (the trim 4 %); the displays"
    echo "  7 %; the receive step 6 %; Qt's wait for the X server before each paint of the window's shared"
    echo "  memory picture 3.5 %. On the GY page at 384 frames/s the indicator's face is 14 % of the"
    echo "  window's samples (its turned scale labels 5 %)."
    echo "- The event worker, after a receive step, woke for the first byte that came and then slept out"
    echo "  the rest of the 4 ms spacing before the next step. It now sleeps it out first and then watches"
    echo "  the line, which raises the same steps at the same times: about two wake-ups per step instead of"
    echo "  three (the worker's context switches at 850 frames/s 650 -> 470 a second)."
    echo "- The indicator shaped its turned scale labels and measured its scale format and anchored texts"
    echo "  again at every repaint (Qt's text shaping 7 % and its width measure 4 % of the window's samples"
    echo "  on the GY page at 384 frames/s). Each label is now shaped once per text and font and drawn from"
    echo "  the kept shape, through the same text items at the same positions as a fresh draw, and the"
    echo "  widths are kept per text and font: shaping 3.5 % and measuring 1.4 % of the samples now. A test"
    echo "  compares the pixels with drawing afresh for five labels at ten angles; a quarter-pixel shift"
    echo "  fails it. What is left of the labels is the glyphs themselves, drawn anew at each angle."
    echo "- The frames lost at 50,000 frames/s (1 run in 4 or 5, with the window before and after these"
    echo "  changes alike) were traced in a losing run (perf, the read and write system calls of both"
    echo "  processes): the simulator had itself been kept from running for 17 ms and then wrote the 25 KB"
    echo "  of the stream due meanwhile in one write. A pseudo-terminal takes about 12 KB, so the rest was"
    echo "  lost at once, while the window had read no more than 2.5 ms before. A serial driver takes the"
    echo "  line's bytes as they come, whatever user space does, and holds 64 KiB. The simulator now keeps"
    echo "  what the pseudo-terminal cannot take yet and hands it over as room comes, up to the rest of"
    echo "  those 64 KiB; beyond that, bytes are lost as before. With it, none lost in 13 of 13 runs of"
    echo "  the window now at 50,000 frames/s, and in 3 of 3 of the window before. A test pauses the simulator for 60 ms at 20,000 frames/s and finds"
    echo "  every frame (6,600 of 11,200 missing before)."
    echo "- Left, with the profile at 850 frames/s at the start of this round (Xvfb, log full, 584 samples of"
    echo "  the window process; the AC page's paint is as it was):"
    echo "  the paced window paint 26 % (the chart's copy to the window 5 %, the log 6 %, the displays 6 %),"
    echo "  the chart's replot 19 % (its layers 7.5 %, its layout 5 %, the background copy 4.6 %), the log's"
    echo "  append 10.6 % (its text layout 6 %, the trim 2-3 %), the receive steps 8.6 %, the event worker"
    echo "  11 %, the kernel's task switches 10 %. None of it is above 7.5 %; the CPU targets (under 4 % at"
    echo "  850 frames/s, under 5 % on the GY page, under 5 times the bare reader) are still missed."
    echo "- The stream bench filled the receive log and left it at its top, where appends never scroll it;"
    echo "  a stream keeps the log at its end, where each append scrolls it and lays out the lines it then"
    echo "  shows. The bench now starts with the log scrolled to its end (the earlier figures were a little"
    echo "  low for it), and \`BM_StreamSecond\` counts one second of the stream's work without the event"
    echo "  loop, the same number of instructions at every run under callgrind, to compare changes exactly."
    echo "- The event worker slept out the 4 ms step spacing after its step had ended, so the step's end"
    echo "  woke it once more per step. It now sleeps the spacing out while the step runs, counted from when"
    echo "  the step was raised (its context switches at 850 frames/s 444 -> 237 a second)."
    echo "- Scrolling the log to its newest line made QPlainTextEdit lay out every line it passed to work out"
    echo "  how far the picture moved, although every append of a stream paints the whole view anyway; the"
    echo "  log now holds the view's updates while it appends (a third less append work), and its trim no"
    echo "  longer lays out the first line it keeps."
    echo "- The chart drew its layers into a buffer that started each replot as a copy of the background"
    echo "  picture and was then copied to the window: two full-size copies per replot. It now lays itself"
    echo "  out at the replot and draws its layers straight into the window at the paint, over one copy of"
    echo "  a background picture that also holds the left axis's grid lines, and a stream's replot updates"
    echo "  only what moves (the plot area, the bottom axis and its labels); the left axis's labels and the"
    echo "  range boxes over them only when that axis changed, where before the pixels beneath each box were"
    echo "  copied and compared at every replot."
    echo "- Each display asked Qt for an update at every value, hundreds a second, and Qt worked out the"
    echo "  window's dirty region at each (5 % of the window's time at 20,000 frames/s); it asks once per"
    echo "  paint now."
    echo "- The peer comparison runs GTKTerm and CuteCom from the distribution on the same stream, and"
    echo "  measures each program's X server: at the line rate the window with its X server costs 1.1 times"
    echo "  GTKTerm with its own and 1.4 times CuteCom, while also charting and showing the displays."
    echo "- Left, with the profile at 850 frames/s after this round (Xvfb, log full and at its end, 2,477"
    echo "  samples of the window process): the chart's paint 23 % (the background copy 8 %, the axes 8 %,"
    echo "  the lines 3 %), the log's append 11 % and paint 9 %, the paint manager 10 %, the displays 9 %"
    echo "  (drawing their text close to half of it), the event loop 8 %, the receive steps 7.5 %, the event"
    echo "  worker 7 %. On the GY page the indicator is 35 % of the window's samples; its round mask makes"
    echo "  each of its paints reach the X server as one put per row of the circle's outline. The log's"
    echo "  QTextDocument costs about 2 microseconds a line to insert and trim, 31 % of the window's time at"
    echo "  20,000 frames/s: a log of its own over a bounded list of lines would cost a tenth of that, but"
    echo "  Memo1 is an editor the operator may type into, which such a view is not."
    echo "- The attitude indicator was opaque inside its round mask, so a frame repainted the face alone:"
    echo "  a round region, which Qt's X11 backing store sends as one shared-memory put per rectangle of"
    echo "  the region, one or two per row of the circle's outline, and clips the window with as many"
    echo "  rectangles. A frame now repaints the page over the indicator's whole square with the face,"
    echo "  except where a control lies beneath a corner, so the window sends the X server one square. The"
    echo "  mask stays: the corners keep the page's pixels and the clicks of the control beneath. The face"
    echo "  is no longer opaque to Qt, so the page is painted beneath it too: an opaque face would leave the"
    echo "  page round regions to work out at every frame, which cost more (0.76 against 0.27 million more"
    echo "  instructions a frame than before, offscreen). On the GY page at 384 frames/s, the commit before"
    echo "  and the window now run in turn 5 times each (Xvfb, RelWithDebInfo, 8 s):"
    echo
    echo "  | | before | now |"
    echo "  |---|---|---|"
    echo "  | the X server's CPU | 5.3-5.5 % | 1.8-2.3 % |"
    echo "  | the window's CPU | 15.5-15.8 % | 15.1-17.0 % |"
    echo "  | line to display, median and p99 | 2.04-2.11 and 4.75-5.21 ms | 2.06-2.10 and 4.77-5.18 ms |"
    echo "  | answers within, p95 | 1.20-1.42 ms | 1.04-1.48 ms |"
    echo
    echo "  The window and its X server together: 21.1 -> 18.4 % (the means of the runs). Offscreen, where"
    echo "  nothing is sent to a server, \`BM_IndicatorRepaint\` shows the window's part alone: the page's"
    echo "  repaint of the square adds 0.27 million instructions to a frame's 2.55 million (callgrind),"
    echo "  592 -> 627 µs."
    echo "- Left, on the GY page: each new angle of a turned scale label is a new transformation for the"
    echo "  font engine, whose glyphs FreeType renders anew (5.6 % of the window's samples while the"
    echo "  simulator's angles turn steadily). On the AC page: the log at 850 frames/s adds 43"
    echo "  lines per append while it shows about 30, so every line it paints is new; its paint is the"
    echo "  raster engine's blend of the glyphs (about 40 instructions a pixel, 24 % of \`BM_StreamSecond\`)"
    echo "  and could only get cheaper with a text drawing of our own, which would have to match Qt's"
    echo "  pixels."
    echo "- \"Yaw Reset\" was painted again with every frame of the indicator: its lower right corner reaches"
    echo "  three pixels into the face's round mask, and each frame asked for the whole face, so Qt painted"
    echo "  the button for those pixels 58 times a second (2.9 % of the window's samples on the GY page)."
    echo "  Between full redraws only what lies within the face's outer rim changes (the scales, the ball,"
    echo "  the values), so a frame now asks for no repaint over a control beneath that does not reach"
    echo "  inside the rim; the paint census gives the button 0 paints a second. Points turned by one angle"
    echo "  also share one sine and cosine now (a twentieth of a face redraw, the same pixels). On the GY"
    echo "  page at 384 frames/s, the commit before these changes and the window now, run in turn 5 times"
    echo "  each (Xvfb, RelWithDebInfo, 8 s; a busier machine than the round before):"
    echo
    echo "  | | before | now |"
    echo "  |---|---|---|"
    echo "  | the window's CPU | 15.9-17.6 % (mean 16.8) | 15.6-16.6 % (mean 16.0) |"
    echo "  | the X server's CPU | 2.3-2.6 % | 2.3-2.5 % |"
    echo "  | line to display, median and p99 | 2.07-2.10 and 5.15-5.49 ms | 2.06-2.14 and 4.76-5.32 ms |"
    echo "  | answers within, p95 | 1.25-1.59 ms | 1.26-1.44 ms |"
    echo
    echo "- Tried and not kept, each measured: drawing the scales and the ball on a layer without a clip and"
    echo "  copying them through their round regions gave the same pixels (371 faces compared) but cost as"
    echo "  much in the layer's fill and copy as the unclipped lines saved (a face redraw 325 -> 340 µs);"
    echo "  an opaque face again, on Xvfb with its X server this time, cost more (16.4-16.7 % against"
    echo "  17.0-17.9 %); pictures of the displays kept per text changed nothing at 850 frames/s, where the"
    echo "  simulator's values seldom repeat between paints; Qt's own event loop instead of GLib's"
    echo "  (\`QT_NO_GLIB=1\`) saved about 0.4 points at 850 frames/s but the answer time p95 rose from"
    echo "  0.4-0.7 to 0.8-0.9 ms."
    echo "- Left, with the profile at 850 frames/s at the end of this round (Xvfb, log full and at its end,"
    echo "  3,551 samples of the window process): the chart's paint 21 % (the background copy 7.6 %, the"
    echo "  axes 6.5 %, the lines 3 %, the grid 1.7 %) and its replot 4.6 %, the log's append 8.9 % and"
    echo "  paint 8.3 %, the displays 7.5 %, the event loop's own waiting and polling 7.2 %, the receive"
    echo "  hand-off 4.8 %, frame handling 4.2 %, the event worker 3.9 %. At 20,000 frames/s the log's"
    echo "  append is 28 % (its document's inserts and trims, about 2.5 µs a line), frame handling 14 % and"
    echo "  the chart's paint 12 %; the bench's own record of every display change (the clock and the three"
    echo "  values, for the latency) is 3.8 % of those samples, about 0.7 point of the window's figure there."
    echo "- What the window costs beneath its paints (\`kuvar_stream_bench --hide chart,log,displays,indicator\`:"
    echo "  each view still takes every frame, but none paints), in the runs of this round: 2.9-4.1 % at 850"
    echo "  frames/s, 3.5-4.0 % on the GY page, 12.9-14.5 % at 20,000 frames/s. Its profile at 850 frames/s"
    echo "  (Xvfb, 501 samples of the window process): the receive steps' hand-off to the UI thread with the"
    echo "  event loop's polls and the event worker about 41 %, the log's document 12 %, the chart's layout"
    echo "  12 %, the frame handling 9 %. The CPU targets (under 4 % at 850 frames/s, under 5 % on the GY"
    echo "  page, under 5 times the bare reader at 20,000 frames/s) leave the paints 1.1 and 1.5 points where"
    echo "  they take 4.6 and 9.6, and at 20,000 frames/s the window is over its target before it draws"
    echo "  anything. What is left would take fewer receive steps or paints a second (when a frame shows), or"
    echo "  a log that is not a text document (Memo1 is an editor the operator may type into)."
} >"$root/BENCHMARKS.md"

echo "wrote $root/BENCHMARKS.md"
