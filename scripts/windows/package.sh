#!/usr/bin/env bash
# package.sh BUILD_DIR QT_DIR: packs the cross-built programs as a portable
# ZIP and as an NSIS installer (amd64) in BUILD_DIR/dist.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "$1" && pwd)"
qt="$(cd "$2" && pwd)"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
name="carrier-config-$version-windows-x64"
dist="$build/dist"
stage="$dist/$name"
log() { printf '== %s %s\n' "$(date +%T)" "$*"; }

log "staging $stage"
rm -rf "$dist" && mkdir -p "$stage"/{platforms,styles,sqldrivers,licences,docs}
# carrier-report.exe draws carrier-cli's shift report; carrier-cli.exe starts
# it from its own folder for "records --report" (Qt Gui stays out of carrier-cli).
cp "$build/bin/carrier-config.exe" "$build/bin/carrier-station.exe" "$build/bin/carrier-cli.exe" \
   "$build/bin/carrier-report.exe" "$stage/"
x86_64-w64-mingw32-strip "$stage"/*.exe
# What the programs load (checked with objdump -p: everything else is Windows').
# libpq.dll beside the programs: Windows looks there before PATH, where a
# PostgreSQL installation may have its own.
for dll in Qt6Core Qt6Gui Qt6Widgets Qt6Sql libstdc++-6 libgcc_s_seh-1 libwinpthread-1 libpq; do
  cp "$qt/bin/$dll.dll" "$stage/"
done
cp "$qt/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
cp "$qt/plugins/sqldrivers/qsqlite.dll" "$qt/plugins/sqldrivers/qsqlpsql.dll" "$stage/sqldrivers/"

# Text files with Windows line ends, so Notepad shows them as meant.
to_crlf() { sed 's/\r*$/\r/' "$1" > "$2"; }
to_crlf "$root/packaging/windows/README-windows.txt" "$stage/README.txt"
to_crlf "$root/README.md" "$stage/README.md"
# The guides the README links to, with their pictures and samples.
for file in "$root"/docs/*; do
  case "$file" in
    *.md) to_crlf "$file" "$stage/docs/${file##*/}" ;;
    *) cp "$file" "$stage/docs/" ;;
  esac
done
to_crlf "$root/packaging/copyright" "$stage/licences/carrier-config.txt"
to_crlf /usr/share/doc/libqt6core6/copyright "$stage/licences/qt6-base-copyright.txt"
to_crlf /usr/share/common-licenses/LGPL-3 "$stage/licences/LGPL-3.txt"
to_crlf /usr/share/common-licenses/GPL-3 "$stage/licences/GPL-3.txt"
to_crlf /usr/share/common-licenses/GPL-2 "$stage/licences/GPL-2.txt"
to_crlf /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/licences/gcc-runtime-copyright.txt"
to_crlf /usr/share/doc/mingw-w64-common/copyright "$stage/licences/mingw-w64-winpthreads-copyright.txt"
to_crlf /usr/share/doc/libsqlite3-0/copyright "$stage/licences/sqlite-copyright.txt"
to_crlf "$qt/LICENSE-libpq.txt" "$stage/licences/libpq-copyright.txt"

log "zip"
(cd "$dist" && zip -qr9 "$name.zip" "$name")

log "installer"
# The uninstaller removes exactly what was installed, file by file.
{
  (cd "$stage" && find . -type f | sort) | while read -r f; do
    f="${f#./}"; printf 'Delete "$INSTDIR\\%s"\n' "${f//\//\\}"
  done
  (cd "$stage" && find . -mindepth 1 -type d | sort -r) | while read -r d; do
    d="${d#./}"; printf 'RMDir "$INSTDIR\\%s"\n' "${d//\//\\}"
  done
} > "$dist/uninstall-files.nsh"
# Windows' version numbers have four parts: 1.0 is 1.0.0.0.
version4="$(echo "$version.0.0.0" | cut -d. -f1-4)"
makensis -V2 -DVERSION="$version" -DVERSION4="$version4" -DICON="$build/windows/carrier-config.ico" \
  -DSTAGE="$stage" -DUNINSTALL_LIST="$dist/uninstall-files.nsh" \
  -DOUTFILE="$dist/$name-setup.exe" "$root/packaging/windows/carrier-config.nsi"
ls -l "$dist/$name.zip" "$dist/$name-setup.exe"
