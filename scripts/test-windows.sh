#!/usr/bin/env bash
# The Windows build, tested under Wine on this machine:
#  1. cross-builds the programs, the tests, the ZIP and the installer
#     (scripts/build-windows.sh) and the Linux simulated module;
#  2. runs the cross-built core tests under Wine (CTest);
#  3. end to end: carrier-module-sim on a pseudo-terminal that Wine sees as
#     COM5 (HKLM\Software\Wine\Ports): carrier-cli.exe read, write with
#     read-back, scan, a station run with SQLite records and its shift report
#     (drawn by carrier-report.exe beside carrier-cli.exe; said when it is
#     missing), and the module's hang-up while in use (exit 3);
#  4. a line on one PostgreSQL server the test starts (Debian's
#     postgresql-15): carrier-cli.exe station on COM6 and COM7 beside a Linux
#     carrier-cli station, no address twice, the server stopped mid-run, the
#     supervisor's report under Wine, and a 16-lane Windows station on COM5 to
#     COM20 (tests/cli/test_windows_line_stations.cpp, built for Linux);
#  5. the window (carrier-config's own window, in a test build) reads the
#     module on COM1 under Xvfb;
#  6. the installer: silent install, each installed program carries the
#     icon and its version information, Start menu entries and a desktop
#     shortcut, the installed window starts and keeps its files in the
#     user's folder, silent uninstall leaves no program files and keeps the
#     records and the user's files.
# Limits of a pseudo-terminal under Wine, which these tests therefore leave
# out: it has no parity (it stays 8N1 whatever is set), and Wine does not
# enforce Windows' exclusive open of a port.
# Environment: WINDOWS_BUILD_DIR [build-windows], BUILD_DIR [build] (the
# Linux build with the simulator), SCREENSHOT (a PNG to write of the window).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_win="${WINDOWS_BUILD_DIR:-$root/build-windows}"
build_linux="${BUILD_DIR:-$root/build}"
start=$(date +%s)
log() { printf '== %s %s\n' "$(date +%T)" "$*"; }
failures=0
check() { # description, then a command that must succeed
  local what="$1"; shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}

BUILD_DIR="$build_win" "$root/scripts/build-windows.sh"
log "building the simulated module, carrier-cli and the line test (Linux)"
BUILD_DIR="$build_linux" "$root/scripts/build.sh" carrier-module-sim carrier-cli test_windows_line_stations >/dev/null
sim="$build_linux/bin/carrier-module-sim"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_win/CMakeCache.txt")"
dist="$build_win/dist/carrier-config-$version-windows-x64"
cli="$dist/carrier-cli.exe"
# The Qt tree, for the test build of the window (Qt6Test.dll, the plugins).
qt="$(sed -n 's/^CMAKE_PREFIX_PATH:[A-Z]*=//p' "$build_win/CMakeCache.txt")"

