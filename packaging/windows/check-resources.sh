#!/usr/bin/env bash
# Compiles the Windows resources with the MinGW resource compiler and checks
# that the object holds what the executable must carry: the version block,
# the icon group 32512 with six PNG images, and the manifest resource.
# Needs binutils-mingw-w64-x86-64 (and a C preprocessor: MinGW's gcc when
# installed, otherwise the host's cpp). Exit status 0 when all checks pass.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
rc="$here/brindlex-vellumory.rc"
prefix=x86_64-w64-mingw32
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fail() { echo "ÉCHEC : $*" >&2; exit 1; }

for tool in "$prefix-windres" "$prefix-objdump" "$prefix-objcopy"; do
  command -v "$tool" >/dev/null || fail "$tool introuvable (paquet binutils-mingw-w64-x86-64)"
done

# windres preprocesses with MinGW's gcc by default; the .rc includes no
# system header, so the host's preprocessor does as well when that is absent.
preprocess=()
if ! command -v "$prefix-gcc" >/dev/null; then
  command -v cpp >/dev/null || fail "aucun préprocesseur C (cpp ou $prefix-gcc)"
  preprocess=(--preprocessor=cpp --preprocessor-arg=-xc --preprocessor-arg=-DRC_INVOKED)
fi

"$prefix-windres" "${preprocess[@]}" "$rc" -O coff -o "$work/res.o" \
  || fail "windres n'a pas compilé $rc"
[ -s "$work/res.o" ] || fail "objet de ressources vide"

"$prefix-objdump" -h "$work/res.o" | grep -q '\.rsrc' || fail "pas de section .rsrc"

# Decompile the object and look for each expected piece.
"$prefix-windres" -J coff -O rc -i "$work/res.o" -o "$work/res.rc"
expect() {
  grep -qF -- "$1" "$work/res.rc" || fail "introuvable dans les ressources : $1"
}
expect '32512 14 /* RT_GROUP_ICON */'
expect 'Has 6 elements.'
expect '1 VERSIONINFO'
expect 'FILEVERSION 0, 1, 0, 0'
expect 'PRODUCTVERSION 0, 1, 0, 0'
expect 'FILETYPE 0x1'
expect 'BLOCK "000004b0"'
expect 'VALUE "CompanyName", "brindlex"'
expect 'VALUE "FileDescription", "Brindlex Vellumory"'
expect 'VALUE "ProductName", "Brindlex Vellumory"'
expect 'VALUE "FileVersion", "0.1.0"'
expect 'VALUE "ProductVersion", "0.1.0"'
expect 'VALUE "Translation", 0x0, 1200'
expect '1 24 /* RT_MANIFEST */'
expect 'Microsoft.Windows.Common-Controls'
expect 'PerMonitorV2'
expect '6595b64144ccf1df'
expect 'longPathAware'
expect '8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a'

# The group's sizes, in the order of the .ico: 16, 32, 48, 64, 128, 256 (0).
sizes="$(grep -o '"\\[0-7]*\\[0-7]*\\000\\000", 1, 32,' "$work/res.rc" | cut -c3-5 | tr '\n' ' ')"
[ "$sizes" = "020 040 060 100 200 000 " ] || fail "tailles d'icône inattendues (octal) : $sizes"

# Every icon image must be stored as PNG.
"$prefix-objcopy" -O binary -j .rsrc "$work/res.o" "$work/rsrc.bin"
pngs="$(grep -a -o $'\x89PNG\r' "$work/rsrc.bin" | wc -l)"
[ "$pngs" -eq 6 ] || fail "$pngs images PNG dans la section de ressources au lieu de 6"

echo "Ressources Windows : OK"
