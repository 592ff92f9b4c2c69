#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Test fixture for the COM port under Wine: links a COM port of the Wine
# prefix to a pseudo-terminal served by the (Linux) virtual printer, which
# answers as the wide model and records every byte it receives.
#
#   com_printer.sh start <wine-run.sh> <prefix> <comN> <quilvane-vprinter> <record-file>
#   com_printer.sh stop  <record-file>
set -euo pipefail
action=$1

if [[ $action == stop ]]; then
  record=$2
  if [[ -f $record.pid ]]; then
    kill "$(cat "$record.pid")" 2>/dev/null || true
    rm -f "$record.pid"
  fi
  exit 0
fi

wine_run=$2 prefix=$3 port=$4 vprinter=$5 record=$6
# The prefix must exist before the link goes into it (a new prefix is made
# from scratch).
QUILVANE_WINEPREFIX=$prefix "$wine_run" cmd.exe /c exit >/dev/null 2>&1
link="$prefix/dosdevices/$port"
rm -f "$link" "$record"
# Detached, with no pipe of the test runner held open; standard input at
# its end does not stop it, only the signal of "stop" does.
setsid "$vprinter" pty --link "$link" --wide --record "$record" </dev/null >"$record.out" 2>&1 &
echo $! >"$record.pid"
for _ in $(seq 200); do
  [[ -L $link && -f $record ]] && exit 0
  sleep 0.05
done
echo "the virtual printer did not come up on $link:" >&2
cat "$record.out" >&2 || true
exit 1
