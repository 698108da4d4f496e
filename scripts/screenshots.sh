#!/usr/bin/env bash
# Shows the error dialog, the parameters screen, the e-mail forms, the report pages and the payables
# title (with its bank-slip, withheld-tax payables, forecast-replication and title-import panels),
# apportionment and settlement screens on a virtual X display (Xvfb) and saves a PNG of each under
# build/screenshots/ (one per tab of the parameters screen), for a person to check that every caption
# is readable and nothing is clipped. The display is a laptop's 1366 x 768 and each picture is the whole
# display, so a screen that does not fit it shows cut. Builds the program first when needed.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ ! -x build/src/app/ambrel-screenshots ]; then
  cmake -S . -B build -G Ninja >/dev/null
  cmake --build build --target ambrel-screenshots
fi

saida="$PWD/build/screenshots"
mkdir -p "$saida"
raiz="$(mktemp -d)"
trap 'rm -rf "$raiz"' EXIT

AMBREL_ROOT="$raiz" QT_QPA_PLATFORM=xcb \
  xvfb-run --auto-servernum --server-args="-screen 0 1366x768x24" \
  build/src/app/ambrel-screenshots "$saida"
