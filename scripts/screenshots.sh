#!/usr/bin/env bash
# Draws the pictures and samples in docs/ again from the programs as they are
# built now, without a screen: the main window, the station window during a
# run, its records view, and the shift report of the same sample records.
#
#   scripts/screenshots.sh            the Linux pictures (a few seconds each)
#   scripts/screenshots.sh --windows  also the main window under Wine, which
#                                     takes the whole Windows stage
#                                     (scripts/test-windows.sh)
#
# The pictures use Qt's offscreen platform and the Noto Sans CJK SC font
# (fonts-noto-cjk), so they come out the same on every machine.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
docs="$root/docs"
windows=no
for arg in "$@"; do
  case "$arg" in
    --windows) windows=yes ;;
    *) echo "usage: $0 [--windows]" >&2; exit 2 ;;
  esac
done

"$root/scripts/install-deps.sh"
if ! fc-list ':lang=zh-cn' family | grep -q 'Noto Sans CJK SC'; then
  echo "screenshots: the font Noto Sans CJK SC (fonts-noto-cjk) is missing" >&2
  exit 1
fi
"$root/scripts/build.sh" render-screenshot render-station-screenshot render-records-screenshot
bin="${BUILD_DIR:-$root/build}/bin"
export QT_QPA_PLATFORM=offscreen

shot() { # tool, picture, then the tool's options
  local tool="$1" picture="$2"
  shift 2
  echo "docs/${picture##*/}"
  "$bin/$tool" "$picture" "$@"
}
shot render-screenshot "$docs/screenshot.png"
shot render-station-screenshot "$docs/station.png"
shot render-station-screenshot "$docs/station-en.png" --lang en
shot render-records-screenshot "$docs/records-view.png" \
  --report "$docs/shift-report-sample.html" --report "$docs/shift-report-sample.pdf"
shot render-records-screenshot "$docs/records-view-en.png" --lang en \
  --report "$docs/shift-report-sample-en.html"

if [ "$windows" = yes ]; then
  echo "docs/screenshot-windows-wine.png"
  SCREENSHOT="$docs/screenshot-windows-wine.png" "$root/scripts/test-windows.sh"
fi
