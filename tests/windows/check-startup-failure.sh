#!/usr/bin/env bash
# The Windows program started under Wine, in each way its start-up can
# fail: what its message box says, what it writes on standard error and its
# exit status, 101.
#   check-startup-failure.sh WINE PROGRAM READER FAKE_LOADER WITH_WINDOW
# WITH_WINDOW is 1 when the program was built with its WebView2 window: it
# then goes on to start the engine, which the stand-in loader refuses.
set -euo pipefail
wine=$1 program=$2 reader=$3 fake_loader=$4 with_window=$5

source "$(dirname "$0")/wine-session.sh"
start_wine_session "$wine"

prefix="erreur lors de l'exécution de l'application: "
reinstall=" ; réinstallez Brindlex Vellumory"
loader="le chargeur WebView2 (WebView2Loader.dll)"

# A folder name outside ASCII: the program finds its own folder by a wide path.
folder="$work/Programmes d'essai é"
mkdir -p "$folder"
cp "$program" "$folder/"

expect_failure() {
  local case_name=$1 description=$2
  run_with_message_box "$reader" "$work/stderr" "$folder/$(basename "$program")"
  [ -n "$box_text" ] || fail "$case_name : aucune boîte de message (stderr : $(cat "$work/stderr"))"
  [ "$box_text" = "$prefix$description" ] || fail "$case_name : boîte de message inattendue : $box_text"
  grep -qxF "$prefix$description" "$work/stderr" || fail "$case_name : stderr inattendu : $(cat "$work/stderr")"
  [ "$status" -eq 101 ] || fail "$case_name : statut de sortie $status au lieu de 101"
  echo "$case_name : OK"
}

expect_failure "sans chargeur" "$loader est introuvable dans le dossier du programme$reinstall"

echo "pas une DLL" >"$folder/WebView2Loader.dll"
# 193: ERROR_BAD_EXE_FORMAT.
expect_failure "chargeur illisible" "$loader ne peut pas être chargé (erreur système 193)$reinstall"

cp "$fake_loader" "$folder/WebView2Loader.dll"
expect_failure "sans moteur" "le moteur Microsoft Edge WebView2 Runtime n'est pas installé (code 0x80070002) ; installez-le depuis https://developer.microsoft.com/microsoft-edge/webview2/ puis relancez Brindlex Vellumory"

export FAKE_WEBVIEW2_VERSION=131.0.2903.70
if [ "$with_window" != 1 ]; then
  expect_failure "avec moteur, sans fenêtre" "cette version pour Windows a été construite sans fenêtre WebView2 (moteur WebView2 131.0.2903.70 trouvé)"
  exit 0
fi
engine_failed() { echo "le moteur WebView2 n'a pas pu démarrer (code $1) ; réinstallez Microsoft Edge WebView2 Runtime puis relancez Brindlex Vellumory"; }
# The engine answers, but with a failure (E_FAIL), and then refuses at once
# (E_ACCESSDENIED, ERROR_INVALID_STATE): each ends in a box with the
# engine's code and the advice for that cause, as the reference page of
# CreateCoreWebView2EnvironmentWithOptions gives them: a data folder that
# cannot be opened, or one that another process holds with other options,
# is no broken engine.
expect_failure "moteur en échec" "$(engine_failed 0x80004005)"
FAKE_WEBVIEW2_CREATE_RESULT=80070005 expect_failure "moteur refusé" "le moteur WebView2 n'a pas pu démarrer (code 0x80070005) ; son dossier de données ne peut pas être ouvert (accès refusé) ; vérifiez les droits sur le dossier de données de Brindlex Vellumory puis relancez-le"
FAKE_WEBVIEW2_CREATE_RESULT=8007139F expect_failure "dossier pris" "le moteur WebView2 n'a pas pu démarrer (code 0x8007139F) ; son dossier de données est déjà utilisé par un autre programme avec d'autres réglages ; fermez les autres fenêtres de Brindlex Vellumory puis relancez-le"
