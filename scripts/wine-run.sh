#!/bin/bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Run a Windows executable under Wine; used as CMAKE_CROSSCOMPILING_EMULATOR.
# A 64-bit program (PE32+) runs with Wine's 64-bit loader in a 64-bit prefix,
# a 32-bit one in a 32-bit prefix.
#
#   wine-run.sh <prog.exe> [args...]     -> exit code of the program
#
# Wine prefix selection (first match):
#   1. $QUILVANE_WINEPREFIX
#   2. <build dir>/wineprefix, where <build dir> is the nearest ancestor of the
#      exe (then of $PWD) containing CMakeCache.txt
#   3. ${TMPDIR:-/tmp}/quilvane-wineprefix-$UID (-win64 for 64-bit programs)
# $QUILVANE_WINEARCH (win32 or win64) names the prefix's architecture where
# the program does not tell (cmd.exe, ...).
# The prefix is created on first use (wineboot -i, no GUI dialogs), serialised
# with flock so parallel ctest jobs don't initialise it concurrently.
#
# One wineserver serves every launch in a prefix. A wineserver that ends by
# itself (its persistence delay after the last program) still accepts
# connections while it writes the registry on its way out; a program that
# connects then is dropped before it starts, often without a word. So the
# server started here stays until it is stopped, and a reaper stops it
# $QUILVANE_WINESERVER_PERSIST seconds (default 10) after the last launch
# ended, holding <prefix>.active exclusively: every launch holds that lock
# shared while it runs, so none can start while the server goes down. Stop
# it early with `WINEPREFIX=<prefix> wineserver -k`.
#
# A test program built with tests/support/started_marker_windows.cpp writes
# the file named by $QUILVANE_STARTED_MARKER as it starts. When such a program
# ends without having written it, Wine never started it (whatever its exit
# status said): the launch is tried once more, with a line saying so. Wine's
# own messages stay on standard error. Nothing else is retried.
set -u

