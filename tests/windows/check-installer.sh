#!/usr/bin/env bash
# The installer under Wine, in a throwaway prefix: a silent per-user install
# into a chosen folder, what it puts there (files, version block of the
# program, Start-menu entry, uninstall key), the installed program's start,
# then a silent uninstall that leaves none of it behind; and once more into
# the default folder, the user's own.
#   check-installer.sh WINE INSTALLER LOADER READER
# LOADER: the WebView2Loader.dll the build packaged, or a path that does
# not exist when it packaged none.
set -euo pipefail
wine=$1 installer=$2 loader=$3 reader=$4

source "$(dirname "$0")/wine-session.sh"
[ -f "$installer" ] || { command -v makensis >/dev/null && fail "installateur absent : $installer"; skip "makensis introuvable (paquet nsis)"; }
start_wine_session "$wine"

key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\brindlex-vellumory'
# No blank in the folder: Wine quotes an argument with blanks, and NSIS
# reads /D= only unquoted.
target_windows='C:\Programmes-essai-é\Brindlex-Vellumory'
target="$WINEPREFIX/drive_c/Programmes-essai-é/Brindlex-Vellumory"

# /D= comes last, as NSIS wants it.
timeout 60 "$wine" "$installer" /S "/D=$target_windows" >"$work/install.log" 2>&1 \
  || fail "l'installation silencieuse a échoué : $(tail -3 "$work/install.log")"

for file in brindlex-vellumory.exe brindlex-vellumory.ico uninstall.exe; do
  [ -s "$target/$file" ] || fail "fichier installé absent : $file"
done
if [ -f "$loader" ]; then
  cmp -s "$loader" "$target/WebView2Loader.dll" || fail "WebView2Loader.dll absent ou différent de celui du paquet"
else
  [ ! -e "$target/WebView2Loader.dll" ] || fail "WebView2Loader.dll installé sans avoir été empaqueté"
fi

# The installed program carries its resources: version block and manifest.
x86_64-w64-mingw32-windres -J coff -O rc -i "$target/brindlex-vellumory.exe" -o "$work/installed.rc" \
  || fail "windres ne lit pas les ressources du programme installé"
for expected in '1 VERSIONINFO' 'VALUE "ProductName", "Brindlex Vellumory"' 'VALUE "FileVersion", "0.1.0"' \
                '32512 14 /* RT_GROUP_ICON */' '1 24 /* RT_MANIFEST */'; do
  grep -qF -- "$expected" "$work/installed.rc" || fail "ressource absente du programme installé : $expected"
done

# Per user: the entry lies in the user's own Start menu.
menu_entry="$(find "$WINEPREFIX/drive_c/users" -path '*/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Brindlex Vellumory.lnk')"
[ -n "$menu_entry" ] || fail "entrée du menu Démarrer absente du profil de l'utilisateur"

# reg export writes UTF-16 whatever the console's code page, so names
# outside ASCII survive; in its lines a backslash is doubled.
timeout 30 "$wine" reg export "$key" 'C:\uninstall-key.reg' /y >/dev/null 2>&1 || fail "clé de désinstallation absente : $key"
iconv -f UTF-16 -t UTF-8 "$WINEPREFIX/drive_c/uninstall-key.reg" | tr -d '\r' >"$work/uninstall-key.reg"
escaped_target="${target_windows//\\/\\\\}"
for line in '"DisplayName"="Brindlex Vellumory"' '"DisplayVersion"="0.1.0"' '"Publisher"="brindlex"' \
            "\"InstallLocation\"=\"$escaped_target\"" \
            "\"QuietUninstallString\"=\"\\\"$escaped_target\\\\uninstall.exe\\\" /S\"" \
            '"NoModify"=dword:00000001' '"NoRepair"=dword:00000001'; do
  grep -qxF -- "$line" "$work/uninstall-key.reg" || fail "valeur absente de la clé de désinstallation : $line"
done

