#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Installs what the builds and the tests need, from Debian's packages, when it
# is missing; then the Windows dependencies (32-bit and 64-bit) built from
# Debian's sources.
# Debian 12; run as root or with sudo available.
#
#   scripts/setup.sh          Linux and Windows targets
#   scripts/setup.sh linux    Linux target only
set -euo pipefail
cd "$(dirname "$0")/.."
targets=${1:-all}

packages=(
  g++ cmake make pkg-config binutils
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libtinyxml2-dev libqrencode-dev libstb-dev libcups2-dev cups
  libzint-dev libpng-dev zlib1g-dev libfreetype-dev fonts-dejavu-core libcli11-dev zbar-tools
  libcpp-httplib-dev chromium python3
  clang libclang-rt-14-dev clang-format
  dpkg-dev python3 mono-mcs mono-runtime fp-compiler lintian help2man
)
if [[ $targets != linux ]]; then
  packages+=(
    g++-mingw-w64-i686-posix mingw-w64-i686-dev binutils-mingw-w64-i686
    g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev binutils-mingw-w64-x86-64
    wine wine32:i386 wine64 libcups2:i386 dpkg-dev ninja-build bc unzip
  )
fi

sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi

update=0
if [[ $targets != linux ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  # Wine runs the 32-bit test programs with its i386 build.
  $sudo dpkg --add-architecture i386
  update=1
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  update=1
fi
if ((update)); then
  $sudo apt-get update
fi
if ((${#missing[@]})); then
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

if [[ $targets != linux ]]; then
  scripts/win32-deps.sh . i686
  scripts/win32-deps.sh . x86_64
fi
