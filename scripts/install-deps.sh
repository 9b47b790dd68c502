#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Idempotent: packages already present are left alone, and then it prints
# nothing. Works as root or through sudo.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git lld
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-multimedia-dev libqt6svg6 qt6-svg-dev qt6-pdf-dev
  breeze-icon-theme
  qt6-l10n-tools libgl1-mesa-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  libsqlite3-dev libpq-dev zlib1g zlib1g-dev
  libfreeimage-dev libfreeimageplus-dev
  libboost-regex-dev libicu-dev
  libcrypto++-dev libpugixml-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  postgresql postgresql-contrib
  locales python3 fonts-dejavu-core
  fonts-noto-cjk
  xvfb xauth x11-utils imagemagick xdotool poppler-utils
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# One question to the package database for all of them: the run command
# asks at every start.
declare -A installed=()
while read -r name; do installed[$name]=1; done < <(
  dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null | awk '$NF == "installed" { print $1 }')
missing=()
for p in "${PACKAGES[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
  echo "Dependencies are installed."
fi

# Locales used by tests that check locale-independent number handling.
need_locale=0
for l in de_DE.UTF-8 en_US.UTF-8; do
  locale -a 2>/dev/null | grep -qi "^${l%%.*}\.utf-\?8$" || need_locale=1
done
if [ "$need_locale" -eq 1 ]; then
  for l in "de_DE.UTF-8 UTF-8" "en_US.UTF-8 UTF-8"; do
    grep -q "^$l" /etc/locale.gen 2>/dev/null || echo "$l" | $SUDO tee -a /etc/locale.gen >/dev/null
  done
  $SUDO locale-gen >/dev/null
fi
