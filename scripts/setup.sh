#!/usr/bin/env bash
# Installs the Debian packages the program and its tests need. Idempotent: a package already
# installed is skipped, and the package lists are refreshed once, only when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
  libsqlite3-dev sqlite3
  unixodbc-dev odbcinst libsqliteodbc
  xvfb xauth
  libcurl4-openssl-dev
  libcpp-httplib-dev libssl-dev
  libxlsxwriter-dev
  qt6-charts-dev libqt6opengl6-dev
  libzip-dev libpoppler-cpp-dev
  fonts-dejavu-core
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
