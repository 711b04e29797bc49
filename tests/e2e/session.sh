# shellcheck shell=bash
# Sourced by the end-to-end and packaging checks: a private X screen, the
# example server, a throw-away home folder, waits with a deadline, and the
# clean-up of everything started here. Bash only.
#
#   session_begin SECONDS       work folder, overall deadline, clean-up trap
#   session_spawn COMMAND...    in the background, ended at clean-up; LAST_PID
#   session_at_exit COMMAND...  more clean-up, once the processes have ended
#   session_failed              defined by a check: called first on failure
#   start_xvfb WxH              DISPLAY on a new screen
#   start_example_server SERVER [ARG...]
#                               SERVER_URL; requests logged to $SERVER_LOG
#   use_private_home            HOME and XDG_* folders under the work folder
#   wait_until WHAT COMMAND...  polls COMMAND until it succeeds or time is up
#   fail TEXT                   ends the check with a message

session_pids=()
session_exit_hooks=()

fail() {
  echo "ÉCHEC : $*" >&2
  exit 1
}

session_cleanup() {
  local status=$?
  local hook pid i
  # A check may define session_failed to gather evidence while all still runs.
  if [ "$status" -ne 0 ] && declare -F session_failed >/dev/null; then session_failed || true; fi
  # Last started, first ended: the program before its server and screen.
  for ((i = ${#session_pids[@]} - 1; i >= 0; i--)); do
    pid=${session_pids[i]}
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${session_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  for hook in "${session_exit_hooks[@]}"; do eval "$hook" || true; done
  [ -n "${WORK:-}" ] && rm -rf "$WORK"
  exit "$status"
}

session_begin() {
  DEADLINE=$((SECONDS + $1))
  WORK="$(mktemp -d)"
  trap session_cleanup EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
}

session_at_exit() {
  session_exit_hooks+=("$*")
}

session_spawn() {
  "$@" &
  session_pids+=($!)
  # shellcheck disable=SC2034  # read by the checks
  LAST_PID=$!
}

wait_until() {
  local what=$1
  shift
  until "$@" >/dev/null; do
    [ "$SECONDS" -lt "$DEADLINE" ] || fail "délai dépassé en attendant : $what"
    sleep 0.1
  done
}

start_xvfb() {
  local fd_file="$WORK/display"
  : >"$fd_file"
  session_spawn Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$fd_file" 2>"$WORK/xvfb.log"
  wait_until "l'écran Xvfb" test -s "$fd_file"
  DISPLAY=":$(head -n 1 "$fd_file")"
  export DISPLAY
}

server_url_ready() {
  SERVER_URL="$(head -n 1 "$WORK/server.url")"
  [[ "$SERVER_URL" == http://127.0.0.1:*/ ]]
}

start_example_server() {
  local server=$1
  shift
  SERVER_LOG="$WORK/server.log"
  session_spawn "$server" --log "$@" >"$WORK/server.url" 2>"$SERVER_LOG"
  wait_until "l'adresse du serveur d'exemple" server_url_ready
}

use_private_home() {
  export HOME="$WORK/home"
  export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
  export XDG_CACHE_HOME="$HOME/.cache" XDG_STATE_HOME="$HOME/.local/state"
  export XDG_RUNTIME_DIR="$WORK/runtime"
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  # No session bus, settings daemon or accessibility bus from the caller's desktop.
  unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
  export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
}
