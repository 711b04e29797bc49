#!/usr/bin/env bash
# Builds the Debian package, installs it with apt, starts the installed
# program on a private X screen against the example server and checks that
# it loaded the example page from there, then removes the package.
# Needs root (exit 77, skipped, otherwise).
#   check-debian-package.sh BUILD_DIR EXAMPLE_SERVER VERSION
set -euo pipefail
build=$1
example_server=$2
version=$3
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=../e2e/session.sh
source "$here/../e2e/session.sh"

if [ "$(id -u)" -ne 0 ]; then
  echo "Test ignoré : installer un paquet Debian demande les droits root."
  exit 77
fi
if dpkg-query -W -f='${Status}' brindlex-vellumory 2>/dev/null | grep -q 'ok installed' \
   || [ -e /usr/bin/brindlex-vellumory ]; then
  echo "Test ignoré : brindlex-vellumory est déjà installé sur cette machine, il n'est pas remplacé."
  exit 77
fi

session_begin 240
deb="brindlex-vellumory_${version}_$(dpkg --print-architecture).deb"
rm -f "$build/$deb"
cpack --config "$build/CPackConfig.cmake" >"$WORK/cpack.log" 2>&1 || { cat "$WORK/cpack.log" >&2; fail "cpack a échoué"; }
[ -f "$build/$deb" ] || fail "paquet absent : $build/$deb"

field() { dpkg-deb -f "$build/$deb" "$1"; }
[ "$(field Package)" = brindlex-vellumory ] || fail "nom du paquet : $(field Package)"
[ "$(field Section)" = utils ] || fail "section : $(field Section)"
[ "$(field Maintainer)" = "Brindlex <contact@brindlex.com>" ] || fail "mainteneur : $(field Maintainer)"
[ "$(field Recommends)" = "xdg-utils, desktop-file-utils" ] || fail "recommandations : $(field Recommends)"
for lib in libgtk-3-0 libwebkit2gtk-4.1-0 libayatana-appindicator3-1 bubblewrap xdg-dbus-proxy; do
  field Depends | grep -q "$lib" || fail "dépendance $lib absente : $(field Depends)"
done

session_at_exit 'dpkg-query -W brindlex-vellumory >/dev/null 2>&1 && apt-get remove -y -qq brindlex-vellumory >/dev/null'
(cd "$build" && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$deb" >"$WORK/apt.log" 2>&1) \
  || { cat "$WORK/apt.log" >&2; fail "apt-get install a échoué"; }
[ -x /usr/bin/brindlex-vellumory ] || fail "/usr/bin/brindlex-vellumory absent après installation"
grep -qx 'Exec=/usr/bin/brindlex-vellumory %f' /usr/share/applications/brindlex-quorvy.desktop \
  || fail "entrée de bureau installée incorrecte"

start_xvfb 1280x800
start_example_server "$example_server"
use_private_home
export BRINDLEX_SERVER_URL="$SERVER_URL"
session_spawn /usr/bin/brindlex-vellumory
# The loader page hands over to the server; the sheet then loads its modules.
wait_until "le chargement de l'exemple par le programme installé" grep -qx 'GET /app.js 200' "$SERVER_LOG"
kill -0 "$LAST_PID" 2>/dev/null || fail "le programme installé s'est arrêté"

apt-get remove -y -qq brindlex-vellumory >"$WORK/apt.log" 2>&1 || { cat "$WORK/apt.log" >&2; fail "apt-get remove a échoué"; }
[ ! -e /usr/bin/brindlex-vellumory ] || fail "/usr/bin/brindlex-vellumory encore présent après suppression"
echo "Paquet Debian : OK"
