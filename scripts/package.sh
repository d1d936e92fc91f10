#!/usr/bin/env bash
# Builds the Debian package into the build folder and checks it with lintian
# (any error fails). Prints the package's path last.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
(cd "$build" && cpack -G DEB >&2)
deb=$(ls -t "$build"/carrier-config_*.deb | head -n1)
lintian --fail-on error "$deb" >&2
echo "$deb"
