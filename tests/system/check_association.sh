#!/bin/bash
# Makes the association in throw-away home folders, from copies of the
# probe placed in folders with awkward names, and checks the outcome with
# the desktop's own tools: the entry validates, xdg-mime names it as the
# default for both types, update-desktop-database (found through PATH)
# refreshed its cache, and launching the entry starts the probe itself.
#
# Usage: check_association.sh PROBE [LAUNCHER]
set -uo pipefail

probe=$1
launcher=${2:-}

for tool in desktop-file-validate xdg-mime update-desktop-database; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL [$case_name]: $*"
  failures=$((failures + 1))
}

expect_equal() {  # what, actual, expected
  if [[ "$2" != "$3" ]]; then
    fail "$1"
    echo "  expected: $3"
    echo "  actual:   $2"
  fi
}

# Runs a command in a clean environment that points every XDG location
# into the case's own folders, so nothing of the real session leaks in.
run_isolated() {
  local vars=(PATH="$PATH" HOME="$home"
    XDG_DATA_HOME="$data_home" XDG_CONFIG_HOME="$config_home"
    XDG_DATA_DIRS="$case_dir/data-dirs" XDG_CONFIG_DIRS="$case_dir/config-dirs")
  local name
  for name in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
    [[ -n "${!name:-}" ]] && vars+=("$name=${!name}")
  done
  env -i "${vars[@]}" "$@"
}

# check_case NAME FOLDER LAUNCH [OUTSIDE_HOME]: FOLDER receives the probe
# copy; LAUNCH says whether GLib's launcher is expected to start it;
# OUTSIDE_HOME=yes points XDG_DATA_HOME and XDG_CONFIG_HOME away from the
# home folder and starts from a list that names another default.
check_case() {
  case_name=$1
  local folder=$2 launch=$3 outside_home=${4:-no}
  case_dir="$work/$case_name"
  home="$case_dir/home"
  data_home="$home/.local/share"
  config_home="$home/.config"
  if [[ "$outside_home" == yes ]]; then
    data_home="$case_dir/données"
    config_home="$case_dir/réglages"
    mkdir -p "$config_home"
    printf '[Default Applications]\ntext/plain=autre.desktop\n\n[Default Applications]\ntext/markdown=autre.desktop\n' \
      >"$config_home/mimeapps.list"
  fi
  mkdir -p "$home" "$case_dir/data-dirs" "$case_dir/config-dirs" "$folder"
  local exe="$folder/associate-probe"
  cp "$probe" "$exe"

  local output
  output=$(run_isolated "$exe")
  local entry="$data_home/applications/brindlex-quorvy.desktop"
  expect_equal "message" "$output" \
    "Associations créées : $entry (relancez le gestionnaire de fichiers)"
  [[ -f "$entry" ]] || { fail "no desktop entry"; return; }

  # Hints (such as a suggested extra category) are advice, not faults.
  local verdict
  if ! verdict=$(desktop-file-validate "$entry" 2>&1) || grep -qE ': (error|warning): ' <<<"$verdict"; then
    fail "desktop-file-validate finds fault with the entry"
    echo "$verdict"
    sed 's/^/  | /' "$entry"
  fi

  local type
  for type in text/markdown text/plain; do
    expect_equal "xdg-mime default for $type" \
      "$(run_isolated xdg-mime query default "$type")" "brindlex-quorvy.desktop"
    grep -qx "$type=brindlex-quorvy.desktop;" "$data_home/applications/mimeinfo.cache" ||
      fail "mimeinfo.cache lacks $type"
  done

  if [[ -n "$launcher" && "$launch" == yes ]]; then
    local file="$case_dir/Mon classeur.md"
    : >"$file"
    expect_equal "launch through the entry" "$(run_isolated "$launcher" "$entry" "$file")" \
      "exe: $exe"$'\n'"arg: $file"
  fi
}

check_case plain "$work/plain/bin" yes
check_case space "$work/space/Mes programmes" yes
check_case outside "$work/outside/bin" yes yes
check_case quotes "$work/quotes/l'appli \"v2\" \$HOME \`x\` (test) #1 a\\b ~ & | ; * ? < >" yes
# GLib looks for the program before it turns "%%" back into "%", so it
# cannot start an entry whose path holds a percent sign; the entry is
# still checked against the other tools.
check_case percent "$work/percent/100% sûr" no

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all association checks passed"
