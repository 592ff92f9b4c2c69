#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# The port list of quilvane.dll under Wine, through quilvane.exe ports. The
# serial and parallel ports come from the registry of this test's own
# prefix: Wine maps the ports named under HKLM\Software\Wine\Ports into
# HARDWARE\DEVICEMAP (here COM6, COM12 and LPT2, each a plain file of the
# test; Wine may add ports of its own, such as COM1 for /dev/ttyS0). The
# queues come from a private cupsd with two raw queues through Wine's
# spooler. No USB printer can exist under Wine: the list has none, and is
# well-formed all the same.
#
#   port_list.sh <wine-run.sh> <prefix> <quilvane.exe> <address> <address>
set -euo pipefail
wine_run=$1 prefix=$2 cli=$3 first=$4 second=$5
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/private_cups.bash"

work=$(mktemp -d /tmp/quilvane-wine-ports-XXXXXX)
# Wine's spooler learns the CUPS queues in the Wine session's first
# processes, from the CUPS_SERVER of their environment, and its mount
# manager maps the ports as the session starts: the server of this test's
# prefix is stopped before the run and at the end.
stop_wine() { WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true; }
cleanup() {
  stop_wine
  cups_stop
  rm -rf "$work"
}
trap cleanup EXIT

# The devices are never opened: nothing is printed.
cups_start "$work/cups" quilvane-ports-b "socket://$first:9100" \
  quilvane-ports-a "socket://$second:9100"

stop_wine
in_wine() { QUILVANE_WINEPREFIX=$prefix "$wine_run" "$@"; }
for port in COM6 COM12 LPT2; do
  : >"$work/$port"
  in_wine reg.exe add 'HKLM\Software\Wine\Ports' /v "$port" /d "$work/$port" /f >/dev/null
done
stop_wine

in_wine "$cli" ports | tr -d '\r' >"$work/list"
echo "quilvane ports under Wine:"
cat "$work/list"

fail() { echo "$1" >&2; exit 1; }
# Every line a name; the kinds in their order: serial, parallel, queues.
grep -qx '' "$work/list" && fail "an empty line in the list"
grep -q '^USB:' "$work/list" && fail "a USB printer listed where none can be"
line() { grep -nxF -- "$1" "$work/list" | cut -d: -f1; }
com6=$(line COM6) com12=$(line '\\.\COM12') lpt2=$(line LPT2)
a=$(line RAW:quilvane-ports-a) b=$(line RAW:quilvane-ports-b)
for found in com6 com12 lpt2 a b; do
  [[ -n ${!found} ]] || fail "$found is not in the list"
done
((com6 < com12 && com12 < lpt2 && lpt2 < a && a < b)) || fail "the list is out of order"
last=$(tail -n 1 "$work/list")
[[ $last == RAW:* ]] || fail "the queues do not end the list"
echo "the registry's ports and the CUPS queues are listed, in order"
