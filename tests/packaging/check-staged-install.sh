#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR under /usr, then asks the
# desktop's own validators about the result: the desktop entry, the AppStream
# data, and the icon and program those two name.
#   check-staged-install.sh BUILD_DIR [CONFIG]
set -euo pipefail
build=$1
config=${2:-}

fail() { echo "ÉCHEC : $*" >&2; exit 1; }

stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT

DESTDIR="$stage" cmake --install "$build" --prefix /usr ${config:+--config "$config"} >/dev/null \
  || fail "cmake --install a échoué"
root="$stage/usr"
entry="$root/share/applications/brindlex-quorvy.desktop"
metainfo="$root/share/metainfo/com.brindlex.vellumory.metainfo.xml"

[ -f "$entry" ] || fail "entrée de bureau absente : $entry"
[ -f "$metainfo" ] || fail "métadonnées AppStream absentes : $metainfo"
desktop-file-validate "$entry" || fail "desktop-file-validate refuse $entry"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli refuse $metainfo"

# The entry names the program where it ends up, not where it was built or staged.
grep -qx 'Exec=/usr/bin/brindlex-vellumory %f' "$entry" || fail "ligne Exec inattendue : $(grep '^Exec=' "$entry")"
[ -x "$root/bin/brindlex-vellumory" ] || fail "programme absent : $root/bin/brindlex-vellumory"
grep -q '<binary>brindlex-vellumory</binary>' "$metainfo" || fail "AppStream ne nomme pas le programme"
grep -q '<launchable type="desktop-id">brindlex-quorvy.desktop</launchable>' "$metainfo" \
  || fail "AppStream ne nomme pas l'entrée de bureau installée"

# The icon named by Icon=, at every size of the hicolor theme we ship.
icon="$(sed -n 's/^Icon=//p' "$entry")"
[ -n "$icon" ] || fail "pas de ligne Icon="
for size in 16 32 48 64 128 256; do
  png="$root/share/icons/hicolor/${size}x${size}/apps/$icon.png"
  file -b "$png" | grep -q "^PNG image data, $size x $size," || fail "icône $size×$size absente ou de mauvaise taille : $png"
done
[ -s "$root/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "icône vectorielle absente"

echo "Installation : OK"
