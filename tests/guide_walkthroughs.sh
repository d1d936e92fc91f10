#!/usr/bin/env bash
# The walkthroughs of the guides, each block run as a reader pastes it into a
# shell, and what the guide says of it checked.
#
#   tests/guide_walkthroughs.sh BUILD_DIR SOURCE_DIR
#
# A runnable block is a ```sh block right after a line <!-- walkthrough: NAME -->;
# every ```sh block of these guides must be one, and every NAME one this test
# knows, so that nothing a reader may paste goes untried.
#
# The blocks run in a folder of their own that looks like the project (its
# build/ and examples/); the /tmp paths and the PostgreSQL port 5432 they name
# are moved into that folder and onto a free port, so that runs side by side
# never meet. Commands a test may not run stand in for themselves: installing
# packages and building (the programs must be built already), sudo (runs the
# command as this user) and pg_ctlcluster (starts a server of the folder's
# own, as the user nobody when run by root). A window is run without a
# screen and ended with SIGTERM, which it must take as a clean end.
# Without PostgreSQL 15 the blocks of the shared records are skipped, unless
# CARRIER_REQUIRE_POSTGRES is set.
set -euo pipefail

build="$(cd "$1" && pwd)"
source="$(cd "$2" && pwd)"
pg_bin=/usr/lib/postgresql/15/bin

sandbox="$(mktemp -d)"
chmod 755 "$sandbox"
project="$sandbox/project"
stubs="$sandbox/stubs"
mkdir -p "$project/scripts" "$sandbox/tmp" "$stubs"
ln -s "$build" "$project/build"
ln -s "$source/examples" "$project/examples"
ln -s "$source/scripts/setup-records-db.sh" "$project/scripts/setup-records-db.sh"

cleanup() {
  if [ -f "$sandbox/pg/postmaster.pid" ]; then
    as_server "$pg_bin/pg_ctl" -D "$sandbox/pg" -m immediate stop >/dev/null 2>&1 || true
  fi
  rm -rf "$sandbox"
}
trap cleanup EXIT

fail() {
  echo "guide walkthroughs: $*" >&2
  exit 1
}

as_server() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u nobody -- "$@"; else "$@"; fi
}

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
port="$(free_port)"

# Stand-ins.
cat > "$project/scripts/install-deps.sh" <<'EOF'
#!/usr/bin/env bash
echo "(walkthrough: packages are not installed by the test)"
EOF
cat > "$project/scripts/build.sh" <<'EOF'
#!/usr/bin/env bash
# The programs the block builds must be there already.
for target in "$@"; do
  [ -x "build/bin/$target" ] || { echo "build/bin/$target is not built" >&2; exit 1; }
done
EOF
cat > "$stubs/sudo" <<'EOF'
#!/usr/bin/env bash
# sudo [-u USER] [VAR=value...] command: run here, as this user.
if [ "${1:-}" = -u ]; then shift 2; fi
exec env "$@"
EOF
cat > "$stubs/runuser" <<'EOF'
#!/usr/bin/env bash
# runuser -u USER -- command: the server's superuser is reached as this user.
while [ "$#" -gt 0 ] && [ "$1" != -- ]; do shift; done
shift
exec "$@"
EOF
cat > "$stubs/pg_ctlcluster" <<EOF
#!/usr/bin/env bash
# pg_ctlcluster VERSION NAME start: a server of the walkthrough's own.
set -e
as_server() { if [ "\$(id -u)" -eq 0 ]; then /usr/sbin/runuser -u nobody -- "\$@"; else "\$@"; fi; }
mkdir -p "$sandbox/pg" "$sandbox/pgsocket"
[ "\$(id -u)" -ne 0 ] || chown nobody "$sandbox/pg" "$sandbox/pgsocket"
as_server "$pg_bin/initdb" -D "$sandbox/pg" -U postgres --auth-local=trust --auth-host=scram-sha-256 >/dev/null
as_server "$pg_bin/pg_ctl" -D "$sandbox/pg" -w -l "$sandbox/pg/log" \\
  -o "-p $port -k $sandbox/pgsocket -c listen_addresses=localhost" start >/dev/null