work="$(mktemp -d /tmp/carrier-windows.XXXXXX)"
sims=()
cleanup() {
  for p in "${sims[@]}"; do kill "$p" 2>/dev/null || true; done
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A Wine prefix of the test's own; Wine's chatter goes to a log file, not
# into the test's output (wineserver alone prints thousands of lines after a
# port goes away).
export WINEPREFIX="$build_win/wineprefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64
wine_log="$build_win/wine.log"
: > "$wine_log"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  log "new Wine prefix $WINEPREFIX"
  "$wine" wineboot -i >>"$wine_log" 2>&1
  wineserver -w
fi
# COM1 (the window's port) and COM5 to COM20 (a hub of adapters) stand for
# links the simulators keep.
for n in 1 $(seq 5 20); do
  "$wine" reg add 'HKLM\Software\Wine\Ports' /v "COM$n" /d "$work/com$n" /f >>"$wine_log" 2>&1
done
# A wineserver started here writes into the log; it ends 3 s after its last program.
restart_wine() { wineserver -k 2>/dev/null || true; wineserver -w; wineserver -p3 >>"$wine_log" 2>&1; }
restart_wine

log "core tests under Wine"
(cd "$build_win" && ctest --output-on-failure -j2 2>>"$wine_log") || failures=$((failures + 1))

start_sim() { # link, then the simulator's options; waits for the link
  rm -f "$1"
  "$sim" --quiet --link "$@" >/dev/null 2>>"$work/sim.log" &
  sims+=($!)
  for _ in $(seq 100); do [ -e "$1" ] && return 0; sleep 0.05; done
  echo "the simulator did not start" >&2
  return 1
}
stop_sims() { for p in "${sims[@]}"; do kill "$p" 2>/dev/null || true; done; sims=(); }
cli_run() { # output file, then carrier-cli's arguments; prints the exit status
  local out="$1"; shift
  local status=0
  "$wine" "$cli" "$@" >"$out" 2>"$out.err" || status=$?
  echo "$status"
}
has() { grep -q -- "$2" "$1" || { echo "  $1 lacks: $2" >&2; sed 's/^/  | /' "$1" "$1.err" >&2; return 1; }; }

log "carrier-cli.exe against the simulated module on COM5"
start_sim "$work/com5" --serial-baud 9600 --address 17 --delay 0
check "read --port COM5 exits 0" test "$(cli_run "$work/read.json" read --port COM5 --baud 9600 --json)" = 0
check "read shows address 17 at 9600 Bps" has "$work/read.json" '"address":17,"baud":9600'
check "write --address 23 exits 0" \
  test "$(cli_run "$work/write.txt" write --port COM5 --baud 9600 --address 23)" = 0
check "write is verified by reading back" has "$work/write.txt" "every field as written"
check "scan exits 0" test "$(cli_run "$work/scan.json" scan --port COM5 --json)" = 0
check "scan finds 9600 Bps and address 23" has "$work/scan.json" '"address":23,"baud":9600'
check "save writes the module file" test "$(cli_run "$work/save.txt" save 'Z:'"$work/product.ini" --port COM5 --baud 9600)" = 0
check "ports exits 0" test "$(cli_run "$work/ports.txt" ports)" = 0
lists_hub() { for n in $(seq 5 20); do grep -qw "COM$n" "$work/ports.txt" || return 1; done; }
check "... listing every port of the hub, COM5 to COM20" lists_hub
stop_sims

log "a station run with SQLite records"
cat >"$work/units.txt" <<'EOF'
--address 1 --serial-baud 9600 --delay 0 --place-after 200 --linger 100
--address 2 --serial-baud 9600 --delay 0 --place-after 200 --linger 100 --last-byte 00
EOF
start_sim "$work/com5" --fixture "$work/units.txt"
check "station run of 2 units exits 0" test "$(cli_run "$work/station.txt" station --file 'Z:'"$work/product.ini" \
  --port COM5 --start 100 --records 'Z:'"$work/records.sqlite" --new-records --station-name wine --units 2)" = 0
check "two PASS records, addresses 100 and 101" test \
  "$(sqlite3 "$work/records.sqlite" "SELECT group_concat(address || ':' || result, ' ') FROM attempts ORDER BY id")" \
  = "100:PASS 101:PASS"
check "... counted per hour by the Windows build's SQLite" test \
  "$(sqlite3 "$work/records.sqlite" "SELECT station || ':' || result || ':' || sum(attempts) FROM attempt_hours GROUP BY station, result")" \
  = "wine:PASS:2"
# The shift report of these records is drawn by carrier-report.exe (below,
# with a display); a carrier-cli.exe without it beside it says so and writes nothing.
mkdir -p "$work/alone"
cp -r "$dist"/*.dll "$dist/sqldrivers" "$dist/carrier-cli.exe" "$work/alone/"
alone_status=0
"$wine" "$work/alone/carrier-cli.exe" records --records 'Z:'"$work/records.sqlite" --report 'Z:'"$work/alone.html" \
  >"$work/alone.txt" 2>"$work/alone.txt.err" || alone_status=$?
check "records --report without carrier-report.exe exits 5" test "$alone_status" = 5
check "... saying it is missing" has "$work/alone.txt.err" "carrier-report, which is missing"
check "... and writing no report" test ! -e "$work/alone.html"
# A copy without libpq.dll: shared records are refused in plain words.
rm "$work/alone/libpq.dll"
nopq_status=0
"$wine" "$work/alone/carrier-cli.exe" station --file 'Z:'"$work/product.ini" --port COM5 \
  --records postgresql://station@127.0.0.1:1/records --units 1 >"$work/nopq.txt" 2>"$work/nopq.txt.err" || nopq_status=$?
check "a station without libpq.dll does not start" test "$nopq_status" != 0
check "... saying the PostgreSQL driver is missing" has "$work/nopq.txt.err" "lacks its PostgreSQL driver"
stop_sims

log "a line of Windows and Linux stations on one PostgreSQL server (Xvfb for the report)"
restart_wine
check "Windows stations share the line's records" \
  xvfb-run -a -s '-screen 0 1280x1024x24' env CARRIER_CLI="$build_linux/bin/carrier-cli" \
  CARRIER_WINDOWS_CLI="$cli" CARRIER_WINE_PORTS="$work" CARRIER_REQUIRE_POSTGRES=1 \
  "$build_linux/tests/test_windows_line_stations"
restart_wine

log "the module hangs up while in use"
start_sim "$work/com5" --serial-baud 9600 --address 17 --delay 0 --hang-up-after 1
check "write to a module that hangs up exits 3" \
  test "$(cli_run "$work/lost.txt" write --port COM5 --baud 9600 --address 99)" = 3
check "... saying the port was lost, in English" has "$work/lost.txt.err" "went away"
stop_sims
check "a port without a device exits 3" test "$(cli_run "$work/missing.txt" read --port COM5 --baud 9600)" = 3
check "... saying there is no such device" has "$work/missing.txt.err" "no such device"

log "the window reads the module on COM1 (Xvfb)"
# A Wine session without a display would take the window: a new one.
restart_wine
start_sim "$work/com1" --serial-baud 9600 --address 4660 --delay 0
shot="${SCREENSHOT:-$work/window.png}"
check "carrier-config's window reads the module under Wine" \
  xvfb-run -a -s '-screen 0 1280x1024x24' env WINEPATH="Z:$qt/bin" CARRIER_EXPECTED_ADDRESS=4660 \
  WINEQT_FORCE_STDERR_LOGGING=1 CARRIER_SCREENSHOT="Z:$shot" \
  "$wine" "$build_win/tests/test_window_under_wine.exe" 2>>"$wine_log"
stop_sims
restart_wine

log "the shift report: carrier-cli.exe starts carrier-report.exe from its folder (Xvfb)"
# carrier-report.exe starts Qt Gui on Windows' own platform, which wants a
# desktop under Wine: a display of its own and a new Wine session for each run.
report_run() { # output file, then carrier-cli.exe's arguments; prints the exit status
  local out="$1"; shift
  local status=0
  restart_wine >>"$wine_log" 2>&1
  xvfb-run -a -s '-screen 0 1280x1024x24' "$wine" "$cli" "$@" >"$out" 2>"$out.err" || status=$?
  echo "$status"
}
check "records --report HTML exits 0" test "$(report_run "$work/report.txt" records \
  --records 'Z:'"$work/records.sqlite" --report 'Z:'"$work/shift.html")" = 0
check "... an HTML report of the 2 units with its charts" has "$work/shift.html" "<svg"
check "... and carrier-cli says so" has "$work/report.txt" "report of 2 units written"
check "records --report PDF exits 0" test "$(report_run "$work/report-pdf.txt" records \
  --records 'Z:'"$work/records.sqlite" --report 'Z:'"$work/shift.pdf")" = 0
check "... a PDF" has "$work/shift.pdf" "%PDF-"
restart_wine

log "the installer"
"$root/scripts/windows/check-installer.sh" "$build_win/dist/carrier-config-$version-windows-x64-setup.exe" \
  "$build_win/windows/carrier-config.ico" "$version" \
  || failures=$((failures + 1))

log "Windows stage: $(( $(date +%s) - start )) s, failures: $failures"
[ "$failures" -eq 0 ]
