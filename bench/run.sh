#!/bin/sh
# Measures the program's start-up (against CuteCom, a serial terminal a user
# might pick instead), its handling of a module's reply, its idle cost,
# carrier-cli's scan and read, the production station's units and the
# station's records view over a million rows, and prints the results as
# Markdown tables on standard output.
#
#   bench/run.sh [-n RUNS] [-b BUILD_DIR] [-c] [-s [-l LANES] [-v OTHER_BUILD_DIR]] [-r]
#
# RUNS: start-ups of each program, alternating (default 15, at least 10).
# BUILD_DIR: the CMake build folder to use (default build); the measurement
# programs are switched on there (CARRIER_BUILD_BENCH) and built.
# -c: carrier-cli only (20 runs of each measurement, no display needed).
# -s: the station only (20 units on one lane, then on each of LANES lanes at
# once, default 4; no display needed). With -v, the same run of the station
# of OTHER_BUILD_DIR (another checkout's build, e.g. the code before a
# change) right before, both tables side by side.
# -r: the records view only (a store of a million rows made in a temporary
# folder, the view on the offscreen platform; no display needed).
# Installs CuteCom from the Debian packages when it is missing. Everything
# runs under an Xvfb server of its own; progress goes to standard error.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
runs=15
build="$root/build"
cli_only=false
station_only=false
records_only=false
station_lanes=4
other_build=
while getopts n:b:csrl:v: option; do
    case $option in
    n) runs=$OPTARG ;;
    b) build=$OPTARG ;;
    c) cli_only=true ;;
    s) station_only=true ;;
    r) records_only=true ;;
    l) station_lanes=$OPTARG ;;
    v) other_build=$OPTARG ;;
    *) sed -n '2,20s/^# \{0,1\}//p' "$0" >&2; exit 2 ;;
    esac
done
[ "$runs" -ge 10 ] || { echo "at least 10 runs of each program" >&2; exit 2; }
# The programs run from other folders: the build folder as a full path.
case $build in /*) ;; *) build="$PWD/$build" ;; esac

say() { echo "bench: $*" >&2; }

# --- carrier-cli: scan and read, whole processes -----------------------------
# Each series runs against a simulated module of its own at one rate and
# response delay: one unmeasured run, then 20, each timed from before its
# start to after its exit.
cli_runs=20
cli_series() { # output file, rate, simulator delay, then carrier-cli's arguments
    out=$1 rate=$2 delay=$3
    shift 3
    line="$work/cli-line"
    "$build/bin/carrier-module-sim" --quiet --serial-baud "$rate" --delay "$delay" --link "$line" >/dev/null 2>&1 &
    cli_sim=$!
    for _ in $(seq 100); do [ -e "$line" ] && break; sleep 0.05; done
    "$build/bin/carrier-cli" "$@" --port "$line" >/dev/null 2>>"$work/programs.log"
    i=0
    while [ $i -lt $cli_runs ]; do
        i=$((i + 1))
        t0=$(date +%s%N)
        "$build/bin/carrier-cli" "$@" --port "$line" >/dev/null 2>>"$work/programs.log"
        t1=$(date +%s%N)
        echo "ms=$(awk -v ns=$((t1 - t0)) 'BEGIN { printf "%.1f", ns / 1000000 }')" >>"$out"
    done
    kill "$cli_sim"
    wait "$cli_sim" 2>/dev/null || true
}
# median FILE KEY: the median of KEY=value over the lines of FILE
median() {
    sed -n "s/.*$2=\([0-9.]*\).*/\1/p" "$1" | sort -n |
        awk '{ v[NR] = $1 } END { printf "%.1f\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
