#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Runs a binding's test host against the virtual printer and checks the
# receipt it printed.
#
#   print_host.sh VPRINTER ADDRESS "TEXT|TEXT|..." COMMAND [ARGUMENTS...]
#
# The virtual printer serves ADDRESS:9100; the command (which is given the
# address among its arguments) must exit 0 and print one receipt, cut, whose
# text rendering holds every TEXT.
set -euo pipefail
vprinter=$1 address=$2 expected=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/vprinter.bash"

work=$(mktemp -d /tmp/quilvane-binding-XXXXXX)
cleanup() { vprinter_stop; rm -rf "$work"; }
trap cleanup EXIT

vprinter_start "$vprinter" "$address" "$work/receipts"
(cd "$work" && "$@")
vprinter_wait_receipt 1
vprinter_stop

receipt=$work/receipts/receipt-0001.txt
IFS='|' read -ra texts <<<"$expected"
for text in "${texts[@]}"; do
  if ! grep -qF -- "$text" "$receipt"; then
    echo "the receipt lacks \"$text\":" >&2
    cat "$receipt" >&2
    exit 1
  fi
done
echo "the receipt holds every expected text"
