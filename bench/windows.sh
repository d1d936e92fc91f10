#!/bin/sh
# carrier-cli.exe under Wine: a read at 9600 Bps as a whole process, less
# the same program's --version (Wine's own start-up and Qt's), against the
# line time of the exchange. Prints a Markdown table on standard output.
#
#   bench/windows.sh [-n RUNS] [-w WINDOWS_BUILD_DIR] [-b LINUX_BUILD_DIR]
#
# RUNS: pairs of runs, --version and read alternating (default 20). The
# Windows build (scripts/build-windows.sh) and the simulated module (the
# Linux build) must be there; the Wine prefix is the tests' own.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
runs=20
build_win="$root/build-windows"
build_linux="$root/build"
while getopts n:w:b: option; do
    case $option in
    n) runs=$OPTARG ;;
    w) build_win=$OPTARG ;;
    b) build_linux=$OPTARG ;;
    *) sed -n '2,11s/^# \{0,1\}//p' "$0" >&2; exit 2 ;;
    esac
done
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_win/CMakeCache.txt")
cli="$build_win/dist/carrier-config-$version-windows-x64/carrier-cli.exe"
sim="$build_linux/bin/carrier-module-sim"
[ -f "$cli" ] && [ -x "$sim" ] || { echo "build first: scripts/build-windows.sh and scripts/build.sh carrier-module-sim" >&2; exit 2; }

export WINEPREFIX="$build_win/wineprefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64
work=$(mktemp -d /tmp/carrier-bench-windows.XXXXXX)
log="$work/wine.log"
[ -f "$WINEPREFIX/system.reg" ] || { "$wine" wineboot -i >>"$log" 2>&1; wineserver -w; }
"$wine" reg add 'HKLM\Software\Wine\Ports' /v COM5 /d "$work/com5" /f >>"$log" 2>&1
wineserver -k 2>/dev/null || true
wineserver -w
# One wineserver for the whole series, as on a desktop where Wine is running.
wineserver -p >>"$log" 2>&1

"$sim" --quiet --serial-baud 9600 --delay 0 --link "$work/com5" >/dev/null 2>&1 &
sim_pid=$!
trap 'kill $sim_pid 2>/dev/null; wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -e "$work/com5" ] && break; sleep 0.05; done

say() { echo "bench: $*" >&2; }
timed() { # output file, then the command
    out=$1
    shift
    t0=$(date +%s%N)
    "$@" >/dev/null 2>>"$log"
    t1=$(date +%s%N)
    echo "ms=$(awk -v ns=$((t1 - t0)) 'BEGIN { printf "%.1f", ns / 1000000 }')" >>"$out"
}
# median FILE: the median of ms=value over the lines of FILE
median() {
    sed -n 's/^ms=//p' "$1" | sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
range() { sed -n 's/^ms=//p' "$1" | sort -n | awk 'NR == 1 { lo = $1 } { hi = $1 } END { print lo "–" hi }'; }

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
say "warming up"
"$wine" "$cli" --version >/dev/null 2>>"$log"
"$wine" "$cli" read --port COM5 --baud 9600 >/dev/null 2>>"$log" || { echo "no read on COM5" >&2; exit 1; }
i=0
while [ $i -lt "$runs" ]; do
    i=$((i + 1))
    timed "$work/version.txt" "$wine" "$cli" --version
    timed "$work/read.txt" "$wine" "$cli" read --port COM5 --baud 9600
done
say "$runs pairs done"

line_ms=42.7 # 41 reply bytes of 10 bits at 9600 Bps
version_ms=$(median "$work/version.txt")
read_ms=$(median "$work/read.txt")
above=$(awk -v r="$read_ms" -v v="$version_ms" 'BEGIN { printf "%.1f", r - v }')
ratio=$(awk -v a="$above" -v l="$line_ms" 'BEGIN { printf "%.2f", a / l }')
# The fastest runs, where the machine's other work got in the way least.
fastest() { sed -n 's/^ms=//p' "$1" | sort -n | head -1; }
above_min=$(awk -v r="$(fastest "$work/read.txt")" -v v="$(fastest "$work/version.txt")" 'BEGIN { printf "%.1f", r - v }')
ratio_min=$(awk -v a="$above_min" -v l="$line_ms" 'BEGIN { printf "%.2f", a / l }')

load_after=$(cut -d' ' -f1-3 /proc/loadavg)
cat <<EOF
Load average (1, 5, 15 min): $load_before before, $load_after after; $(nproc) cores; $(wine --version 2>/dev/null || echo Wine).

| carrier-cli.exe under Wine 8 | Runs | Whole process, median (ms) | min–max (ms) |
|---|---:|---:|---:|
| \`--version\` | $runs | $version_ms | $(range "$work/version.txt") |
| \`read --port COM5 --baud 9600\` | $runs | $read_ms | $(range "$work/read.txt") |
| read less --version | | $above | $above_min (fastest less fastest) |
| Ratio to the line time of the exchange ($line_ms ms) | | $ratio | $ratio_min |
EOF
