#!/usr/bin/env bash
# The program as a user starts it, on the throwaway server of
# scripts/with-postgres.sh (skipped, exit 77, without one): a library made by
# kestrune-newlib, the program under Xvfb on that library, a second start that
# hands over and ends, and SIGTERM that closes the window and saves it.
# Arguments: the program folder and the source folder.
set -euo pipefail
bin=$1
source_dir=$2
if [ -z "${PGHOST:-}" ]; then
  echo "no PostgreSQL server (run through scripts/with-postgres.sh)"
  exit 77
fi

if [ "${3:-}" != "--on-display" ]; then
  home=$(mktemp -d)
  database=kfrm_e2e_$$
  cleanup() {
    psql -d postgres -qc "DROP DATABASE IF EXISTS $database WITH (FORCE)" >/dev/null 2>&1 || true
    rm -rf "$home"
  }
  trap cleanup EXIT
  export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/run
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
  install -d -m 0700 "$XDG_RUNTIME_DIR"
  psql -d postgres -qc "CREATE DATABASE $database" >/dev/null
  export KESTRUNE_CONNECT="host='$PGHOST' port='$PGPORT' dbname='$database' user='$PGUSER'"
  head -c 12 /dev/urandom | base64 | "$bin/kestrune-newlib" "$KESTRUNE_CONNECT"
  xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$bin" "$source_dir" --on-display
  exit $?
fi

source "$source_dir/scripts/window-wait.sh"
title="$PGHOST - Kestrune Library (read-only)"
"$bin/Kestrune" > "$HOME/first.log" 2>&1 &
first=$!
fail() {
  echo "end-to-end: $1" >&2
  cat "$HOME/first.log" >&2
  kill -KILL "$first" 2>/dev/null || true
  exit 1
}
wait_for_window "$title" 60 "$first" || fail "no window titled \"$title\" within 60 s"

"$bin/Kestrune" > "$HOME/second.log" 2>&1 || fail "the second start ended with $? ($(cat "$HOME/second.log"))"
kill -0 "$first" 2>/dev/null || fail "the first instance ended with the second start"

kill -TERM "$first"
status=0
wait "$first" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with $status after SIGTERM"
grep -q '^WindowRect=' "$XDG_CONFIG_HOME/Kestrune/Kestrune.ini" || fail "no WindowRect saved"
echo "end-to-end: passed"
