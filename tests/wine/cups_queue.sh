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

work=$(mktemp -d /tmp/quilvane-wine-cups-XXXXXX)
chmod 755 "$work"  # the backends run as the lp user
cupsd_pid=""
# Wine's spooler learns the CUPS queues in the Wine session's first
# processes, from the CUPS_SERVER of their environment: the prefix is this
# test's own, its wineserver started by this test and stopped at the end.
stop_wine() { WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true; }
cleanup() {
  stop_wine
  vprinter_stop
  if [[ -n $cupsd_pid ]]; then kill "$cupsd_pid" 2>/dev/null || true; wait "$cupsd_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work"/{spool,tmp,cache,state,log,ppd}
cat >"$work/cupsd.conf" <<CONF
Listen $work/cups.sock
LogLevel warn
Browsing Off
DefaultAuthType None
WebInterface No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat >"$work/cups-files.conf" <<CONF
ServerRoot $work
RequestRoot $work/spool
TempDir $work/tmp
CacheDir $work/cache
StateDir $work/state
ServerBin /usr/lib/cups
DataDir /usr/share/cups
AccessLog $work/log/access_log
ErrorLog $work/log/error_log
PageLog $work/log/page_log
FileDevice No
Sandboxing Relaxed
CONF
/usr/sbin/cupsd -f -c "$work/cupsd.conf" -s "$work/cups-files.conf" </dev/null >"$work/cupsd.out" 2>&1 &
cupsd_pid=$!
export CUPS_SERVER=$work/cups.sock
queue=quilvane-wine
added=0
for _ in $(seq 100); do
  if [[ -S $CUPS_SERVER ]] && lpadmin -p "$queue" -E -v "socket://$address:9100" 2>/dev/null; then
    added=1
    break
  fi
  sleep 0.1
done
((added)) || { echo "the private cupsd did not take the queue:" >&2; cat "$work/log/error_log" >&2 || true; exit 1; }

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
