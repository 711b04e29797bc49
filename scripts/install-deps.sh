#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running need,
# only when some are missing, so a second run costs nothing. With --bench,
# also what `make bench` compares the program with (Debian's Chromium).
set -euo pipefail

packages=(
  # toolchain and unit tests
  g++ cmake make pkg-config git libglib2.0-bin
  libgtest-dev libgmock-dev libbenchmark-dev
  # fuzz targets: clang's libFuzzer and sanitizers, and a symbolizer for their reports
  clang-19 libclang-rt-19-dev llvm-19
  # the program
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev libayatana-appindicator3-dev libx11-dev
  nlohmann-json3-dev libsimdjson-dev libbrotli-dev brotli
  # web content sandbox (the program needs them at run time too)
  bubblewrap xdg-dbus-proxy
  # integration and system tests
  xvfb xauth xdotool xclip x11-utils openbox dbus dbus-x11 at-spi2-core openssl
  # the accessibility tree as a screen reader reads it; a headless Wayland compositor
  python3-gi gir1.2-atspi-2.0 weston
  desktop-file-utils xdg-utils appstream
  # packaging and Windows resources checks
  dpkg-dev file binutils-mingw-w64-x86-64
  # the Windows program: cross compiler, Wine to run it in tests, its installer
  g++-mingw-w64-x86-64 wine wine64 nsis
  # GoogleTest sources, built with the cross compiler for the Windows unit tests
  googletest
  # the Windows window's page scripts, checked in Node
  nodejs
  # screenshots and fonts for a readable window
  imagemagick fonts-dejavu-core
)

if [ "${1:-}" = "--bench" ]; then
  packages+=(chromium)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installation des paquets manquants : ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