range() {
    sed -n "s/.*$2=\([0-9.]*\).*/\1/p" "$1" | sort -n | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%s–%s", lo, hi }'
}
# carrier-cli --version: no port, no simulator; the start and end of the
# process that every command pays, measured in the same run as a floor.
cli_version_series() { # output file
    "$build/bin/carrier-cli" --version >/dev/null 2>>"$work/programs.log"
    i=0
    while [ $i -lt $cli_runs ]; do
        i=$((i + 1))
        t0=$(date +%s%N)
        "$build/bin/carrier-cli" --version >/dev/null 2>>"$work/programs.log"
        t1=$(date +%s%N)
        echo "ms=$(awk -v ns=$((t1 - t0)) 'BEGIN { printf "%.1f", ns / 1000000 }')" >>"$1"
    done
}
cli_measure() {
    say "carrier-cli: --version, $cli_runs runs"
    cli_version_series "$work/cli-version.txt"
    say "carrier-cli: scan at 1200 Bps and read at 9600 Bps, $cli_runs runs each, simulator delay 0 and 20 ms"
    for delay in 0 20; do
        cli_series "$work/cli-scan-$delay.txt" 1200 "$delay" scan
        cli_series "$work/cli-read-$delay.txt" 9600 "$delay" read --baud 9600
    done
}
cli_row() { # what, file, line time (ms), aim, delay
    m=$(median "$2" ms)
    printf '| %s | %s | %s | %s | %s | %s | %s | %s |\n' "$1" "$5" "$cli_runs" "$m" "$(range "$2" ms)" "$3" \
        "$(awk -v a="$m" -v b="$3" 'BEGIN { printf "%.2f", a / b }')" "$4"
}
cli_table() {
    echo "### carrier-cli"
    echo
    # Qt writes each port's lock file there with fdatasync: free on a tmpfs, as
    # Debian mounts /run, a disk write elsewhere.
    echo "Port lock files in /run/lock: $(df --output=fstype /run/lock | tail -n 1 | tr -d ' ')."
    echo
    echo "| Command (whole process) | Simulator response delay (ms) | Runs | Median (ms) | min–max (ms) | Line time, 41 bytes (ms) | Ratio to the line time | Aim |"
    echo "|---|---:|---:|---:|---:|---:|---:|---:|"
    cli_row "carrier-cli scan, module at 1200 Bps" "$work/cli-scan-0.txt" 341.7 "≤ 2.5" 0
    cli_row "carrier-cli scan, module at 1200 Bps" "$work/cli-scan-20.txt" 341.7 "≤ 2.5" "20 (default)"
    cli_row "carrier-cli read --baud 9600" "$work/cli-read-0.txt" 42.7 "≤ 1.3" 0
    cli_row "carrier-cli read --baud 9600" "$work/cli-read-20.txt" 42.7 "≤ 2.0" "20 (default)"
    cli_row "carrier-cli --version (no port: the process's start and end)" "$work/cli-version.txt" 42.7 "—" "—"
}

# --- the production station: units on one lane and on four ---------------
# bench-station runs the Station in its own process against simulated
# fixtures on pseudo-terminals (modules at 9600 Bps answering at once), its
# records in an SQLite file in a temporary folder on this disk.
station_units=20
station_measure() { # build folder, output file
    say "station ($1): $station_units units on one lane, then $station_units on each of $station_lanes lanes at once"
    rm -rf "$work/station"
    mkdir -p "$work/station"
    "$1/bench/bench-station" --units "$station_units" --lanes "$station_lanes" --folder "$work/station" \
        >"$2" 2>>"$work/programs.log"
}
station_table() { # output file, what
    echo "### Production station${2:+ ($2)}"
    echo
    echo "Records in $(df --output=fstype "$work" | tail -n 1 | tr -d ' ') on $(df --output=source "$work" | tail -n 1)."
    echo
    cat "$1"
}
# Configures the build folder with the measurement programs and builds the targets given.
build_bench() {
    say "building in $build"
    if [ -f "$build/CMakeCache.txt" ]; then
        cmake -S "$root" -B "$build" -DCARRIER_BUILD_BENCH=ON >/dev/null
    else
        cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCARRIER_BUILD_BENCH=ON >/dev/null
    fi
    cmake --build "$build" -j2 --target "$@" >&2
}

# --- the records view: a million rows ----------------------------------------
records_rows=1000000
records_measure() {
    mkdir -p "$work/records"
    say "records view: an SQLite store of $records_rows rows, then the view's first paint and filter changes, 5 runs"
    QT_QPA_PLATFORM=offscreen "$build/bench/bench-records-view" --rows "$records_rows" --runs 5 --folder "$work/records" \
        >"$work/records.txt" 2>>"$work/programs.log"
    rm -f "$work/records/"*
    # The shared records: a PostgreSQL server of the measurement's own.
    if [ -x /usr/lib/postgresql/15/bin/initdb ]; then
        say "records view: the same in PostgreSQL"
        echo >>"$work/records.txt"
        QT_QPA_PLATFORM=offscreen "$build/bench/bench-records-view" --store postgresql --rows "$records_rows" --runs 5 \
            --folder "$work/records" >>"$work/records.txt" 2>>"$work/programs.log"
    else
        say "records view: PostgreSQL 15 is not installed, its store is not measured"
    fi
}
records_table() {
    echo "### Records view"
    echo
    echo "Stores in $(df --output=fstype "$work" | tail -n 1 | tr -d ' ') on $(df --output=source "$work" | tail -n 1)."
    echo
    cat "$work/records.txt"
}

