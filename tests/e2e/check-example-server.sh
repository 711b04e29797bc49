#!/usr/bin/env bash
# The example server on a folder of its own: content types, no-cache, no
# listing, and nothing served from outside the folder, whether asked for
# with dot segments or reached through a symbolic link.
#   check-example-server.sh EXAMPLE_SERVER
set -euo pipefail
example_server=$1
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=session.sh
source "$here/session.sh"

session_begin 20
root="$WORK/site"
mkdir -p "$root/sheet" "$root/empty"
echo '<!doctype html><title>t</title>' >"$root/index.html"
echo 'export const x = 1;' >"$root/module.mjs"
echo 'body {}' >"$root/sheet/index.html"
echo 'secret' >"$WORK/secret.txt"
ln -s "$WORK/secret.txt" "$root/link.txt"
ln -s "$WORK" "$root/up"
start_example_server "$example_server" "$root"
port="${SERVER_URL#http://127.0.0.1:}"
port="${port%/}"

# One raw request; the whole answer (status line, headers, body) on stdout.
request() {
  local answer
  exec 3<>"/dev/tcp/127.0.0.1/$port"
  printf '%s %s HTTP/1.1\r\nHost: 127.0.0.1:%s\r\nConnection: close\r\n\r\n' "$1" "$2" "$port" >&3
  answer="$(tr -d '\r' <&3)"
  exec 3<&-
  printf '%s\n' "$answer"
}

expect() {  # METHOD PATH STATUS [HEADER-LINE]
  local answer
  answer="$(request "$1" "$2")"
  head -n 1 <<<"$answer" | grep -q "^HTTP/1.1 $3 " || fail "$1 $2 : attendu $3, reçu « $(head -n 1 <<<"$answer") »"
  if [ $# -ge 4 ]; then grep -qix "$4" <<<"$answer" || fail "$1 $2 : en-tête « $4 » absent"; fi
  if grep -q secret <<<"$answer"; then fail "$1 $2 : un fichier hors du dossier a été servi"; fi
}

expect GET / 200 'Content-Type: text/html; charset=utf-8'
expect GET / 200 'Cache-Control: no-cache'
expect GET /module.mjs 200 'Content-Type: text/javascript; charset=utf-8'
expect HEAD /module.mjs 200 'Content-Type: text/javascript; charset=utf-8'
expect GET /sheet 301 "Location: ${SERVER_URL}sheet/"
expect GET /sheet/ 200
expect GET /empty/ 404
expect GET /missing.js 404
expect GET /link.txt 404
expect GET /up/secret.txt 404
expect GET /../secret.txt 404
expect GET /%2e%2e/secret.txt 404
expect POST / 405 'Allow: GET, HEAD'
echo "Serveur d'exemple : OK"
