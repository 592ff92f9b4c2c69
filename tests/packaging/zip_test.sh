#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Builds the Windows zip from the 32-bit build tree (with the 64-bit build's
# DLL), checks what it holds, that every path its README names is in it, and
# uses it as a Windows integrator would: the packaged host is linked against
# each import library of each folder (x86, x64), placed beside that folder's
# quilvane.dll and run under Wine (64-bit Wine for x64), printing through the
# Linux virtual printer; both quilvane.exe print too.
#
#   zip_test.sh BUILD_DIR HOST_SOURCE_DIR CC NM WINE_RUN VPRINTER WITH_CLI(0|1)
#               WIN64_BUILD_DIR CC64 NM64 HEADER
#
# VPRINTER may be empty: the hosts are then only linked.
set -euo pipefail
build=$1 host_source=$2 cc=$3 nm=$4 wine_run=$5 vprinter=$6 with_cli=$7
build64=$8 cc64=$9 nm64=${10} header=${11}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/vprinter.bash"

work=$(mktemp -d /tmp/quilvane-zip-XXXXXX)
cleanup() { vprinter_stop; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "$*" >&2; exit 1; }

[[ -n $build64 && -f $build64/bin/quilvane.dll ]] ||
  fail "no 64-bit build in '$build64': build the win64 preset first (cmake --build --preset win64)"

cpack --config "$build/CPackConfig.cmake" -G ZIP -B "$work/package" >"$work/cpack.out" 2>&1 ||
  { cat "$work/cpack.out"; exit 1; }
zips=("$work"/package/quilvane-*-windows.zip)
zip=${zips[0]}
[[ -f $zip ]] || fail "no zip in $work/package"
echo "== $(basename "$zip")"
unzip -q "$zip" -d "$work/unpacked"
folder=$work/unpacked/$(basename "$zip" .zip)

# What the zip holds: the two builds, and what they share.
binaries=(quilvane.dll libquilvane.dll.a quilvane.lib)
((with_cli)) && binaries+=(quilvane.exe)
top=(README.txt LICENSE.txt THIRD-PARTY.txt quilvane.h quilvane.def
     bindings/csharp/Quilvane.cs bindings/pascal/quilvane.pas bindings/vb6/quilvane.bas
     bindings/python/quilvane.py docs/README.md examples/cfe/sale.xml examples/host/sale_host.c
     licenses/qrencode.txt licenses/tinyxml2.txt licenses/libstb.txt licenses/cli11.txt
     licenses/zint.txt licenses/libpng.txt licenses/zlib.txt licenses/freetype.txt
     licenses/dejavu-fonts.txt
     source/README.txt source/quilvane-1.0.0.tar.gz)
for file in "${top[@]}" "${binaries[@]/#/x86/}" "${binaries[@]/#/x64/}"; do
  [[ -f $folder/$file ]] || fail "not in the zip: $file"
done
for kind in x86 x64; do
  extra=$(cd "$folder/$kind" && ls | grep -vxF -f <(printf '%s\n' "${binaries[@]}") || true)
  [[ -z $extra ]] || fail "unexpected files in $kind: $extra"
done
# Each folder holds the DLL of its own processor.
[[ $(od -An -t x2 -j $(($(od -An -t u4 -j 60 -N 4 "$folder/x86/quilvane.dll") + 24)) -N 2 \
      "$folder/x86/quilvane.dll" | tr -d ' ') == 010b ]] || fail "x86/quilvane.dll is not 32-bit"
[[ $(od -An -t x2 -j $(($(od -An -t u4 -j 60 -N 4 "$folder/x64/quilvane.dll") + 24)) -N 2 \
      "$folder/x64/quilvane.dll" | tr -d ' ') == 020b ]] || fail "x64/quilvane.dll is not 64-bit"

# Every path the README names is in the zip: a path with a folder exactly,
# a bare file name somewhere in it. Only the files a user writes (host.c)
# or the library makes at run time are named without being shipped.
readme=$folder/README.txt
grep -q $'\r$' "$readme" || fail "README.txt has no CR LF line ends"
not_shipped=(host.c host.exe)
tr -d '\r' <"$readme" | tr '\\' '/' |
  grep -oE '[A-Za-z0-9_.-]*(/[A-Za-z0-9_.-]+)*\.(dll|dll\.a|lib|exe|h|def|cs|pas|bas|py|md|txt|xml|png|c|gz)\b|\b(x86|x64|docs|examples|bindings|licenses|source)/' |
  sort -u >"$work/readme-paths"
