#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Builds the Debian package from the build tree, unpacks it into a scratch
# root with dpkg -x and runs hosts against the unpacked files: the packaged
# host (built with the package's pkg-config file) and, when the package
# holds it, the command-line host, both printing through the package's
# virtual printer.
#
#   deb_test.sh BUILD_DIR HOST_SOURCE_DIR C_COMPILER WITH_CLI(0|1)
set -euo pipefail
build=$1 host_source=$2 cc=$3 with_cli=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/vprinter.bash"

work=$(mktemp -d /tmp/quilvane-deb-XXXXXX)
cleanup() { vprinter_stop; rm -rf "$work"; }
trap cleanup EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.out" 2>&1 ||
  { cat "$work/cpack.out"; exit 1; }
debs=("$work"/package/quilvane_*.deb)
deb=${debs[0]}
[[ -f $deb ]] || { echo "no package in $work/package" >&2; exit 1; }
echo "== $(basename "$deb")"

[[ $(dpkg-deb -f "$deb" Package) == quilvane ]]
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqrencode fonts-dejavu-core; do
  [[ $depends == *"$needed"* ]] || { echo "Depends lacks $needed: $depends" >&2; exit 1; }
done

root=$work/root
dpkg -x "$deb" "$root"
for file in usr/include/quilvane.h usr/lib/libquilvane.so usr/lib/libquilvane.so.1 \
            usr/lib/pkgconfig/quilvane.pc usr/lib/cmake/quilvane/quilvaneConfig.cmake \
            usr/bin/quilvane-vprinter usr/share/quilvane/bindings/python/quilvane.py; do
  [[ -e $root/$file ]] || { echo "not in the package: $file" >&2; exit 1; }
done
if ((with_cli)); then
  [[ -x $root/usr/bin/quilvane ]] || { echo "not in the package: usr/bin/quilvane" >&2; exit 1; }
fi

# The package's pkg-config file finds its prefix from its own place.
export PKG_CONFIG_PATH=$root/usr/lib/pkgconfig
libdir=$(pkg-config --variable=libdir quilvane)
# shellcheck disable=SC2046
"$cc" -Wall -Wextra -pedantic -Werror -o "$work/host" "$host_source/host.c" \
      $(pkg-config --cflags --libs quilvane)

# Only the unpacked library may be loaded.
export LD_LIBRARY_PATH=$libdir
vprinter_start "$root/usr/bin/quilvane-vprinter" 127.0.4.3 "$work/receipts"
"$work/host" 127.0.4.3 "printed from the Debian package"
vprinter_wait_receipt 1
grep -q "printed from the Debian package" "$work/receipts/receipt-0001.txt"

if ((with_cli)); then
  unset LD_LIBRARY_PATH
  # The command-line host loads the library beside its own folder.
  "$root/usr/bin/quilvane" --port 127.0.4.3 text "printed by the packaged command-line host" cut
  vprinter_wait_receipt 2
  grep -q "printed by the packaged command-line host" "$work/receipts/receipt-0002.txt"
fi
vprinter_stop
echo "the unpacked package printed"