if [ $# -lt 1 ]; then
  echo "usage: $0 <program.exe> [args...]" >&2
  exit 2
fi

find_build_dir() {
  local d
  d=$(cd "$1" 2>/dev/null && pwd -P) || return 1
  while [ -n "$d" ]; do
    if [ -f "$d/CMakeCache.txt" ]; then echo "$d"; return 0; fi
    [ "$d" = / ] && break
    d=$(dirname "$d")
  done
  return 1
}

prog=$1; shift

# The optional header's magic: 0x10b PE32, 0x20b PE32+ (64-bit).
is_pe32plus() {
  local offset magic
  offset=$(od -An -t u4 -j 60 -N 4 "$1" 2>/dev/null | tr -d ' ') || return 1
  [ -n "$offset" ] || return 1
  magic=$(od -An -t x2 -j $((offset + 24)) -N 2 "$1" 2>/dev/null | tr -d ' ')
  [ "$magic" = 020b ]
}
# The prefix's architecture: $QUILVANE_WINEARCH, else the program's own, else
# (a program Wine itself provides, such as cmd.exe) that of the existing prefix.
arch=${QUILVANE_WINEARCH:-}
if [ -z "$arch" ] && [ -f "$prog" ]; then
  arch=win32
  is_pe32plus "$prog" && arch=win64
fi
if [ -z "${QUILVANE_WINEPREFIX:-}" ]; then
  if bd=$(find_build_dir "$(dirname "$prog")") || bd=$(find_build_dir "$PWD"); then
    QUILVANE_WINEPREFIX=$bd/wineprefix
  else
    QUILVANE_WINEPREFIX=${TMPDIR:-/tmp}/quilvane-wineprefix-$(id -u)
    [ "$arch" = win64 ] && QUILVANE_WINEPREFIX=$QUILVANE_WINEPREFIX-win64
  fi
fi
if [ -z "$arch" ]; then
  arch=win32
  grep -qs '^#arch=win64' "$QUILVANE_WINEPREFIX/system.reg" && arch=win64
fi

export WINEPREFIX=$QUILVANE_WINEPREFIX
export WINEARCH=$arch
if [ "$arch" = win64 ]; then
  export WINELOADER=${WINELOADER:-/usr/lib/wine/wine64}
fi
export WINEDEBUG=${QUILVANE_WINEDEBUG:--all}
# No Mono/Gecko install dialogs, no winemenubuilder (desktop/menu files).
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
# Headless: never try to talk to an X server (Wine falls back to the null driver).
unset DISPLAY WAYLAND_DISPLAY

if [ "$arch" = win64 ]; then
  WINE=${QUILVANE_WINE:-/usr/lib/wine/wine64}
else
  WINE=${QUILVANE_WINE:-wine}
fi
# $QUILVANE_WINESERVER and $QUILVANE_WINEBOOT replace wineserver and
# wineboot (the script's own test does).
wineserver() { "${QUILVANE_WINESERVER:-command}" wineserver "$@"; }
wineboot() { "${QUILVANE_WINEBOOT:-command}" wineboot "$@"; }
stamp=$WINEPREFIX/.quilvane-prefix-ready
persist=${QUILVANE_WINESERVER_PERSIST:-10}

# Stops the prefix's server once no launch has held the active lock for
# $persist seconds; runs detached, started with the server.
reaper() {
  local idle=0
  exec 7>"$WINEPREFIX.active"
  while sleep 1; do
    if flock -n -x 7; then
      idle=$((idle + 1))
      if ((idle >= persist)); then
        wineserver -k >/dev/null 2>&1
        wineserver -w >/dev/null 2>&1
        exit 0
      fi
      flock -u 7
    else
      idle=0
    fi
  done
}

mkdir -p "$(dirname "$WINEPREFIX")"
# Shared while this launch runs; the reaper takes it exclusively to stop the
# server. Neither lock is inherited by Wine's processes (8>&- 9>&-).
exec 8>"$WINEPREFIX.active"
flock -s 8
# Serialise prefix creation and wineserver start-up between parallel jobs.
exec 9>"$WINEPREFIX.lock"
flock 9
# Makes the prefix afresh; false when wineboot failed (its messages in the
# init log).
make_prefix() {
  rm -rf "$WINEPREFIX"               # remove a half-initialised prefix
  local t0 t1
  t0=$(date +%s.%N)
  wineboot -i </dev/null >"$WINEPREFIX.init.log" 2>&1 8>&- 9>&- || return 1
  wineserver -w 8>&- 9>&-            # wait until registry etc. is flushed
  t1=$(date +%s.%N)
  echo "prefix created in $(echo "$t1 - $t0" | bc) s" >>"$WINEPREFIX.init.log"
}
# A prefix that Wine failed to make (seen on a loaded machine: "could not
# load kernel32.dll") is a launch that never reached the program: it is made
# once more, with a line saying so.
if [ ! -f "$stamp" ]; then
  if ! make_prefix; then
    echo "wine-run.sh: wineboot -i failed for $WINEPREFIX; making the prefix once more. Its messages:" >&2
    sed 's/^/  /' "$WINEPREFIX.init.log" >&2
    if ! make_prefix; then
      echo "wine-run.sh: wineboot -i failed again for $WINEPREFIX:" >&2
      sed 's/^/  /' "$WINEPREFIX.init.log" >&2
      exit 125
    fi
  fi
  touch "$stamp"
fi
# Start wineserver (and, via a dummy process, services.exe/winedevice/plugplay/
# explorer) with stdio on /dev/null. Otherwise the first test program's wine
# spawns them and they inherit its stderr pipe: ctest then waits for them to
# exit (~1.3 s per test, since Debian's wineserver wrapper uses -p0).
# `wineserver -p` exits 0 when it started a server, 2 if one is already running;
# anything else is Wine's own failure, and its message is shown.
# (Its messages go to a file: the server keeps its standard error open.)
wineserver -p </dev/null >/dev/null 2>"$WINEPREFIX.server.log" 8>&- 9>&-
case $? in
  0)
    "$WINE" cmd.exe /c exit </dev/null >/dev/null 2>&1 8>&- 9>&- || true
    (reaper) </dev/null >/dev/null 2>&1 8>&- 9>&- &
    disown
    ;;
  2) ;;
  *)
    echo "wine-run.sh: wineserver did not start for $WINEPREFIX:" >&2
    cat "$WINEPREFIX.server.log" >&2
    ;;
esac
flock -u 9
exec 9>&-

# Only programs that write the start marker can tell a launch that never
# started from one that failed.
if [ ! -f "$prog" ] || ! grep -qs QUILVANE_STARTED_MARKER "$prog"; then
  "$WINE" "$prog" "$@" 8>&-
  exit $?
fi
marker=$(mktemp -u "${TMPDIR:-/tmp}/quilvane-started-XXXXXX")
trap 'rm -f "$marker"' EXIT
export QUILVANE_STARTED_MARKER="Z:$marker"
# Wine's own messages stay on standard error, where they come.
"$WINE" "$prog" "$@" 8>&-
status=$?
[ -e "$marker" ] && exit $status
echo "wine-run.sh: Wine ended $prog before it started (exit status $status); launching it once more" >&2
"$WINE" "$prog" "$@" 8>&-
status=$?
[ -e "$marker" ] && exit $status
echo "wine-run.sh: Wine ended $prog before it started again (exit status $status)" >&2
exit 125