[[ -s $work/readme-paths ]] || fail "no paths found in README.txt"
missing=()
while read -r path; do
  [[ " ${not_shipped[*]} " == *" $path "* ]] && continue
  if [[ $path == */* ]]; then
    [[ -e $folder/$path ]] || missing+=("$path")
  else
    [[ -n $(find "$folder" -name "$path" -print -quit) ]] || missing+=("$path")
  fi
done <"$work/readme-paths"
((${#missing[@]} == 0)) || fail "README.txt names what the zip lacks: ${missing[*]}"
echo "README.txt names $(wc -l <"$work/readme-paths") paths, all in the zip"

# The licence and the sources the LGPL asks for.
grep -q 'GNU LESSER GENERAL PUBLIC LICENSE' "$folder/LICENSE.txt" || fail "LICENSE.txt holds no LGPL"
grep -q 'libqrencode' "$folder/THIRD-PARTY.txt" || fail "THIRD-PARTY.txt does not name libqrencode"
qrencode=("$folder"/source/libqrencode-*.tar.gz)
[[ -f ${qrencode[0]} ]] || fail "no libqrencode source in source/"
tar -tzf "${qrencode[0]}" >"$work/qrencode.list"
grep -q '/qrencode\.c$' "$work/qrencode.list" || fail "the libqrencode tarball holds no qrencode.c"
tar -tzf "$folder/source/quilvane-1.0.0.tar.gz" >"$work/quilvane.list"
grep -qx 'quilvane-1.0.0/src/quilvane.def' "$work/quilvane.list" || fail "quilvane's source lacks src/quilvane.def"

# The Visual Basic module declares every function of the header.
for name in $(grep -oE 'QUILVANE_CALL (VEK|ZAL)_[A-Za-z0-9_]+' "$header" | cut -d' ' -f2); do
  [[ $(grep -c "Function $name Lib \"quilvane.dll\"" "$folder/bindings/vb6/quilvane.bas") == 2 ]] ||
    fail "bindings/vb6/quilvane.bas does not declare $name for both VB6 and VBA7"
done

# x86 import libraries bind the decorated stdcall symbols a 32-bit compiler
# emits; x64 ones the plain names.
check_symbols() {  # nm library symbol...
  local tool=$1 library=$2 symbol
  shift 2
  "$tool" "$library" >"$work/symbols"
  for symbol in "$@"; do
    grep -q " $symbol\$" "$work/symbols" || fail "$library lacks $symbol"
  done
}
check_symbols "$nm" "$folder/x86/quilvane.lib" _VEK_ImprimeTexto@4 __imp__VEK_ImprimeTexto@4 \
  _ZAL_FormataTX@24 _VEK_FechaPorta@0
check_symbols "$nm64" "$folder/x64/quilvane.lib" VEK_ImprimeTexto __imp_VEK_ImprimeTexto \
  ZAL_FormataTX VEK_FechaPorta

declare -A compiler=([x86]=$cc [x64]=$cc64)
for kind in x86 x64; do
  "${compiler[$kind]}" -Wall -Wextra -pedantic -Werror -I"$folder" -o "$folder/$kind/host-mingw.exe" \
      "$host_source/host.c" -L"$folder/$kind" -lquilvane
  "${compiler[$kind]}" -Wall -Wextra -pedantic -Werror -I"$folder" -o "$folder/$kind/host-lib.exe" \
      "$host_source/host.c" "$folder/$kind/quilvane.lib"
done

if [[ -z $vprinter ]]; then
  echo "no virtual printer given: the hosts were linked, not run"
  exit 0
fi
# Each kind runs in the Wine prefix of its own build.
declare -A prefix=([x86]=${QUILVANE_WINEPREFIX:-$build/wineprefix} [x64]=$build64/wineprefix)
vprinter_start "$vprinter" 127.0.4.40 "$work/receipts"
receipt=0
expect() {  # kind text program [arguments...]
  local kind=$1 text=$2
  shift 2
  QUILVANE_WINEPREFIX=${prefix[$kind]} "$wine_run" "$@"
  receipt=$((receipt + 1))
  vprinter_wait_receipt "$receipt"
  grep -q "$text" "$work/receipts/receipt-$(printf %04d "$receipt").txt" ||
    fail "receipt $receipt lacks \"$text\""
}
for kind in x86 x64; do
  expect $kind "$kind linked with libquilvane.dll.a" "$folder/$kind/host-mingw.exe" 127.0.4.40 \
    "$kind linked with libquilvane.dll.a"
  expect $kind "$kind linked with quilvane.lib" "$folder/$kind/host-lib.exe" 127.0.4.40 \
    "$kind linked with quilvane.lib"
  if ((with_cli)); then
    expect $kind "printed by $kind/quilvane.exe" "$folder/$kind/quilvane.exe" --port 127.0.4.40 \
      text "printed by $kind/quilvane.exe" cut
  fi
done
vprinter_stop
echo "both DLLs of the zip printed through both import libraries each"
