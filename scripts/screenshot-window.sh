#!/usr/bin/env bash
# Starts the program under a virtual X server (Xvfb) on the demo database and saves pictures of the
# tax-file window, for a person to check that every control is readable and unclipped:
#   bash scripts/screenshot-window.sh [out.png]     (default: build/glb_gera_arq.png)
# The demo root is a fresh temporary folder unless AMBREL_ROOT is set.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$here/build/glb_gera_arq.png}"
"$here/scripts/setup.sh"
"$here/scripts/build.sh"
root="${AMBREL_ROOT:-$(mktemp -d)}"
display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
sleep 1
DISPLAY="$display" QT_QPA_PLATFORM=xcb AMBREL_ROOT="$root" AMBREL_CAPTURA="$out" \
  timeout 60 "$here/build/src/app/ambrel-sped" --demo
echo "saved: $out, ${out%.png}-filiais.png, ${out%.png}-bloco1.png, ${out%.png}-gia.png"