if $records_only; then
    build_bench bench-records-view
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    trap 'exit 130' INT TERM
    load_before=$(cut -d' ' -f1-3 /proc/loadavg)
    records_measure || { tail -n 20 "$work/programs.log" >&2; exit 1; }
    echo "Load average (1, 5, 15 min): $load_before before, $(cut -d' ' -f1-3 /proc/loadavg) after; build type $(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt")."
    echo
    records_table
    exit 0
fi

if $station_only; then
    build_bench bench-station
    if [ -n "$other_build" ]; then
        case $other_build in /*) ;; *) other_build="$PWD/$other_build" ;; esac
        other_root=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$other_build/CMakeCache.txt")
        (root="$other_root"; build="$other_build"; build_bench bench-station)
    fi
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    trap 'exit 130' INT TERM
    load_before=$(cut -d' ' -f1-3 /proc/loadavg)
    if [ -n "$other_build" ]; then
        station_measure "$other_build" "$work/station-other.txt" || { tail -n 20 "$work/programs.log" >&2; exit 1; }
    fi
    station_measure "$build" "$work/station.txt" || { tail -n 20 "$work/programs.log" >&2; exit 1; }
    echo "Load average (1, 5, 15 min): $load_before before, $(cut -d' ' -f1-3 /proc/loadavg) after; build type $(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt")."
    echo
    if [ -n "$other_build" ]; then
        station_table "$work/station-other.txt" "$other_build, $(git -C "$other_root" rev-parse --short HEAD)"
        echo
        station_table "$work/station.txt" "$build, $(git -C "$root" rev-parse --short HEAD)"
    else
        station_table "$work/station.txt"
    fi
    exit 0
fi

if $cli_only; then
    say "building in $build"
    [ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" -j2 --target carrier-cli carrier-module-sim >&2
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    trap 'exit 130' INT TERM
    load_before=$(cut -d' ' -f1-3 /proc/loadavg)
    cli_measure
    echo "Load average (1, 5, 15 min): $load_before before, $(cut -d' ' -f1-3 /proc/loadavg) after; build type $(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt")."
    echo
    cli_table
    exit 0
fi

# --- what it needs -----------------------------------------------------------
if ! command -v cutecom >/dev/null 2>&1; then
    say "installing CuteCom"
    sudo_if_needed=""
    [ "$(id -u)" -eq 0 ] || sudo_if_needed=sudo
    $sudo_if_needed apt-get install -y cutecom >&2
fi
command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb is needed (Debian package xvfb)" >&2; exit 1; }

build_bench carrier-config carrier-cli carrier-module-sim bench-reply bench-idle bench-station bench-records-view map-timer

# --- a display and a serial line of their own --------------------------------
work=$(mktemp -d)
xvfb_pid=""
sim_pid=""
cleanup() {
    status=$?
    if [ $status -ne 0 ] && [ -f "$work/programs.log" ]; then
        echo "bench: failed; the programs' last words:" >&2
        tail -n 20 "$work/programs.log" >&2
    fi
    [ -z "$sim_pid" ] || kill "$sim_pid" 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=":$(cat "$work/display")"
export DISPLAY
unset QT_QPA_PLATFORM
mkdir -m 700 "$work/runtime" "$work/home"
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home"

# Our program finds its ports in ports.ini beside it: a copy (not a link,
# which would lead it to the build folder) with COM1 on a simulated module.
mkdir "$work/ours"
cp "$build/bin/carrier-config" "$work/ours/"
"$build/bin/carrier-module-sim" --quiet --link "$work/ours/com1" >/dev/null 2>&1 &
sim_pid=$!
for _ in $(seq 100); do [ -e "$work/ours/com1" ] && break; sleep 0.1; done
printf '[ports]\r\nCOM1=%s\r\n' "$work/ours/com1" >"$work/ours/ports.ini"
ours="$work/ours/carrier-config"

load_before=$(cut -d' ' -f1-3 /proc/loadavg)

# --- start-up ----------------------------------------------------------------
start_once() { # output file, program
    out=$1
    shift
    (cd "$work" && "$build/bench/map-timer" -- "$@") >>"$out" 2>>"$work/programs.log"
}
say "start-up: one unmeasured start of each, then $runs of each, alternating"
start_once "$work/warm-up" "$ours"
start_once "$work/warm-up" cutecom
i=0
while [ $i -lt "$runs" ]; do
    i=$((i + 1))
    start_once "$work/ours.txt" "$ours"
    start_once "$work/cutecom.txt" cutecom
    say "  run $i of $runs"
done

# --- idle cost, from outside and in-process ----------------------------------
say "idle cost: 10 s of each program left alone after start-up"
(cd "$work" && "$build/bench/map-timer" --idle 10 -- "$ours") >"$work/ours-idle.txt" 2>>"$work/programs.log"
(cd "$work" && "$build/bench/map-timer" --idle 10 -- cutecom) >"$work/cutecom-idle.txt" 2>>"$work/programs.log"
say "idle cost: 10 s with the port open"
"$build/bench/bench-idle" --seconds 10 >"$work/idle-open.txt" 2>>"$work/programs.log"

# --- reply handling ----------------------------------------------------------
say "reply handling: 30 reads at 1200 and at 9600 Bps"
"$build/bench/bench-reply" --stages --runs 30 1200 9600 >"$work/reply.txt" 2>>"$work/programs.log"

cli_measure
station_measure "$build" "$work/station.txt"
records_measure

load_after=$(cut -d' ' -f1-3 /proc/loadavg)

# --- the tables --------------------------------------------------------------
cutecom_version=$(dpkg-query -W -f='${Version}' cutecom 2>/dev/null || echo "?")
qt_version=$(dpkg-query -W -f='${Version}' libqt6core6 2>/dev/null || echo "?")
qt5_version=$(dpkg-query -W -f='${Version}' libqt5core5a 2>/dev/null || echo "?")
cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
memory=$(awk '/^MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo)
virtual=""
grep -qw hypervisor /proc/cpuinfo && virtual=" (virtual machine)"

ours_ms=$(median "$work/ours.txt" map_ms)
theirs_ms=$(median "$work/cutecom.txt" map_ms)
ours_kb=$(median "$work/ours.txt" maxrss_kb)
theirs_kb=$(median "$work/cutecom.txt" maxrss_kb)
idle_row() { # situation, file
    awk -v what="$1" -F'idle_cpu_ms=' 'NF > 1 { printf "| %s | 10 s | %.1f ms | %.3f %% | not counted |", what, $2, $2 / 100 }' "$2"
}
mib() { awk -v kb="$1" 'BEGIN { printf "%.1f", kb / 1024 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

cat <<EOF
Machine: $cpu$virtual, $(nproc) cores, $memory memory; Debian $(cat /etc/debian_version), Linux $(uname -r); Qt $qt_version (CuteCom $cutecom_version on Qt $qt5_version); X server Xvfb, no window manager; build type $(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt").
Load average (1, 5, 15 min): $load_before before, $load_after after.

### Start-up

| Program | Runs | Start → main window mapped, median (ms) | min–max (ms) | Peak memory, median (MiB) |
|---|---:|---:|---:|---:|
| carrier-config | $runs | $ours_ms | $(range "$work/ours.txt" map_ms) | $(mib "$ours_kb") |
| CuteCom | $runs | $theirs_ms | $(range "$work/cutecom.txt" map_ms) | $(mib "$theirs_kb") |
| Ratio carrier-config ÷ CuteCom | | $(ratio "$ours_ms" "$theirs_ms") | | $(ratio "$ours_kb" "$theirs_kb") |

### Reply handling

$(cat "$work/reply.txt")

### Idle cost

| Situation | Time | Processor time | Share of one core | Timer events |
|---|---:|---:|---:|---|
$(idle_row "carrier-config after start-up, port closed (from outside)" "$work/ours-idle.txt")
$(idle_row "CuteCom after start-up (from outside)" "$work/cutecom-idle.txt")
$(cat "$work/idle-open.txt")

$(cli_table)

$(station_table "$work/station.txt")

$(records_table)
EOF
