#!/usr/bin/env bash
# `make run`: the program against the example sheet, served on loopback.
# Expects `make build` to have run. Any arguments go to the program, so
# `make run ARGS=classeur.table.md` opens that file at start-up.
set -euo pipefail

top="$(cd "$(dirname "$0")/.." && pwd)"
program="$top/build/brindlex-vellumory"
server="$top/build/brindlex-example-server"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Aucun affichage graphique (ni DISPLAY ni WAYLAND_DISPLAY) : impossible d'ouvrir la fenêtre." >&2
  exit 1
fi
for file in "$program" "$server"; do
  [ -x "$file" ] || { echo "$file introuvable : lancez d'abord « make build »." >&2; exit 1; }
done

url_file="$(mktemp)"
server_pid=""
program_pid=""
stop_all() {
  local pid
  for pid in $program_pid $server_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -f "$url_file"
}
trap stop_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

"$server" >"$url_file" &
server_pid=$!

url=""
for _ in $(seq 100); do
  url="$(head -n 1 "$url_file")"
  case "$url" in http://*/) break ;; esac
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.05
done
case "$url" in
  http://*/) ;;
  *) echo "Le serveur d'exemple n'a pas démarré." >&2; exit 1 ;;
esac

echo "Serveur d'exemple : $url"
# In the background so that a signal to this script is handled at once
# rather than after the window closes.
BRINDLEX_SERVER_URL="$url" "$program" "$@" &
program_pid=$!
status=0
wait "$program_pid" || status=$?
program_pid=""
exit "$status"
