# Sourced by the Wine tests: a private X display and a throwaway Wine prefix
# in a temporary folder, all removed on exit.
#   start_wine_session WINE     (WINE: the 64-bit Wine loader)
# Sets $work (the temporary folder), $wine and $wineserver; exits 77, the
# tests' skip status, when Wine or Xvfb is missing.

fail() { echo "ÉCHEC : $*" >&2; exit 1; }
skip() { echo "test sauté : $*" >&2; exit 77; }

# Keeps the test's own exit status: nothing here may fail the test.
stop_wine_session() {
  local status=$?
  if [ -n "${wineserver:-}" ] && [ -d "${WINEPREFIX:-}" ]; then timeout 20 "$wineserver" -k 2>/dev/null || true; fi
  if [ -n "${xvfb_pid:-}" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
  exit "$status"
}

start_wine_session() {
  wine=$1
  [ -x "$wine" ] || skip "Wine introuvable (paquets wine et wine64)"
  command -v Xvfb >/dev/null || skip "Xvfb introuvable (paquet xvfb)"
  wineserver="$(dirname "$wine")/wineserver"
  [ -x "$wineserver" ] || wineserver="$(command -v wineserver)" || skip "wineserver introuvable"

  work="$(mktemp -d)"
  trap stop_wine_session EXIT

  # -displayfd picks a free display number and writes it once listening.
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "Xvfb n'a pas démarré"
  export DISPLAY=":$(cat "$work/display")"

  # WINELOADER: the loader Wine starts its own helper processes with.
  export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINELOADER="$wine" WINEDLLOVERRIDES="mscoree,mshtml="
  timeout 120 "$wine" wineboot -i >"$work/wineboot.log" 2>&1 || fail "création du préfixe Wine : $(tail -3 "$work/wineboot.log")"
}

# run_with_message_box READER LOG PROGRAM [ARGS...]: starts PROGRAM, reads
# and closes the message box titled like the product, and leaves the box's
# text in $box_text, the program's standard error in LOG and its exit
# status in $status.
run_with_message_box() {
  local reader=$1 log=$2 program_pid
  shift 2
  # Generous bounds: under Wine, with the rest of the suite running beside
  # it, a start that takes 3 s alone has been seen to take over 30 s.
  timeout 150 "$wine" "$@" >/dev/null 2>"$log" &
  program_pid=$!
  box_text="$(timeout 130 "$wine" "$reader" "Brindlex Vellumory" 120 2>/dev/null)" || box_text=""
  status=0
  wait "$program_pid" || status=$?
}
