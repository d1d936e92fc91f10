#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop
# installation needs: the programs in bin answering --version, carrier-cli's
# report program in libexec writing a report for the installed carrier-cli, the desktop
# entry and the metainfo valid, the icon, the manual pages and the package
# documents where Debian expects them.
# Usage: check_install.sh <build dir>
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

failures=0
expect() {
  if [ ! -e "$prefix/$1" ]; then
    echo "FAIL: $1 not installed"
    failures=$((failures + 1))
  fi
}

for f in bin/carrier-config bin/carrier-station bin/carrier-cli bin/carrier-module-sim \
         libexec/carrier-config/carrier-report \
         share/applications/com.example.carrierconfig.desktop share/applications/com.example.carrierstation.desktop \
         share/metainfo/com.example.carrierconfig.metainfo.xml \
         share/icons/hicolor/64x64/apps/carrier-config.png \
         share/man/man1/carrier-config.1.gz share/man/man1/carrier-station.1.gz share/man/man1/carrier-cli.1.gz share/man/man1/carrier-module-sim.1.gz \
         share/doc/carrier-config/copyright share/doc/carrier-config/changelog.gz; do
  expect "$f"
done

# Nothing else lands in the prefix's top level.
extra=$(cd "$prefix" && ls | grep -vx -e bin -e libexec -e share || true)
if [ -n "$extra" ]; then
  echo "FAIL: unexpected files in the prefix: $extra"
  failures=$((failures + 1))
fi

for entry in com.example.carrierconfig com.example.carrierstation; do
  desktop-file-validate "$prefix/share/applications/$entry.desktop" || failures=$((failures + 1))
done
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/com.example.carrierconfig.metainfo.xml" \
  || failures=$((failures + 1))

for program in carrier-config carrier-station carrier-cli carrier-module-sim; do
  version=$(QT_QPA_PLATFORM=offscreen "$prefix/bin/$program" --version)
  if [ "$version" != "$program $(cat "$build/project_version")" ]; then
    echo "FAIL: $program --version said '$version'"
    failures=$((failures + 1))
  fi
  # The manual page is the program's own --help.
  if ! zcat "$prefix/share/man/man1/$program.1.gz" | grep -q -- '--version'; then
    echo "FAIL: the manual page of $program does not follow its --help"
    failures=$((failures + 1))
  fi
done

# The installed carrier-cli finds its report program in libexec.
"$build/bin/make-records-store" "$prefix/records.sqlite" --rows 50 --days 1 >/dev/null
if ! "$prefix/bin/carrier-cli" records --records "$prefix/records.sqlite" --report "$prefix/report.html" >/dev/null \
   || ! grep -q '<svg' "$prefix/report.html"; then
  echo "FAIL: the installed carrier-cli wrote no shift report"
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] && echo "install layout OK"
exit "$failures"
