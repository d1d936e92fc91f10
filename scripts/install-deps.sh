#!/usr/bin/env bash
# Installs, with apt-get, whatever the build, the program, the tests and the
# checked builds (sanitizers, fuzzing with clang) need on Debian 12. Does
# nothing when everything is already there.
set -euo pipefail

packages=(
  g++ cmake make ccache pkg-config
  qt6-base-dev qt6-serialport-dev qt6-multimedia-dev qt6-charts-dev libqt6opengl6-dev libgl-dev
  qt6-qpa-plugins qt6-translations-l10n
  libqt6sql6-sqlite libqt6sql6-psql libsqlite3-dev
  qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  postgresql-15 sqlite3 python3
  fonts-noto-cjk fonts-arphic-ukai
  xvfb xauth
  icoutils
  desktop-file-utils appstream lintian
  clang libclang-rt-14-dev llvm
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
# Another apt-get or dpkg (an unattended upgrade, a second install) may hold
# apt's locks: wait for them, up to ten minutes, instead of failing at once.
# apt-get install waits by itself (DPkg::Lock::Timeout); apt-get update does
# not wait for the package lists' lock everywhere, so it is tried again.
apt_get() {
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@"
}
echo "(If another apt-get or dpkg is running, this waits for it to finish, up to 10 minutes.)"
for attempt in $(seq 120); do
  if output=$(apt_get update -qq 2>&1); then
    break
  fi
  if ! grep -q 'Could not get lock' <<<"$output" || [ "$attempt" -eq 120 ]; then
    echo "$output" >&2
    exit 1
  fi
  [ "$attempt" -eq 1 ] && echo "Another apt-get holds the package lists; waiting for it."
  sleep 5
done
apt_get install -y -qq --no-install-recommends "${missing[@]}"
