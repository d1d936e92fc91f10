#!/usr/bin/env bash
# Cross-builds the programs for 64-bit Windows on Debian 12 and packs them:
# a portable ZIP and an NSIS installer, both in $BUILD_DIR/dist.
#
#   scripts/build-windows.sh              everything, from a fresh clone
#   scripts/build-windows.sh --no-package the programs and the tests only
#
# The Qt for mingw (Core, Gui, Widgets, Sql, Test) comes from CARRIER_QT_MINGW
# (an unpacked folder or the tarball), else from ../shared/windows/ beside the
# project when present, else it is built from Debian's source with
# scripts/windows/build-qt-mingw.sh (as root; about 35 minutes on 2 cores).
# Its PostgreSQL driver (qsqlpsql.dll, libpq.dll) is laid over it from
# CARRIER_QT_MINGW_PSQL, else ../shared/windows/, else built by
# scripts/windows/build-libpq-qpsql-mingw.sh (as root; about 15 minutes).
# Environment: BUILD_DIR [build-windows], JOBS [2].
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-windows}"
jobs="${JOBS:-2}"
package=yes
for arg in "$@"; do
  case "$arg" in
    --no-package) package=no ;;
    *) echo "usage: $0 [--no-package]" >&2; exit 2 ;;
  esac
done
qt_name=qt-6.4.2-base-mingw-w64-x86_64
psql_name=qt-6.4.2-psql-mingw-w64-x86_64
log() { printf '== %s %s\n' "$(date +%T)" "$*"; }

install_packages() {
  local packages=(
    cmake ninja-build ccache
    g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
    qt6-base-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
    wine wine64 nsis zip unzip xvfb xauth imagemagick icoutils sqlite3 fonts-noto-cjk postgresql-15
  )
  local missing=() p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  log "installing: ${missing[*]}"
  local sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
    --no-install-recommends "${missing[@]}"
}

# Prints a tarball or folder: the given one, else the one in ../shared/windows/,
# else "" (then the caller builds it).
given_or_shared() { # variable value, file name
  if [ -n "$1" ]; then echo "$1"
  elif [ -f "$root/../shared/windows/$2" ]; then echo "$root/../shared/windows/$2"
  fi
}

# Prints the folder of the mingw Qt with the PostgreSQL driver laid over it,
# unpacking (or building) both first. A given folder that already has the
# driver is used as it is.
find_qt() {
  local base psql
  base="$(given_or_shared "${CARRIER_QT_MINGW:-}" "$qt_name.tar.xz")"
  if [ -d "$base" ] && [ -f "$base/plugins/sqldrivers/qsqlpsql.dll" ]; then
    (cd "$base" && pwd)
    return
  fi
  if [ -z "$base" ]; then
    log "no mingw Qt given: building it from Debian's source (about 35 minutes)" >&2
    WORK="$build/qt-source" OUT="$build/qt-tarball" JOBS="$jobs" "$root/scripts/windows/build-qt-mingw.sh" >&2
    base="$build/qt-tarball/$qt_name.tar.xz"
  fi
  psql="$(given_or_shared "${CARRIER_QT_MINGW_PSQL:-}" "$psql_name.tar.xz")"
  if [ -z "$psql" ]; then
    log "no PostgreSQL driver for the mingw Qt given: building it (about 15 minutes)" >&2
    local base_tarball="$base"
    [ -d "$base" ] && { base_tarball="$build/qt-base.tar.xz"; tar -C "$(dirname "$base")" -cJf "$base_tarball" "$(basename "$base")"; }
    WORK="$build/psql-source" OUT="$build/qt-tarball" QT_TARBALL="$base_tarball" JOBS="$jobs" \
      "$root/scripts/windows/build-libpq-qpsql-mingw.sh" >&2
    psql="$build/qt-tarball/$psql_name.tar.xz"
  fi
  local unpacked="$build/qt/$qt_name" stamp
  stamp="$(stat -c '%s %Y %n' "$base" "$psql")"
  if [ ! -f "$unpacked/.unpacked-from" ] || [ "$(cat "$unpacked/.unpacked-from")" != "$stamp" ]; then
    log "unpacking $base and $psql over it" >&2
    rm -rf "$build/qt" && mkdir -p "$build/qt"
    if [ -d "$base" ]; then cp -a "$base" "$unpacked"; else tar -C "$build/qt" -xf "$base"; fi
    if [ -d "$psql" ]; then cp -a "$psql/." "$unpacked/"; else tar -C "$build/qt" -xf "$psql"; fi
    echo "$stamp" > "$unpacked/.unpacked-from"
  fi
  echo "$unpacked"
}

install_packages
mkdir -p "$build"
qt="$(find_qt)"
log "Qt for Windows: $qt"

log "configuring $build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_PREFIX_PATH="$qt" -DQT_HOST_PATH=/usr \
  >/dev/null
log "building"
cmake --build "$build" -j"$jobs"

if [ "$package" = yes ]; then
  "$root/scripts/windows/package.sh" "$build" "$qt"
fi
log "done"
