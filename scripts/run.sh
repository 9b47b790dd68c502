#!/usr/bin/env bash
# Installs what the program needs, builds it, keeps the per-user library
# server running and starts the program on the library there.
#
# The server: a PostgreSQL cluster of the user's own, reached only through a
# Unix socket in <runtime folder>/kestrune-pg (no TCP); made by initdb on
# first use, with the role and database that Installation.ini names. As root
# the server runs as "postgres" with data and socket under /var/lib/kestrune.
# On first use the library is created with a random administrator password,
# kept in a file only the user can read (its path is printed). Beside it the
# script keeps the administrator's login file (name, then password), which
# the program reads through KESTRUNE_LOGIN_FILE, so the library opens ready
# to write. With --read-only the program opens it without a login.
#
# With a display the program opens; without one it runs under xvfb-run, and
# the script saves a screenshot of its window and prints the picture's path.
# It prints only what the user needs: a line while the program is built, the
# administrator password's file once, the screenshot's path, or an error.
set -euo pipefail
read_only=0
if [ "${1:-}" = "--read-only" ]; then
  read_only=1
  shift
fi
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Configured once; later starts only check the build (and build what changed).
bash scripts/build-quietly.sh . build -DCMAKE_BUILD_TYPE=Release -DKESTRUNE_TESTS=OFF -DKESTRUNE_BENCHMARKS=OFF
bin=$PWD/build/bin
source scripts/window-wait.sh

# Role and database: Installation.ini beside the program, else the defaults.
ini_value() {
  local value=""
  [ -f "$bin/Installation.ini" ] && value=$(sed -n "s/^$1=//p" "$bin/Installation.ini" | tr -d '\r' | head -n 1)
  echo "${value:-$2}"
}
role=$(ini_value User kestrune)
database=$(ini_value Database kestrune)

pgbin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
as_server=()
if [ "$(id -u)" -eq 0 ]; then
  # postgres cannot enter /root or a 0700 runtime folder.
  state=/var/lib/kestrune
  socket=$state/kestrune-pg
  install -d -o postgres -g postgres -m 0700 "$state" "$socket"
  as_server=(runuser -u postgres --)
else
  state=${XDG_DATA_HOME:-$HOME/.local/share}/Kestrune
  # The program's runtime folder (it makes it, private, if need be), where
  # its Installation pane looks for the server.
  runtime=$("$bin/kestrune-runtime-folder")
  socket=$runtime/kestrune-pg
  install -d -m 0700 "$state" "$socket"
fi
data=$state/pg-data

if [ ! -f "$data/PG_VERSION" ]; then
  # Only the socket's folder guards the server: it is open to its owner alone.
  "${as_server[@]}" "$pgbin/initdb" -D "$data" -U "$role" --auth=trust -E UTF8 --locale=C.UTF-8 >/dev/null
fi
if ! "${as_server[@]}" "$pgbin/pg_ctl" -D "$data" status >/dev/null 2>&1; then
  "${as_server[@]}" "$pgbin/pg_ctl" -D "$data" -l "$data/server.log" -w \
    -o "-c listen_addresses='' -c unix_socket_directories='$socket'" start >/dev/null
fi
if ! psql -h "$socket" -U "$role" -d postgres -tAc "SELECT 1 FROM pg_database WHERE datname='$database'" | grep -q 1; then
  psql -h "$socket" -U "$role" -d postgres -qc "CREATE DATABASE \"$database\"" >/dev/null
fi

# Each value of the connection text in apostrophes, its backslashes and
# apostrophes escaped, as libpq reads it.
conn_value() {
  local value=${1//\\/\\\\}
  printf "'%s'" "${value//\'/\\\'}"
}
connection="host=$(conn_value "$socket") dbname=$(conn_value "$database") user=$(conn_value "$role")"
password_file=$HOME/.config/Kestrune/admin-password
if [ ! -f "$password_file" ]; then
  install -d -m 0700 "$(dirname "$password_file")"
  (umask 077; head -c 18 /dev/urandom | base64 | tr -d '/+=' > "$password_file")
fi
if "$bin/kestrune-newlib" "$connection" < "$password_file" | grep -q "library created"; then
  echo "Administrator password of the new library: $password_file"
fi
# The login file holds the password itself, never a command line or the
# environment; the program reads it only while it stays private.
login_file=$(dirname "$password_file")/admin-login
if [ ! -f "$login_file" ]; then
  (umask 077; { echo admin; head -n 1 "$password_file"; } > "$login_file")
fi

export KESTRUNE_CONNECT=$connection
title="admin @ $socket - Kestrune Library"
if [ "$read_only" -eq 1 ]; then
  title="$socket - Kestrune Library (read-only)"
else
  export KESTRUNE_LOGIN_FILE=$login_file
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin/Kestrune" "$@"
fi

shot=${TMPDIR:-/tmp}/kestrune-screenshot-$(date +%Y%m%d-%H%M%S).png
export KESTRUNE_SHOT=$shot KESTRUNE_BIN=$bin
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  source scripts/window-wait.sh
  "$KESTRUNE_BIN/Kestrune" &
  pid=$!
  if ! wait_for_window "$0" 60 "$pid"; then
    echo "run.sh: the window did not appear" >&2
    kill -TERM "$pid" 2>/dev/null
    exit 1
  fi
  sleep 1  # let the views paint once
  import -window root "$KESTRUNE_SHOT"
  kill -TERM "$pid"
  wait "$pid"
' "$title"
echo "Screenshot: $shot"
