#!/usr/bin/env bash
# The pickers' dialogs under Wine: the system's Common Item Dialog shown by
# the program's own code, answered as a user would (a name typed, a
# folder chosen, a cancel), and what reaches the picker as the answer.
#   check-file-dialogs.sh WINE PROBE
set -euo pipefail
wine=$1 probe=$2

source "$(dirname "$0")/wine-session.sh"
start_wine_session "$wine"

users="$WINEPREFIX/drive_c/users"
echo "x" >"$users/feuille é.txt"

expect_answer() {
  local case_name=$1 expected=$2 answer
  shift 2
  answer="$(timeout 60 "$wine" "$probe" "$@" | tr -d '\r')" || fail "$case_name : pas de dialogue ($answer)"
  [ "$answer" = "$expected" ] || fail "$case_name : réponse « $answer » au lieu de « $expected »"
  echo "$case_name : OK"
}

expect_answer "enregistrer, nom tapé" 'local_path C:\users\classeur é.md' save 'C:\users\classeur é.md' 'proposé.md'
expect_answer "enregistrer, sans extension" 'local_path C:\users\classeur.md' save 'C:\users\classeur'
expect_answer "enregistrer, annulé" 'nothing' save '-' 'proposé.md'
expect_answer "ouvrir un fichier" 'local_path C:\users\feuille é.txt' open 'C:\users\feuille é.txt'
expect_answer "choisir un dossier" 'local_path C:\users' folder 'C:\users'
