#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent and quiet when
# everything is already there. Later work adds to PACKAGES, one group a line.
set -euo pipefail

PACKAGES=(
  # build
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev
  # faster linking (cmake/Quenlo.cmake picks mold or lld)
  lld
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # text, files, compression, pictures
  zlib1g-dev libpng-dev libjpeg-dev libgif-dev libexpat1-dev libjson-c-dev
  # skin files: the fast inflate
  libdeflate-dev
  # network and crypto
  libcurl4-openssl-dev libssl-dev
  # drawing: regions, fonts
  libpixman-1-dev libfreetype-dev libfontconfig-dev fonts-wqy-microhei fonts-liberation2
  # display
  libx11-dev libxext-dev xvfb xauth x11-utils x11-apps imagemagick xdotool openbox
  # HTML view
  liblitehtml-dev libgumbo-dev
  # audio
  libasound2-dev
  # media of the AV control: video and sound codecs, cameras
  libvpx-dev libopus-dev libv4l-dev
  # Mandarin reading list for the pinyin table (pinyin_dict.go)
  golang-github-mozillazg-go-pinyin-dev
  # the demo service's web server
  libmicrohttpd-dev
  # what the demo service keeps (one database)
  libsqlite3-dev
  # nicknames told apart as they read: look-alike letters, traditional and simplified forms
  libicu-dev libopencc-dev libopencc-data
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
