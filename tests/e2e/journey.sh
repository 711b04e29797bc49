#!/usr/bin/env bash
# A user's journey, as from the file manager: the program is started with a
# Markdown table (CRLF line endings) and the example sheet served on
# loopback; the user clicks the cell holding 2, types 42 and presses Ctrl+S.
# The file on disk must then hold the edited table, CRLF kept.
#   journey.sh PROGRAM EXAMPLE_SERVER [FOLDER_FOR_A_FAILURE_SCREENSHOT]
#
# The program and the page are watched from outside only, as a user would:
# the server's request log says the sheet loaded, the screen says the file's
# value is in its cell, and the file on disk says the save happened. The
# example sheet carries no test hook.
set -euo pipefail
program=$1
example_server=$2
artifacts=${3:-}
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=session.sh
source "$here/session.sh"

# Where body cell (row 0, column 1) sits in the 1280×800 window, measured
# once on a screenshot. Columns keep their CSS minimum width for such short
# texts, so only the sheet's style sheet moves these.
cell_x=478
cell_y=158
cell_text_area=(100 22 426 147)  # width, height, left, top: inside the borders

session_begin 60
start_xvfb 1280x800
start_example_server "$example_server"
use_private_home

mkdir -p "$WORK/Documents"
file="$WORK/Documents/classeur.table.md"
printf '| A | B |\r\n| --- | --- |\r\n| 1 | 2 |\r\n' >"$file"
printf '| A | B |\r\n| --- | --- |\r\n| 1 | 42 |\r\n' >"$WORK/expected"

screen_shot() { import -window root "$WORK/screen.png" 2>/dev/null; }
session_failed() {
  [ -n "$artifacts" ] && screen_shot && cp "$WORK/screen.png" "$artifacts/e2e-failure.png" \
    && echo "Capture d'écran : $artifacts/e2e-failure.png" >&2
}

export BRINDLEX_SERVER_URL="$SERVER_URL"
session_spawn "$program" "$file"
program_pid=$LAST_PID

wait_until "la fenêtre du programme" xdotool search --onlyvisible --name '^Brindlex Vellumory$'
window="$(xdotool search --onlyvisible --name '^Brindlex Vellumory$' | head -n 1)"
eval "$(xdotool getwindowgeometry --shell "$window")"  # X, Y, WIDTH, HEIGHT
if [ "$WIDTH" != 1280 ] || [ "$HEIGHT" != 800 ]; then fail "fenêtre de ${WIDTH}×${HEIGHT} au lieu de 1280×800"; fi
wait_until "le chargement de l'exemple depuis le serveur" grep -qx 'GET /formats.js 200' "$SERVER_LOG"

# A blank sheet's cell is empty: dark pixels there mean the file is shown.
cell_shows_text() {
  screen_shot || return 1
  local darkest
  local -a a=("${cell_text_area[@]}")
  darkest="$(convert "$WORK/screen.png" -crop "${a[0]}x${a[1]}+$((X + a[2]))+$((Y + a[3]))" +repage \
    -colorspace Gray -format '%[fx:minima]' info:)" || return 1
  awk -v d="$darkest" 'BEGIN { exit !(d < 0.5) }'
}
wait_until "la valeur 2 du fichier dans sa cellule" cell_shows_text

xdotool mousemove "$((X + cell_x))" "$((Y + cell_y))" click 1
xdotool key ctrl+a
xdotool type --delay 50 42
xdotool key ctrl+s

saved() { grep -q 42 "$file"; }
wait_until "l'enregistrement du fichier" saved
kill -0 "$program_pid" 2>/dev/null || fail "le programme s'est arrêté"

if ! cmp -s "$file" "$WORK/expected"; then
  echo "Attendu :" >&2; od -c "$WORK/expected" >&2
  echo "Obtenu :" >&2; od -c "$file" >&2
  fail "le fichier enregistré n'a pas le contenu attendu"
fi
echo "Parcours ouvrir, modifier, enregistrer : OK ($((SECONDS)) s)"
