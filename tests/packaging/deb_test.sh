#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Builds the four Debian packages from the build tree, checks their fields,
# their documentation folders and lintian's verdict, then installs them as a
# system would and uses them with no path given: the packages are unpacked
# with dpkg -x into a scratch root, whose folders are laid over the system's
# (overlay mounts in a mount namespace of the test's own, so the machine is
# left as it was). Inside, a C host built with `pkg-config quilvane`, the
# Python module imported by Debian's python3 and the command-line host all
# print through the package's virtual printer.
#
#   deb_test.sh BUILD_DIR HOST_SOURCE_DIR C_COMPILER WITH_CLI(0|1)
set -euo pipefail
build=$1 host_source=$2 cc=$3 with_cli=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/vprinter.bash"

work=$(mktemp -d /tmp/quilvane-deb-XXXXXX)
cleanup() { vprinter_stop; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "$*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.out" 2>&1 ||
  { cat "$work/cpack.out"; exit 1; }
arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
declare -A deb=(
  [libquilvane1]=$work/package/libquilvane1_1.0.0_$arch.deb
  [libquilvane-dev]=$work/package/libquilvane-dev_1.0.0_$arch.deb
  [quilvane-tools]=$work/package/quilvane-tools_1.0.0_$arch.deb
  [python3-quilvane]=$work/package/python3-quilvane_1.0.0_all.deb
)
for package in "${!deb[@]}"; do
  [[ -f ${deb[$package]} ]] || fail "no package $package: $(ls "$work/package")"
  [[ $(dpkg-deb -f "${deb[$package]}" Package) == "$package" ]]
done
echo "== $(cd "$work/package" && ls ./*.deb | tr '\n' ' ')"

# Dependencies: computed for the run-time libraries, exact between the four;
# the library pulls in none of the tools' libraries.
depends_of() { dpkg-deb -f "${deb[$1]}" Depends; }
check_depends() {  # package needed... (a leading ! for must-not)
  local package=$1 depends needed
  depends=$(depends_of "$package")
  shift
  for needed in "$@"; do
    if [[ $needed == !* ]]; then
      [[ $depends != *"${needed#!}"* ]] || fail "$package depends on ${needed#!}: $depends"
    else
      [[ $depends == *"$needed"* ]] || fail "$package lacks $needed: $depends"
    fi
  done
}
check_depends libquilvane1 libqrencode4 libtinyxml2 libstdc++6 '!libzint' '!fonts-dejavu' '!httplib' '!libpng'
check_depends libquilvane-dev 'libquilvane1 (= 1.0.0)'
check_depends quilvane-tools 'libquilvane1 (= 1.0.0)' libzint fonts-dejavu-core libpng16 libfreetype6
check_depends python3-quilvane 'libquilvane1 (= 1.0.0)' python3
[[ $(dpkg-deb --ctrl-tarfile "${deb[libquilvane1]}" | tar -xO ./shlibs) == 'libquilvane 1 libquilvane1 (>= 1.0.0)' ]] ||
  fail "libquilvane1 has no shlibs entry for libquilvane.so.1"

root=$work/root
for package in "${!deb[@]}"; do
  dpkg -x "${deb[$package]}" "$root"
  doc=$root/usr/share/doc/$package
  [[ $(sed -n 1p "$doc/copyright") == 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ]] ||
    fail "$package: no machine-readable copyright file"
  grep -q '^License: LGPL-2.1+$' "$doc/copyright" || fail "$package: copyright names no LGPL"
  first=$(gzip -dc "$doc/changelog.gz" | sed -n 1p)
  [[ $first == "quilvane (1.0.0) "* ]] || fail "$package: no changelog.gz"
done
libdir=usr/lib/$multiarch
for file in $libdir/libquilvane.so.1 usr/include/quilvane.h $libdir/libquilvane.so \
            $libdir/pkgconfig/quilvane.pc $libdir/cmake/quilvane/quilvaneConfig.cmake \
            usr/bin/quilvane-vprinter usr/lib/python3/dist-packages/quilvane.py; do
  [[ -e $root/$file ]] || fail "not in the packages: $file"
done
((with_cli)) && { [[ -x $root/usr/bin/quilvane ]] || fail "not in the packages: usr/bin/quilvane"; }
[[ $(dpkg-deb -c "${deb[libquilvane1]}" | grep -c 'libquilvane\.so$') == 0 ]] ||
  fail "libquilvane1 holds the development link libquilvane.so"
objdump -p "$root/$libdir/libquilvane.so.1" >"$work/library.headers"
grep -Eq '^ *SONAME +libquilvane\.so\.1$' "$work/library.headers" ||
  fail "the library's soname is not libquilvane.so.1"

# lintian: no error on any of the four (warnings are listed, not fatal).
command -v lintian >/dev/null || fail "lintian is missing: scripts/setup.sh installs it"
lintian --tag-display-limit 0 "${deb[@]}" >"$work/lintian.out" 2>&1 || true
cat "$work/lintian.out"
! grep -q '^E: ' "$work/lintian.out" || fail "lintian reports errors"

vprinter_start "$root/usr/bin/quilvane-vprinter" 127.0.4.3 "$work/receipts"

# The system's folders with the packages' files laid over them, in a mount
# namespace of this test only: what `dpkg -i` would give, with no path set.
cat >"$work/installed.sh" <<EOF
set -euo pipefail
for dir in usr/bin usr/include $libdir usr/lib/python3/dist-packages; do
  mount -t overlay overlay -o "lowerdir=$root/\$dir:/\$dir" "/\$dir"
done
unset LD_LIBRARY_PATH PYTHONPATH PKG_CONFIG_PATH QUILVANE_LIBRARY
pkg-config --exists --print-errors 'quilvane >= 1.0'
"$cc" -Wall -Wextra -pedantic -Werror -o "$work/host" "$host_source/host.c" \$(pkg-config --cflags --libs quilvane)
"$work/host" 127.0.4.3 "printed from the Debian package"
cd "$work"
/usr/bin/python3 -c 'import quilvane, sys
printer = quilvane.Quilvane()
sys.exit(0 if printer.open_port("127.0.4.3") and printer.print_text("printed by python3-quilvane\n")
         and printer.cut() and printer.close_port() else 1)'
if (($with_cli)); then
  quilvane --port 127.0.4.3 text "printed by the packaged command-line host" cut
fi
EOF
if ! unshare -m --propagation private true 2>/dev/null; then
  fail "no mount namespace (unshare -m needs root): the packages cannot be laid over the system"
fi
unshare -m --propagation private bash "$work/installed.sh"
vprinter_wait_receipt 2
grep -q "printed from the Debian package" "$work/receipts/receipt-0001.txt"
grep -q "printed by python3-quilvane" "$work/receipts/receipt-0002.txt"
if ((with_cli)); then
  vprinter_wait_receipt 3
  grep -q "printed by the packaged command-line host" "$work/receipts/receipt-0003.txt"
fi
vprinter_stop
echo "the installed packages printed: C host, Python module, command-line host"
