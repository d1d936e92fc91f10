#!/usr/bin/env bash
# check-installer.sh SETUP_EXE ICON: under Wine (the caller's WINEPREFIX),
# installs silently, checks that each installed program carries the icon
# (ICON, the .ico made at build time) and its version information, starts the
# installed window, checks that it keeps its files in the user's folder and
# not under Program Files, uninstalls silently and checks that nothing is
# left in the program folder while the records and settings stay.
set -euo pipefail
setup="$1"
icon="$2"
version="$3"
wine=/usr/lib/wine/wine64
drive="$WINEPREFIX/drive_c"
program="$drive/Program Files/carrier-config"
menu="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/carrier-config"
desktop="$drive/users/Public/Desktop"
records="$drive/ProgramData/carrier-config"
user_files="$drive/users/$(whoami)/AppData/Local/carrier-config"
failures=0
check() {
  local what="$1"; shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}

rm -rf "$user_files" "$records"
"$wine" "$setup" /S
wineserver -w
check "installs the programs" test -f "$program/carrier-config.exe" -a -f "$program/carrier-station.exe" \
  -a -f "$program/carrier-cli.exe" -a -f "$program/carrier-report.exe" -a -f "$program/platforms/qwindows.dll" \
  -a -f "$program/uninstall.exe"
check "Start-menu entries for the window, the station and the command line" \
  test -f "$menu/载波模块参数配置.lnk" -a -f "$menu/载波模块生产工位.lnk" -a -f "$menu/载波模块命令行.lnk"
check "... and a desktop shortcut" test -f "$desktop/载波模块参数配置.lnk"

# The icon group of each program is the build's .ico, image for image; its
# version information names the version in a Chinese and an English block.
carries_icon() {
  local out; out="$(mktemp -d)"
  wrestool -x -t 14 -o "$out/icon.ico" "$1" 2>/dev/null || { rm -rf "$out"; return 1; }
  local ok=1
  [ "$(icotool -l "$out/icon.ico" 2>/dev/null)" = "$(icotool -l "$icon" 2>/dev/null)" ] || ok=0
  rm -rf "$out"
  [ "$ok" = 1 ]
}
version_block() { # program, then a string the version resource must hold (UTF-16)
  wrestool -x --raw -t 16 "$1" 2>/dev/null | iconv -f UTF-16LE -t UTF-8 -c | tr -d '\0' | grep -qF -- "$2"
}
for exe in carrier-config carrier-station carrier-cli carrier-report; do
  check "$exe.exe carries the program icon" carries_icon "$program/$exe.exe"
  check "... FileVersion $version" version_block "$program/$exe.exe" "FileVersion$version"
  check "... the Chinese block (080404b0, 载波模块参数配置)" version_block "$program/$exe.exe" "080404b0"
  check "... the English block (040904b0)" version_block "$program/$exe.exe" "040904b0"
  check "... ProductName in Chinese" version_block "$program/$exe.exe" "载波模块参数配置"
done
check "the uninstaller carries the icon" carries_icon "$program/uninstall.exe"
check "the PostgreSQL client and driver are installed" \
  test -f "$program/libpq.dll" -a -f "$program/sqldrivers/qsqlpsql.dll" -a -f "$program/licences/libpq-copyright.txt"

# The window's first start creates its default module file beside sys.ini.
xvfb-run -a -s '-screen 0 1280x1024x24' sh -c "
  CARRIER_CONFIG_UNATTENDED=1 '$wine' '$program/carrier-config.exe' &
  for i in \$(seq 60); do [ -f '$user_files/Configuration.ini' ] && break; sleep 0.5; done
  sleep 1; wineserver -k" >/dev/null 2>&1 || true
wineserver -w
check "the installed window keeps its files in the user's folder" test -f "$user_files/Configuration.ini"
check "... and none under Program Files" test ! -e "$program/Configuration.ini" -a ! -e "$program/sys.ini"

check "the station's records folder is made in ProgramData" test -d "$records"
# The station's default records, as a station run leaves them.
mkdir -p "$records"
echo "records" > "$records/station-records.sqlite"
"$wine" "$program/uninstall.exe" /S
wineserver -w # the uninstaller runs on from a copy of itself
check "silent uninstall leaves no program folder" test ! -e "$program"
check "... and no Start-menu entries" test ! -e "$menu"
check "... and no desktop shortcut" test ! -e "$desktop/载波模块参数配置.lnk"
check "... and the user's files stay" test -f "$user_files/Configuration.ini"
check "... and the station's records stay" test -f "$records/station-records.sqlite"
rm -rf "$records"
[ "$failures" -eq 0 ]
