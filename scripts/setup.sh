#!/usr/bin/env bash
# Installs every Debian package that building, running and testing qel Folian
# needs. Safe to run again: packages already present are left alone, and the
# package lists are refreshed only when something has to be installed.
set -euo pipefail

PACKAGES=(
  # build
  g++ cmake ninja-build pkg-config
  # Qt 6 (widgets, network, web engine with its channel and the Quick
  # drawing it is shown with, SVG icons)
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webchannel-dev qt6-svg-dev
  qt6-declarative-dev
  # reading pasted and dropped TIFF and WebP images
  qt6-image-formats-plugins
  libgl-dev
  # libraries
  libcmark-gfm-dev libcmark-gfm-extensions-dev libsqlite3-dev libicu-dev
  qtkeychain-qt6-dev libzip-dev libxml2-dev
  # Qt's own texts (file dialogs, standard buttons) in Polish
  qt6-translations-l10n
  # QtKeychain reaches the Secret Service through libsecret, loaded at run time
  libsecret-1-0
  # benchmarks, and the window probe's window manager and key driver
  libbenchmark-dev openbox xdotool
  # headless test runs: private D-Bus session, a keyring, a virtual display
  dbus dbus-x11 gnome-keyring xvfb xauth
  # fonts so that rendered pages and PDFs have glyphs for Polish text
  fonts-dejavu-core
  # handing a note or the problem report to the desktop's mail program
  xdg-utils
  # reading exported PDFs back and validating exported EPUB books in tests
  poppler-utils epubcheck
)

# Building with clang as well (QF_COMPILER=clang, as CI does).
if [ "${QF_COMPILER:-gcc}" = clang ]; then
  PACKAGES+=(clang)
fi

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "[setup] All ${#PACKAGES[@]} required packages are installed."
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  echo "[setup] These packages are missing and this user cannot install them (not root, no sudo):" >&2
  printf '  %s\n' "${missing[@]}" >&2
  exit 1
fi

echo "[setup] Installing ${#missing[@]} missing package(s): ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
echo "[setup] Done."
