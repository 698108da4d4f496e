#!/usr/bin/env bash
# The run command: set up the machine, build the program (not the tests), and start it on the
# embedded demo database (its --demo switch makes the demo database and its VEMO2.INI when there are
# none).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/setup.sh"
"$here/scripts/build.sh" ambrel-sped
exec "$here/build/src/app/ambrel-sped" --demo "$@"
