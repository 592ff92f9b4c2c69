#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# scripts/wine-run.sh launches a test program once more only when Wine ended
# it before it started (no start marker), and keeps Wine's messages; a
# program that started and failed, or one that writes no marker, is launched
# once. A stand-in Wine and wineserver play each case; no Wine runs.
#
#   wine_run_test.sh <wine-run.sh>
set -euo pipefail
wine_run=$1
work=$(mktemp -d /tmp/quilvane-wine-run-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/prefix"
touch "$work/prefix/.quilvane-prefix-ready"
# A server is always "already running".
printf '#!/bin/sh\nexit 2\n' >"$work/wineserver"
# The stand-in Wine: one line per launch in launches; $plan says what each
# launch does: "dies" (ends before the program starts, saying so), "quiet"
# (ends before it starts, silently, status 0), "starts:N" (the program
# starts, writes the marker if asked, ends with status N).
cat >"$work/wine" <<'STANDIN'
#!/bin/bash
echo launch >>"$WORK/launches"
n=$(wc -l <"$WORK/launches")
step=$(echo "$PLAN" | cut -d' ' -f"$n")
case $step in
  dies) echo "wine: could not start the program (stand-in)" >&2; exit 3 ;;
  quiet) exit 0 ;;
  starts:*)
    [ -n "${QUILVANE_STARTED_MARKER:-}" ] && touch "${QUILVANE_STARTED_MARKER#Z:}"
    echo "program ran"
    exit "${step#starts:}" ;;
esac
STANDIN
# The stand-in wineboot: fails as many times as $BOOT_FAILURES says.
cat >"$work/wineboot" <<'STANDIN'
#!/bin/bash
echo boot >>"$WORK/boots"
if (($(wc -l <"$WORK/boots") <= BOOT_FAILURES)); then
  echo "wine: could not load kernel32.dll, status c0000135 (stand-in)" >&2
  exit 1
fi
STANDIN
chmod +x "$work/wineserver" "$work/wine" "$work/wineboot"
# Two programs: a test program with the marker, and one without it.
printf 'MZ...QUILVANE_STARTED_MARKER...' >"$work/marked.exe"
printf 'MZ...' >"$work/plain.exe"

failures=0
check() {  # name program plan expected-status expected-launches expected-text...
  local name=$1 program=$2 plan=$3 status=$4 launches=$5 got=0
  shift 5
  rm -f "$work/launches"
  WORK=$work PLAN=$plan QUILVANE_WINEPREFIX=$work/prefix QUILVANE_WINEARCH=win32 \
    QUILVANE_WINE=$work/wine QUILVANE_WINESERVER=$work/wineserver \
    "$wine_run" "$work/$program" >"$work/out" 2>&1 || got=$?
  local count
  count=$(wc -l <"$work/launches")
  local ok=1
  [ "$got" = "$status" ] || ok=0
  [ "$count" = "$launches" ] || ok=0
  local text
  for text in "$@"; do grep -qF -- "$text" "$work/out" || ok=0; done
  if ((ok)); then
    echo "ok: $name"
  else
    echo "FAILED: $name (status $got, wanted $status; $count launches, wanted $launches)"
    sed 's/^/  | /' "$work/out"
    failures=$((failures + 1))
  fi
}

check "a silent death before the start is launched once more" marked.exe "quiet starts:0" 0 2 \
  "before it started (exit status 0); launching it once more" "program ran"
check "Wine's message of the first launch is kept" marked.exe "dies starts:1" 1 2 \
  "wine: could not start the program (stand-in)" "launching it once more"
check "two deaths before the start fail the run" marked.exe "dies dies" 125 2 \
  "before it started again (exit status 3)"
check "a program that started and failed is not launched again" marked.exe "starts:1" 1 1 \
  "program ran"
check "a program without the marker is launched once" plain.exe "quiet starts:0" 0 1
if grep -q "launching it once more" "$work/out"; then
  echo "FAILED: a program without the marker was said to be launched again"
  failures=$((failures + 1))
fi
# A prefix Wine failed to make is made once more; twice failed fails the run.
boot() {  # name failures expected-status expected-boots expected-text
  rm -rf "$work/newprefix" "$work/boots" "$work/launches"
  local got=0
  WORK=$work PLAN="starts:0" BOOT_FAILURES=$2 QUILVANE_WINEPREFIX=$work/newprefix \
    QUILVANE_WINEARCH=win32 QUILVANE_WINE=$work/wine QUILVANE_WINESERVER=$work/wineserver \
    QUILVANE_WINEBOOT=$work/wineboot "$wine_run" "$work/marked.exe" >"$work/out" 2>&1 || got=$?
  if [ "$got" = "$3" ] && [ "$(wc -l <"$work/boots")" = "$4" ] && grep -qF -- "$5" "$work/out"; then
    echo "ok: $1"
  else
    echo "FAILED: $1 (status $got, wanted $3)"
    sed 's/^/  | /' "$work/out"
    failures=$((failures + 1))
  fi
}
boot "a prefix Wine failed to make is made once more" 1 0 2 "making the prefix once more"
boot "a prefix Wine failed to make twice fails the run" 2 125 2 "wineboot -i failed again"
((failures == 0)) || exit 1
echo "every case passed"