EOF
chmod +x "$project/scripts/"*.sh "$stubs/"*

# The marked blocks, /tmp and the port moved into the sandbox: block NAME in
# $sandbox/NAME.sh.
guides=(window station records cli simulator)
known=(station-cli station-window line-first-station line-second-station records-sample records-window
       cli-module simulator-scan window-run)
for guide in "${guides[@]}"; do
  awk -v out="$sandbox" -v guide="docs/$guide.md" '
    function problem(text) { print guide ":" NR ": " text > "/dev/stderr"; bad = 1 }
    /^<!-- walkthrough: [a-z0-9-]+ -->$/ { name = $3; marked = NR; next }
    /^```sh$/ {
      if (marked != NR - 1) problem("a ```sh block without <!-- walkthrough: NAME --> right above it")
      else { block = out "/" name ".sh"; printf "" > block; print name }
      inside = 1; next
    }
    /^```/ { inside = 0; block = ""; next }
    inside && block != "" { print >> block }
    END { exit bad }
  ' "$source/docs/$guide.md" >> "$sandbox/names" || fail "every \`\`\`sh block of the guides must be marked"
done
twice="$(sort "$sandbox/names" | uniq -d)"
[ -z "$twice" ] || fail "walkthroughs named twice: $twice"
for name in $(cat "$sandbox/names"); do
  [[ " ${known[*]} " == *" $name "* ]] || fail "the walkthrough $name is new to this test: say here what it must show"
done
for name in "${known[@]}"; do
  [ -f "$sandbox/$name.sh" ] || fail "the walkthrough $name is missing from the guides"
  sed -i -e "s|/tmp/|$sandbox/tmp/|g" -e "s|:5432/|:$port/|g" "$sandbox/$name.sh"
done

# Runs block NAME in the project folder as a pasted script; its output in NAME.out.
run_block() {
  local name="$1"
  (cd "$project" && PATH="$stubs:$PATH" PGHOST="$sandbox/pgsocket" PGPORT="$port" PGUSER=postgres \
     QT_QPA_PLATFORM=offscreen CARRIER_STATION_RECORDS="$sandbox/tmp/default-records.sqlite" \
     timeout 120 bash -e "$sandbox/$name.sh") > "$sandbox/$name.out" 2>&1 \
    || { cat "$sandbox/$name.out" >&2; fail "$name failed"; }
}

expect() {
  local name="$1" text="$2"
  grep -qF -- "$text" "$sandbox/$name.out" || {
    cat "$sandbox/$name.out" >&2
    fail "$name: \"$text\" missing from its output"
  }
}

# A block that starts the station window: it starts, stays up, and ends
# cleanly on SIGTERM, as when the reader closes it.
run_window_block() {
  local name="$1"
  ( run_block "$name" ) &
  local runner=$! window=""
  for _ in $(seq 1 100); do
    window="$(pgrep -n -f "^build/bin/carrier-station .*$sandbox/tmp/" || true)"
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { cat "$sandbox/$name.out" >&2; fail "$name: the window did not start"; }
  sleep 3
  kill -0 "$window" 2>/dev/null || { cat "$sandbox/$name.out" >&2; fail "$name: the window ended by itself"; }
  kill -TERM "$window"
  wait "$runner" || fail "$name: the window did not end cleanly"
}

# The window guide: run.sh starts the window, with a simulated module on COM1
# when the machine has no serial adapter, and takes both away when the window
# ends. The window needs a folder of its own: its ports.ini and sys.ini go
# beside it.
window_project="$sandbox/window-project"
mkdir -p "$window_project/build/bin" "$window_project/scripts"
cp "$build/bin/carrier-config" "$window_project/build/bin/"
ln -s "$build/bin/carrier-module-sim" "$window_project/build/bin/"
ln -s "$project/scripts/install-deps.sh" "$project/scripts/build.sh" "$source/scripts/run.sh" \
  "$window_project/scripts/"
(cd "$window_project" && env -u BUILD_DIR QT_QPA_PLATFORM=offscreen timeout 120 bash -e "$sandbox/window-run.sh") \
  > "$sandbox/window-run.out" 2>&1 &
runner=$!
window=""
for _ in $(seq 1 100); do
  window="$(pgrep -n -f "^$window_project/build/bin/carrier-config" || true)"
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { cat "$sandbox/window-run.out" >&2; fail "window-run: the window did not start"; }
sleep 3
kill -0 "$window" 2>/dev/null || { cat "$sandbox/window-run.out" >&2; fail "window-run: the window ended by itself"; }
if ! compgen -G "/dev/ttyUSB*" >/dev/null && ! compgen -G "/dev/ttyACM*" >/dev/null; then
  expect window-run "COM1 is a simulated module"
  grep -q "COM1=$window_project/build/simulated-module" "$window_project/build/bin/ports.ini" \
    || fail "window-run: COM1 does not stand for the simulated module"
fi
kill -TERM "$window"
status=0
wait "$runner" || status=$?
# 143: the window ended by the signal, as it does; run.sh goes on to clean up.
[ "$status" -eq 0 ] || [ "$status" -eq 143 ] || { cat "$sandbox/window-run.out" >&2; fail "window-run ended with $status"; }
[ ! -e "$window_project/build/bin/ports.ini" ] || fail "window-run: run.sh left its ports.ini behind"
! pgrep -f "carrier-module-sim --link $window_project/" >/dev/null || fail "window-run: the simulated module still runs"

# The station guide: four units as it tells them, then the same in the window.
run_block station-cli
expect station-cli "PASS  address 1001"
expect station-cli "hardware-refused"
expect station-cli "wrong-echo"
expect station-cli "PASS  address 1003"
expect station-cli "passed 2, failed 2"
expect station-cli "4 records"
run_window_block station-window

# The records guide: a sample store looked up, exported and reported, then
# the same records in the window.
run_block records-sample
expect records-sample "1 records"
expect records-sample "records written to $sandbox/tmp/line-2-yesterday.csv"
expect records-sample "units written to $sandbox/tmp/early-shift.pdf"
expect records-sample "units written to $sandbox/tmp/early-shift.html"
grep -q "line-2-pc" "$sandbox/tmp/line-2-yesterday.csv" || fail "records-sample: the CSV holds no unit of line-2-pc"
head -c 5 "$sandbox/tmp/early-shift.pdf" | grep -q "%PDF-" || fail "records-sample: the report is no PDF"
grep -q "<svg" "$sandbox/tmp/early-shift.html" || fail "records-sample: the HTML report has no charts"
run_window_block records-window

# The command-line guide: read, write with read-back, scan and save.
run_block cli-module
expect cli-module "模块地址    17"
expect cli-module "read back at 9600 Bps: every field as written"
expect cli-module '"address":1025,"baud":9600'
expect cli-module "saved to $sandbox/tmp/module.ini"

# The simulator guide: a module found at 4800 Bps in spite of its replies in pieces.
run_block simulator-scan
expect simulator-scan "part of an answer"
expect simulator-scan "4800 Bps  reply"
expect simulator-scan "模块地址    300"

# A line of stations on PostgreSQL.
if [ ! -x "$pg_bin/initdb" ]; then
  [ -z "${CARRIER_REQUIRE_POSTGRES:-}" ] || fail "PostgreSQL 15 is needed for the line of stations"
  echo "guide walkthroughs: the line of stations skipped (no PostgreSQL 15 in $pg_bin), the others ran"
  exit 0
fi
run_block line-first-station
# The setup script names the location the guide then uses.
expect line-first-station "postgresql://station@localhost:$port/records"
expect line-first-station "PASS  address 1001"
expect line-first-station "PASS  address 1003"
# The second station goes on where the first stopped: one address space.
run_block line-second-station
expect line-second-station "PASS  address 1004"
expect line-second-station "PASS  address 1006"
echo "guide walkthroughs: all ${#known[@]} ran"
