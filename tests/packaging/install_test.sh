#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Installs the build into a scratch prefix, builds the packaged host against
# the installed tree twice (CMake's find_package, then pkg-config) and runs
# both against the installed virtual printer.
#
#   install_test.sh BUILD_DIR HOST_SOURCE_DIR C_COMPILER LIBDIR
set -euo pipefail
build=$1 host_source=$2 cc=$3 libdir=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/vprinter.bash"

work=$(mktemp -d /tmp/quilvane-install-XXXXXX)
cleanup() { vprinter_stop; rm -rf "$work"; }
trap cleanup EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >"$work/install.out" || { cat "$work/install.out"; exit 1; }
for file in include/quilvane.h "$libdir/libquilvane.so" "$libdir/cmake/quilvane/quilvaneConfig.cmake" \
            "$libdir/pkgconfig/quilvane.pc" bin/quilvane-vprinter share/doc/quilvane/LICENSE \
            share/doc/quilvane/THIRD-PARTY.md; do
  [[ -e $prefix/$file ]] || { echo "not installed: $file" >&2; exit 1; }
done

echo "== find_package(quilvane)"
cmake -S "$host_source" -B "$work/cmake-host" -DCMAKE_C_COMPILER="$cc" \
      -DCMAKE_PREFIX_PATH="$prefix" >"$work/configure.out" || { cat "$work/configure.out"; exit 1; }
cmake --build "$work/cmake-host" >"$work/build.out" || { cat "$work/build.out"; exit 1; }

echo "== pkg-config quilvane"
export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
pkg-config --exists --print-errors 'quilvane >= 1.0'
libdir=$(pkg-config --variable=libdir quilvane)
# shellcheck disable=SC2046
"$cc" -Wall -Wextra -pedantic -Werror -o "$work/pkg-config-host" "$host_source/host.c" \
      $(pkg-config --cflags --libs quilvane) -Wl,-rpath,"$libdir"

vprinter_start "$prefix/bin/quilvane-vprinter" 127.0.4.1 "$work/receipts"
"$work/cmake-host/packaged-host" 127.0.4.1 "built with find_package"
vprinter_wait_receipt 1
"$work/pkg-config-host" 127.0.4.1 "built with pkg-config"
vprinter_wait_receipt 2
# The command-line host finds the library in the installed tree's own
# library folder.
if [[ -x $prefix/bin/quilvane ]]; then
  "$prefix/bin/quilvane" --port 127.0.4.1 text "printed by the installed command-line host" cut
  vprinter_wait_receipt 3
  grep -q "printed by the installed command-line host" "$work/receipts/receipt-0003.txt"
fi
vprinter_stop

grep -q "built with find_package" "$work/receipts/receipt-0001.txt"
grep -q "built with pkg-config" "$work/receipts/receipt-0002.txt"
echo "both hosts printed through the installed library"
