# SPDX-License-Identifier: LGPL-2.1-or-later
# Shell helpers for tests that print through the virtual printer on a
# loopback address (source this file):
#
#   vprinter_start PROGRAM ADDRESS OUTPUT_DIR [printer options]
#   vprinter_wait_receipt NUMBER     waits until receipt NUMBER is written
#   vprinter_stop
#
# The printer serves ADDRESS:9100 (the port the library connects to) and
# writes its receipts into OUTPUT_DIR. vprinter_start arranges for the
# printer to be stopped when the calling shell exits.

vprinter_pid=""
vprinter_log=""

vprinter_stop() {
  if [[ -n $vprinter_pid ]]; then
    kill "$vprinter_pid" 2>/dev/null || true
    wait "$vprinter_pid" 2>/dev/null || true
    vprinter_pid=""
  fi
}

# Polls for a condition (a command) every 50 ms for at most 20 s.
vprinter_wait_for() {
  local tries
  for ((tries = 0; tries < 400; tries++)); do
    if "$@"; then return 0; fi
    sleep 0.05
  done
  return 1
}

vprinter_start() {
  local program=$1 address=$2 output=$3
  shift 3
  mkdir -p "$output"
  vprinter_log=$output/vprinter.out
  "$program" tcp --address "$address:9100" -o "$output" "$@" >"$vprinter_log" 2>&1 </dev/null &
  vprinter_pid=$!
  trap vprinter_stop EXIT
  _vprinter_ready() {
    grep -q '^ready ' "$vprinter_log" || ! kill -0 "$vprinter_pid" 2>/dev/null
  }
  vprinter_wait_for _vprinter_ready
  if ! grep -q '^ready ' "$vprinter_log"; then
    echo "the virtual printer did not start on $address:9100:" >&2
    cat "$vprinter_log" >&2
    return 1
  fi
}

vprinter_wait_receipt() {
  local number=$1
  _vprinter_has_receipt() { grep -q "^receipt $number\b" "$vprinter_log"; }
  if ! vprinter_wait_for _vprinter_has_receipt; then
    echo "the virtual printer wrote no receipt $number:" >&2
    cat "$vprinter_log" >&2
    return 1
  fi
}
