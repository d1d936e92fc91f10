#!/usr/bin/env bash
# Installs, with apt-get, whatever the build, the program, the tests and the
# checked builds (sanitizers, fuzzing with clang) need on Debian 12. Does
# nothing when everything is already there.
set -euo pipefail

packages=(
  g++ cmake make ccache pkg-config
  qt6-base-dev qt6-serialport-dev qt6-multimedia-dev libgl-dev
  qt6-qpa-plugins
  libqt6sql6-sqlite libqt6sql6-psql
  qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  postgresql-15 sqlite3
  fonts-noto-cjk fonts-arphic-ukai
  xvfb xauth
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
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
