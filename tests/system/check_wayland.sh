#!/bin/bash
# The window under Wayland, on a headless weston: the compositor is told
# the desktop entry's name as the application id (what a desktop shell
# matches the window to its entry by), and a minimum size that leaves the
# page at least 800×600, GTK's own title bar on top of it. Both are read
# from the program's side of the protocol (WAYLAND_DEBUG).
#
# Usage: check_wayland.sh PROGRAM
set -uo pipefail

program=$1
if ! command -v weston >/dev/null; then
  echo "SKIP: weston is not installed"
  exit 77
fi

work=$(mktemp -d)
weston_pid=
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null && wait "$program_pid" 2>/dev/null
  [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
runtime=$work/run
mkdir -m 700 "$runtime"
socket=brindlex-check

XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --socket=$socket --width=1600 --height=1000 \
  --idle-time=0 >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do
  [ -S "$runtime/$socket" ] && break
  sleep 0.1
done
if [ ! -S "$runtime/$socket" ]; then
  echo "FAIL: weston did not start"; cat "$work/weston.log"; exit 1
fi

env -i HOME="$work" XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=$socket GDK_BACKEND=wayland WAYLAND_DEBUG=client \
  NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 \
  BRINDLEX_SERVER_URL=http://127.0.0.1:9/ "$program" >"$work/program.log" 2>&1 &
program_pid=$!
for _ in $(seq 300); do
  grep -q 'set_min_size' "$work/program.log" && break
  sleep 0.1
done

failures=0
app_id=$(grep -o 'set_app_id("[^"]*")' "$work/program.log" | tail -n 1)
if [ "$app_id" != 'set_app_id("brindlex-quorvy")' ]; then
  echo "FAIL: application id: ${app_id:-none}"; failures=$((failures + 1))
fi
minimum=$(grep -o 'set_min_size([0-9]*, [0-9]*)' "$work/program.log" | tail -n 1)
if [[ "$minimum" =~ ^set_min_size\(([0-9]+),\ ([0-9]+)\)$ ]]; then
  if [ "${BASH_REMATCH[1]}" -lt 800 ] || [ "${BASH_REMATCH[2]}" -lt 600 ]; then
    echo "FAIL: minimum size ${BASH_REMATCH[1]}×${BASH_REMATCH[2]}, less than 800×600"; failures=$((failures + 1))
  fi
else
  echo "FAIL: no minimum size sent"; failures=$((failures + 1))
fi
if [ "$failures" -gt 0 ]; then
  grep -v '^\[' "$work/program.log" | tail -n 20
  exit 1
fi
echo "ok: $app_id, $minimum"
