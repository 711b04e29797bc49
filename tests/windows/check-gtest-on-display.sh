#!/usr/bin/env bash
# A GoogleTest program of the Windows build that needs a display, run
# under Wine on a private Xvfb, in a throwaway prefix.
#   check-gtest-on-display.sh WINE PROGRAM
set -euo pipefail
wine=$1 program=$2

source "$(dirname "$0")/wine-session.sh"
start_wine_session "$wine"

timeout 120 "$wine" "$program" >"$work/output" 2>&1 || { cat "$work/output"; fail "$(basename "$program") a échoué"; }
tr -d '\r' <"$work/output"
# A test that could not make its window says so; here it must have run.
if grep -q "SKIPPED" "$work/output"; then fail "des tests ont été sautés malgré l'affichage"; fi
