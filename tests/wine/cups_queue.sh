#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# quilvane.dll under Wine printing to a printer queue, RAW:<queue>, through
# Wine's spooler, which hands raw jobs to CUPS: a private cupsd of this test
# (its configuration, spool and socket in a folder of its own, reached
# through CUPS_SERVER) with a raw queue whose device is the (Linux) virtual
# printer on socket://ADDRESS:9100. A receipt is one job, however many
# exported calls print it: a receipt of two text lines and a cut, then a
# CF-e receipt, are two jobs.
#
#   cups_queue.sh <wine-run.sh> <prefix> <quilvane.exe> <quilvane-vprinter> <address> <sale.xml>
set -euo pipefail
wine_run=$1 prefix=$2 cli=$3 vprinter=$4 address=$5 sale=$6
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/vprinter.bash"
source "$here/../support/private_cups.bash"

work=$(mktemp -d /tmp/quilvane-wine-cups-XXXXXX)
# Wine's spooler learns the CUPS queues in the Wine session's first
# processes, from the CUPS_SERVER of their environment: the prefix is this
# test's own, its wineserver started by this test and stopped at the end.
stop_wine() { WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true; }
cleanup() {
  stop_wine
  vprinter_stop
  cups_stop
  rm -rf "$work"
}
trap cleanup EXIT

queue=quilvane-wine
cups_start "$work" "$queue" "socket://$address:9100"

stop_wine
vprinter_start "$vprinter" "$address" "$work/receipts"
# vprinter_start sets an EXIT trap of its own, which would leave the cupsd
# and its folder behind: this script's cleanup, which stops the printer too,
# takes the trap back.
trap cleanup EXIT
# Wine's spooler lists the CUPS queues when a program loads it. Four
# exported calls, two receipts.
QUILVANE_WINEPREFIX=$prefix "$wine_run" "$cli" --port "RAW:$queue" \
  text "Linha 1" text "Linha 2" cut sat "$sale"
vprinter_wait_receipt 2
queue_idle() { [[ -z $(lpstat -o "$queue") ]]; }
vprinter_wait_for queue_idle || { echo "CUPS still holds jobs:" >&2; lpstat -o "$queue" >&2; exit 1; }
jobs=$(lpstat -W completed -o "$queue" | wc -l)
if [[ $jobs -ne 2 ]]; then
  echo "expected two jobs, CUPS has $jobs:" >&2
  lpstat -W completed -o "$queue" >&2
  exit 1
fi
first=$work/receipts/receipt-0001.txt second=$work/receipts/receipt-0002.txt
grep -q "Linha 1" "$first" && grep -q "Linha 2" "$first" ||
  { echo "the first receipt lacks its lines:" >&2; cat "$first" >&2; exit 1; }
grep -q "Extrato" "$second" ||
  { echo "the CF-e receipt lacks its title:" >&2; cat "$second" >&2; exit 1; }
echo "two receipts went through Wine's spooler and CUPS as two jobs"
