#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Builds the Windows zip from the win32 build tree, checks what it holds and
# uses it as a Windows integrator would: the packaged host is linked once
# against the MinGW import library and once against quilvane.lib, placed
# beside the zip's quilvane.dll and run under Wine, printing through the
# Linux virtual printer; the zip's quilvane.exe prints too.
#
#   zip_test.sh BUILD_DIR HOST_SOURCE_DIR CC NM WINE_RUN VPRINTER WITH_CLI(0|1)
#
# VPRINTER may be empty: the hosts are then only linked.
set -euo pipefail
build=$1 host_source=$2 cc=$3 nm=$4 wine_run=$5 vprinter=$6 with_cli=$7
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/vprinter.bash"

work=$(mktemp -d /tmp/quilvane-zip-XXXXXX)
cleanup() { vprinter_stop; rm -rf "$work"; }
trap cleanup EXIT

cpack --config "$build/CPackConfig.cmake" -G ZIP -B "$work/package" >"$work/cpack.out" 2>&1 ||
  { cat "$work/cpack.out"; exit 1; }
zips=("$work"/package/quilvane-*-win32.zip)
zip=${zips[0]}
[[ -f $zip ]] || { echo "no zip in $work/package" >&2; exit 1; }
echo "== $(basename "$zip")"
unzip -q "$zip" -d "$work/unpacked"
folder=$work/unpacked/$(basename "$zip" .zip)

expected=(quilvane.dll quilvane.h quilvane.def libquilvane.dll.a quilvane.lib README.txt)
((with_cli)) && expected+=(quilvane.exe)
for file in "${expected[@]}"; do
  [[ -f $folder/$file ]] || { echo "not in the zip: $file" >&2; exit 1; }
done
extra=$(cd "$folder" && ls | grep -vxF -f <(printf '%s\n' "${expected[@]}") || true)
[[ -z $extra ]] || { echo "unexpected files in the zip: $extra" >&2; exit 1; }

# quilvane.lib binds the decorated stdcall symbols a 32-bit compiler emits.
"$nm" "$folder/quilvane.lib" >"$work/quilvane.lib.symbols"
for symbol in _VEK_ImprimeTexto@4 __imp__VEK_ImprimeTexto@4 _ZAL_FormataTX@24 _VEK_FechaPorta@0; do
  grep -q " $symbol\$" "$work/quilvane.lib.symbols" ||
    { echo "quilvane.lib lacks $symbol" >&2; exit 1; }
done

"$cc" -Wall -Wextra -pedantic -Werror -I"$folder" -o "$folder/host-mingw.exe" \
      "$host_source/host.c" -L"$folder" -lquilvane
"$cc" -Wall -Wextra -pedantic -Werror -I"$folder" -o "$folder/host-lib.exe" \
      "$host_source/host.c" "$folder/quilvane.lib"

if [[ -z $vprinter ]]; then
  echo "no virtual printer given: the hosts were linked, not run"
  exit 0
fi
vprinter_start "$vprinter" 127.0.4.40 "$work/receipts"
"$wine_run" "$folder/host-mingw.exe" 127.0.4.40 "linked with libquilvane.dll.a"
vprinter_wait_receipt 1
"$wine_run" "$folder/host-lib.exe" 127.0.4.40 "linked with quilvane.lib"
vprinter_wait_receipt 2
grep -q "linked with libquilvane.dll.a" "$work/receipts/receipt-0001.txt"
grep -q "linked with quilvane.lib" "$work/receipts/receipt-0002.txt"
if ((with_cli)); then
  "$wine_run" "$folder/quilvane.exe" --port 127.0.4.40 text "printed by quilvane.exe" cut
  vprinter_wait_receipt 3
  grep -q "printed by quilvane.exe" "$work/receipts/receipt-0003.txt"
fi
vprinter_stop
echo "the zip's DLL printed through both import libraries"