# The installed program runs from there with nothing more beside it; under
# Wine no WebView2 Runtime exists, so it stops on the missing engine (with
# the shipped loader) or the missing loader.
if [ -f "$loader" ]; then
  reason="le moteur Microsoft Edge WebView2 Runtime n'est pas installé"
else
  reason="le chargeur WebView2 (WebView2Loader.dll) est introuvable"
fi
run_with_message_box "$reader" "$work/stderr" "$target/brindlex-vellumory.exe"
case "$box_text" in
  "erreur lors de l'exécution de l'application: $reason"*) ;;
  *) fail "boîte de message inattendue du programme installé : $box_text" ;;
esac
[ "$status" -eq 101 ] || fail "statut de sortie $status au lieu de 101"

# uninstall FOLDER: runs FOLDER's uninstaller silently and waits for the
# folder to go. The uninstaller copies itself away and returns at once; the
# copy does the work.
uninstall() {
  timeout 60 "$wine" "$1/uninstall.exe" /S >"$work/uninstall.log" 2>&1 \
    || fail "la désinstallation silencieuse a échoué : $(tail -3 "$work/uninstall.log")"
  for _ in $(seq 300); do [ -e "$1" ] || break; sleep 0.1; done
  [ ! -e "$1" ] || fail "dossier encore présent après désinstallation : $(ls -A "$1")"
}

# The association as associate_files leaves it, beside another program's
# offer for .txt that must outlive the uninstall.
classes='HKCU\Software\Classes'
program_class=BrindlexQuorvy.Document
reg_add() { timeout 30 "$wine" reg add "$@" /f >/dev/null 2>&1 || fail "reg add $*"; }
reg_add "$classes\\$program_class" /ve /d "Brindlex Quorvy"
reg_add "$classes\\$program_class\\shell\\open\\command" /ve /d "\"$target_windows\\brindlex-vellumory.exe\" \"%1\""
for extension in .md .txt; do
  reg_add "$classes\\$extension" /ve /d "$program_class"
  reg_add "$classes\\$extension\OpenWithProgids" /v "$program_class" /d ""
done
reg_add "$classes\.txt\OpenWithProgids" /v txtfile /d ""

uninstall "$target"
[ ! -e "$menu_entry" ] || fail "entrée du menu Démarrer encore présente"
! timeout 30 "$wine" reg query "$key" >/dev/null 2>&1 || fail "clé de désinstallation encore présente"
! timeout 30 "$wine" reg query "$classes\\$program_class" >/dev/null 2>&1 || fail "classe du programme encore présente"
! timeout 30 "$wine" reg query "$classes\.md" >/dev/null 2>&1 || fail "clé .md encore présente"
timeout 30 "$wine" reg query "$classes\.txt\OpenWithProgids" /v txtfile >/dev/null 2>&1 \
  || fail "l'offre d'un autre programme pour .txt a disparu"
! timeout 30 "$wine" reg query "$classes\.txt\OpenWithProgids" /v "$program_class" >/dev/null 2>&1 \
  || fail "l'offre du programme pour .txt est encore là"
! timeout 30 "$wine" reg query "$classes\.txt" /ve 2>/dev/null | grep -q "$program_class" \
  || fail "le programme est encore l'application par défaut des .txt"

# Without /D=, the program goes to the user's own programs folder, which
# needs no administrator rights.
timeout 60 "$wine" "$installer" /S >"$work/install.log" 2>&1 \
  || fail "l'installation silencieuse par défaut a échoué : $(tail -3 "$work/install.log")"
default_program="$(find "$WINEPREFIX/drive_c/users" -path '*/AppData/Local/Programs/Brindlex Vellumory/brindlex-vellumory.exe')"
[ -n "$default_program" ] || fail "programme absent de %LOCALAPPDATA%\\Programs\\Brindlex Vellumory"
uninstall "$(dirname "$default_program")"
echo "Installateur Windows : OK"
