#!/bin/sh
# SPDX-License-Identifier: LGPL-2.1-or-later
# Prints the examples of this folder through the command-line host: a status
# check, the shop's logo, the tagged text, the sale, its cancellation, the
# 100-item sale as a summary receipt, the NFC-e sale and the contingency
# NFC-e as a summary DANFE.
#
#   examples/print-examples.sh PORT [QUILVANE]
#   examples/print-examples.sh 192.168.0.50
#   examples/print-examples.sh /dev/ttyUSB0 build/default/bin/quilvane
#
# Each quilvane call opens the port, does its subcommands in order and closes
# it; its exit status is 0 when the library did the work, 1 when it did not
# (the reason is on standard error) and 2 for a usage error.
set -eu
here=$(dirname "$0")
port=${1:?usage: $0 PORT [QUILVANE]}
quilvane=${2:-$here/../build/default/bin/quilvane}

# The status line is "ready (24)", "paper end (32)", ...: print only on a
# printer that is ready.
state=$("$quilvane" --port "$port" status) || true
case $state in
    "ready (24)") ;;
    *) echo "the printer at $port is not ready: $state" >&2; exit 1 ;;
esac

"$quilvane" --port "$port" image "$here/logo.png" tag --file "$here/tagged-text.txt"
"$quilvane" --port "$port" sat "$here/cfe/sale.xml"
"$quilvane" --port "$port" sat-cancel "$here/cfe/cancellation.xml" --note "customer asked"
"$quilvane" --port "$port" sat "$here/cfe/sale-100-items.xml" --summary
"$quilvane" --port "$port" nfce "$here/nfce/sale.xml"
"$quilvane" --port "$port" nfce "$here/nfce/contingency.xml" --summary
echo "printed the examples on $port"
