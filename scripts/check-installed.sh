#!/usr/bin/env bash
# Installs the Debian package and starts the installed carrier-config the way
# a new user would: not root, not in dialout, under Xvfb, with the only port a
# device of group dialout. The start-up box must name the permission problem,
# nothing may be written under /usr, and sys.ini must appear in that user's
# configuration folder. Needs root (or sudo); removes what it set up.
# Usage: check-installed.sh <package.deb>
set -euo pipefail
deb=$(realpath "$1")
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
as_root() { "${sudo_cmd[@]}" "$@"; }

user=carrier-check
work=$(mktemp -d)
sim_pid=
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
  as_root rm -rf /etc/carrier-config
  as_root userdel -r "$user" 2>/dev/null || true
  as_root dpkg -r carrier-config >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

as_root dpkg -i "$deb"
as_root useradd --create-home --shell /bin/sh "$user"
if id -nG "$user" | tr ' ' '\n' | grep -qx dialout; then
  echo "FAIL: $user is in dialout"; exit 1
fi
home=$(getent passwd "$user" | cut -d: -f6)

# The device: a simulated module's pseudo-terminal, given to root:dialout.
carrier-module-sim --quiet > "$work/sim.out" &
sim_pid=$!
for _ in $(seq 50); do [ -s "$work/sim.out" ] && break; sleep 0.1; done
device=$(grep -o '/dev/pts/[0-9]*' "$work/sim.out" | head -n1)
[ -n "$device" ] || { echo "FAIL: the simulator gave no device"; exit 1; }
as_root chown root:dialout "$device"
as_root chmod 0660 "$device"
as_root mkdir -p /etc/carrier-config
printf '[ports]\nCOM1=%s\n' "$device" | as_root tee /etc/carrier-config/ports.ini >/dev/null

stamp="$work/stamp"
touch "$stamp"
as_root runuser -u "$user" -- env -i HOME="$home" PATH=/usr/bin:/bin CARRIER_CONFIG_UNATTENDED=1 \
  timeout 120 xvfb-run -a carrier-config 2> "$work/boxes" || { cat "$work/boxes"; echo "FAIL: carrier-config failed"; exit 1; }

failures=0
check() { if ! "$@"; then echo "FAIL: $*"; failures=$((failures + 1)); fi; }
check grep -q "电脑上找不到串口端口" "$work/boxes"
# Qt's own buttons in Chinese (qt6-translations-l10n, a dependency of the package).
check grep -qF "[确定]" "$work/boxes"
check grep -qF "无权打开 COM1 ($device)：当前用户 $user 没有使用该设备的权限" "$work/boxes"
check grep -qF "sudo usermod -aG dialout $user" "$work/boxes"
check as_root test -f "$home/.config/carrier-config/sys.ini"
check as_root test -f "$home/.config/carrier-config/Configuration.ini"
# The station answers as the same user without a display, and its entry is in the menu.
check as_root runuser -u "$user" -- env -i HOME="$home" PATH=/usr/bin:/bin carrier-station --version
check test -f /usr/share/applications/com.example.carrierstation.desktop
# carrier-cli finds and reads the module as root, who may use the device.
as_root carrier-cli read --port "$device" --json > "$work/cli.json" || true
check grep -q '"address"' "$work/cli.json"
# ... and starts its report program from /usr/libexec: a report of records
# that do not exist is refused by carrier-report (6), not missing it (5).
report_status=0
carrier-cli records --records "$work/none.sqlite" --report "$work/report.html" 2>"$work/report.err" || report_status=$?
check test "$report_status" = 6
written=$(as_root find /usr -newer "$stamp" \( -name sys.ini -o -name Configuration.ini -o -user "$user" \) -print)
check test -z "$written"
cat "$work/boxes"
[ "$failures" -eq 0 ] && echo "installed package OK"
exit "$failures"
