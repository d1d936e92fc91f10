#!/usr/bin/env bash
# check-installer.sh SETUP_EXE: under Wine (the caller's WINEPREFIX), installs
# silently, starts the installed window, checks that it keeps its files in the
# user's folder and not under Program Files, uninstalls silently and checks
# that nothing is left in the program folder.
set -euo pipefail
setup="$1"
wine=/usr/lib/wine/wine64
drive="$WINEPREFIX/drive_c"
program="$drive/Program Files/carrier-config"
menu="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/carrier-config"
user_files="$drive/users/$(whoami)/AppData/Local/carrier-config"
failures=0
check() {
  local what="$1"; shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}

rm -rf "$user_files"
"$wine" "$setup" /S
wineserver -w
check "installs the programs" test -f "$program/carrier-config.exe" -a -f "$program/carrier-station.exe" \
  -a -f "$program/carrier-cli.exe" -a -f "$program/carrier-report.exe" -a -f "$program/platforms/qwindows.dll" \
  -a -f "$program/uninstall.exe"
check "Start-menu entries for the window and the station" \
  test -f "$menu/载波模块参数配置.lnk" -a -f "$menu/载波模块生产工位.lnk"

# The window's first start creates its default module file beside sys.ini.
xvfb-run -a -s '-screen 0 1280x1024x24' sh -c "
  CARRIER_CONFIG_UNATTENDED=1 '$wine' '$program/carrier-config.exe' &
  for i in \$(seq 60); do [ -f '$user_files/Configuration.ini' ] && break; sleep 0.5; done
  sleep 1; wineserver -k" >/dev/null 2>&1 || true
wineserver -w
check "the installed window keeps its files in the user's folder" test -f "$user_files/Configuration.ini"
check "... and none under Program Files" test ! -e "$program/Configuration.ini" -a ! -e "$program/sys.ini"

"$wine" "$program/uninstall.exe" /S
wineserver -w # the uninstaller runs on from a copy of itself
check "silent uninstall leaves no program folder" test ! -e "$program"
check "... and no Start-menu entries" test ! -e "$menu"
check "... and the user's files stay" test -f "$user_files/Configuration.ini"
[ "$failures" -eq 0 ]
