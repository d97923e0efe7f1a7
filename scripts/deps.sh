#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need,
# when any is missing. Needs root (or sudo) only when something is missing.
set -euo pipefail
PKGS=(build-essential cmake ninja-build ccache pkg-config
      qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libsqlite3-dev libqt6sql6-psql libpq-dev libssl-dev libgl-dev
      qtkeychain-qt6-dev libxlsxwriter-dev libzip-dev libfreexl-dev libcups2-dev
      libgtest-dev libgmock-dev libbenchmark-dev
      postgresql postgresql-contrib cups-daemon cups-client poppler-utils
      fonts-liberation)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
