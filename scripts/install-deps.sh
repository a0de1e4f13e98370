#!/usr/bin/env bash
# Installs every Debian package that building, testing and the test desktop need.
# Safe to run again; uses sudo when not run as root.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config clang clang-format
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libqt6svg6 qt6-image-formats-plugins qt6-wayland
  libgl-dev
  # picture codecs and output
  zlib1g-dev libjpeg62-turbo-dev libpng-dev libtiff-dev libgif-dev libimagequant-dev libwmf-dev libdeflate-dev
  libhpdf-dev libsane-dev libfftw3-dev
  # labels in any script in PDF brochures: fonts found through fontconfig, laid out by FriBidi
  libfontconfig-dev libfribidi-dev
  # shows as videos and animated GIFs, with captions laid out by Pango
  libavcodec-dev libavformat-dev libswscale-dev libavutil-dev libpango1.0-dev
  # X11 platform layer
  libxcb1-dev libxcb-shm0-dev libxcb-keysyms1-dev libxcb-xtest0-dev libxcb-xinput-dev libxcb-xfixes0-dev libx11-dev libx11-xcb-dev
  # recording steps: key names and the accessibility tree (libatspi, the accessibility bus)
  libxkbcommon-dev libatspi2.0-dev at-spi2-core
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb openbox trayer xdotool xclip x11-utils xauth sane-utils xdg-utils dbus-daemon
  # the core fonts with Unicode coverage that the stand-alone player draws its texts in
  xfonts-base
  imagemagick libvips-tools ffmpeg poppler-utils qpdf img2pdf
  chromium
  # desktop integration: validators, the MIME database, man pages, the Debian package
  desktop-file-utils appstream shared-mime-info file man-db dpkg-dev
  # printing tests: a private cupsd whose cups-pdf queue writes PDF files
  cups cups-client cups-bsd printer-driver-cups-pdf
  # Wayland end to end: a headless Sway with the desktop portals (GTK's for their access checks)
  sway pipewire grim xdg-desktop-portal xdg-desktop-portal-wlr xdg-desktop-portal-gtk
  fonts-dejavu-core
  # a CJK TrueType face, so that brochure tests see Chinese and Japanese labels embedded
  fonts-droid-fallback
)

run() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

export DEBIAN_FRONTEND=noninteractive
run apt-get update
run apt-get install -y --no-install-recommends "${packages[@]}"
