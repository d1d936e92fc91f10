#!/usr/bin/env bash
# Installs what is missing, builds, and starts carrier-config.
#
# With no serial adapter on the machine and no ports.ini beside the program,
# a simulated module is started and COM1 points at it for this run only.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" carrier-config carrier-module-sim
build="${BUILD_DIR:-$root/build}"
bin="$build/bin"

# Beside the program, where it looks first.
ports_file="$bin/ports.ini"
marker="; written by scripts/run.sh for one run with the simulated module"

# A ports.ini left behind by a run that was killed is ours to replace.
if [ -f "$ports_file" ] && head -n 1 "$ports_file" | grep -qF "$marker"; then
  rm -f "$ports_file"
fi

has_adapter() {
  compgen -G "/dev/ttyUSB*" >/dev/null || compgen -G "/dev/ttyACM*" >/dev/null
}

if [ -f "$ports_file" ] || has_adapter; then
  exec "$bin/carrier-config" "$@"
fi

link="$build/simulated-module"
"$bin/carrier-module-sim" --link "$link" --state "$build/simulated-module.state" --quiet >/dev/null &
sim_pid=$!
cleanup() {
  rm -f "$ports_file"
  kill "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
}
trap cleanup EXIT INT TERM

for _ in $(seq 50); do [ -e "$link" ] && break; sleep 0.1; done
if [ ! -e "$link" ]; then
  echo "The simulated module did not start." >&2
  exit 1
fi
printf '%s\n[ports]\r\nCOM1=%s\r\n' "$marker" "$link" >"$ports_file"
echo "No serial adapter and no ports.ini: COM1 is a simulated module ($link) for this run."
echo "Open the port, then read or search. Its state is kept in $build/simulated-module.state."
"$bin/carrier-config" "$@"
