# SPDX-License-Identifier: LGPL-2.1-or-later
# Shell helpers for tests that need a CUPS scheduler of their own (source
# this file):
#
#   cups_start FOLDER QUEUE DEVICE_URI [QUEUE DEVICE_URI ...]
#   cups_stop
#
# The scheduler keeps its configuration, spool, logs and Unix socket in
# FOLDER (made readable to the lp user, as the backends run as it), with a
# raw queue for each QUEUE; cups_start exports CUPS_SERVER, the socket,
# and fails with the scheduler's error log when it did not take the queues.

cups_pid=""

cups_stop() {
  if [[ -n $cups_pid ]]; then
    kill "$cups_pid" 2>/dev/null || true
    wait "$cups_pid" 2>/dev/null || true
    cups_pid=""
  fi
}

cups_start() {
  local work=$1 tries
  shift
  mkdir -p "$work"/{spool,tmp,cache,state,log,ppd}
  chmod 755 "$work"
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
  /usr/sbin/cupsd -f -c "$work/cupsd.conf" -s "$work/cups-files.conf" </dev/null \
    >"$work/cupsd.out" 2>&1 &
  cups_pid=$!
  export CUPS_SERVER=$work/cups.sock
  while (($# >= 2)); do
    for ((tries = 0; tries < 100; tries++)); do
      if [[ -S $CUPS_SERVER ]] && lpadmin -p "$1" -E -v "$2" 2>/dev/null; then break; fi
      sleep 0.1
    done
    if ((tries == 100)); then
      echo "the private cupsd did not take the queue $1:" >&2
      cat "$work/log/error_log" >&2 || true
      return 1
    fi
    shift 2
  done
}
