#!/usr/bin/env bash
# The README's "Try the station against the simulator", each code block run
# as a reader pastes it into a shell, and what the README says of it checked.
#
#   tests/readme_walkthrough.sh BUILD_DIR SOURCE_DIR
#
# The blocks run in a folder of their own that looks like the project (its
# build/ and examples/); the /tmp paths and the PostgreSQL port 5432 they name
# are moved into that folder and onto a free port, so that runs side by side
# never meet. Commands a test may not run stand in for themselves: installing
# packages and building (the programs must be built already), sudo (runs the
# command as this user) and pg_ctlcluster (starts a server of the folder's
# own, as the user nobody when run by root). The window is run without a
# screen and ended with SIGTERM, which it must take as a clean end.
# Without PostgreSQL 15 the shared-records block is skipped, unless
# CARRIER_REQUIRE_POSTGRES is set.
set -euo pipefail

build="$(cd "$1" && pwd)"
source="$(cd "$2" && pwd)"
readme="$source/README.md"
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
  echo "README walkthrough: $*" >&2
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

# The blocks of the section, /tmp and the port moved into the sandbox.
section="$(awk '/^## Try the station against the simulator/ { on = 1; next } /^## / { on = 0 } on' "$readme")"
[ -n "$section" ] || fail "the section \"Try the station against the simulator\" is missing"
blocks=0
while IFS= read -r line; do
  case "$line" in
    '```sh') blocks=$((blocks + 1)); : > "$sandbox/block-$blocks.sh" ;;
    '```') ;;
    *) [ "$blocks" -gt 0 ] && printf '%s\n' "$line" >> "$sandbox/block-$blocks.sh" ;;
  esac
done < <(printf '%s\n' "$section" | awk '/^```sh$/ { on = 1; print; next } /^```$/ { if (on) print; on = 0; next } on')
[ "$blocks" -ge 3 ] || fail "expected three code blocks (the station, the window, the shared records), found $blocks"
for block in "$sandbox"/block-*.sh; do
  sed -i -e "s|/tmp/|$sandbox/tmp/|g" -e "s|:5432/|:$port/|g" "$block"
done

# Runs a block in the project folder as a pasted script; its output in block-N.out.
run_block() {
  local n="$1"
  (cd "$project" && PATH="$stubs:$PATH" PGHOST="$sandbox/pgsocket" PGPORT="$port" PGUSER=postgres \
     QT_QPA_PLATFORM=offscreen CARRIER_STATION_RECORDS="$sandbox/tmp/default-records.sqlite" \
     timeout 120 bash -e "$sandbox/block-$n.sh") > "$sandbox/block-$n.out" 2>&1
}

expect() {
  local n="$1" text="$2"
  grep -qF -- "$text" "$sandbox/block-$n.out" || {
    cat "$sandbox/block-$n.out" >&2
    fail "block $n: \"$text\" missing from its output"
  }
}

# 1. carrier-cli station: four units as the README tells them.
run_block 1 || { cat "$sandbox/block-1.out" >&2; fail "block 1 (carrier-cli station) failed"; }
expect 1 "PASS  address 1001"
expect 1 "hardware-refused"
expect 1 "wrong-echo"
expect 1 "PASS  address 1003"
expect 1 "passed 2, failed 2"
expect 1 "4 records"

# 2. The window: it starts with the options, stays up, and ends cleanly on SIGTERM.
( run_block 2 ) &
runner=$!
window=""
for _ in $(seq 1 100); do
  window="$(pgrep -n -f "^build/bin/carrier-station --file examples/product-a.ini --port $sandbox/tmp/" || true)"
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { cat "$sandbox/block-2.out" >&2; fail "block 2: the window did not start"; }
sleep 3
kill -0 "$window" 2>/dev/null || { cat "$sandbox/block-2.out" >&2; fail "block 2: the window ended by itself"; }
kill -TERM "$window"
wait "$runner" || { cat "$sandbox/block-2.out" >&2; fail "block 2 (the window) failed"; }

# 3. The shared records on PostgreSQL.
if [ ! -x "$pg_bin/initdb" ]; then
  [ -z "${CARRIER_REQUIRE_POSTGRES:-}" ] || fail "PostgreSQL 15 is needed for the shared-records block"
  echo "README walkthrough: blocks 1 and 2 ran; block 3 skipped (no PostgreSQL 15 in $pg_bin)"
  exit 0
fi
run_block 3 || { cat "$sandbox/block-3.out" >&2; fail "block 3 (shared records) failed"; }
# The setup script names the location the README then uses.
expect 3 "postgresql://station@localhost:$port/records"
expect 3 "PASS  address 1001"
expect 3 "PASS  address 1003"
echo "README walkthrough: all $blocks blocks ran"
