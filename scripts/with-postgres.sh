#!/usr/bin/env bash
# Runs a command with a throwaway PostgreSQL cluster: a temp folder, a server
# listening only on a Unix socket in that folder, PGHOST/PGPORT/PGUSER
# exported for the command. The cluster is stopped and removed afterwards,
# also when the command fails. As root the server runs as "postgres".
set -euo pipefail

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bindir" ]; then
  echo "with-postgres: no PostgreSQL server installed" >&2
  exit 1
fi

root=$(mktemp -d /tmp/kestrune-pg.XXXXXX)
chmod 0755 "$root"
as_server=()
if [ "$(id -u)" -eq 0 ]; then
  chown postgres:postgres "$root"
  as_server=(runuser -u postgres --)
fi
port=54329

stop_cluster() {
  "${as_server[@]}" "$bindir/pg_ctl" -D "$root/data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$root"
}
trap stop_cluster EXIT

"${as_server[@]}" "$bindir/initdb" -D "$root/data" -U postgres --auth=trust -E UTF8 --locale=C.UTF-8 >"$root/initdb.log" 2>&1 \
  || { cat "$root/initdb.log" >&2; exit 1; }
"${as_server[@]}" "$bindir/pg_ctl" -D "$root/data" -l "$root/server.log" -w \
  -o "-c listen_addresses='' -c unix_socket_directories='$root' -p $port -c fsync=off -c max_connections=200" start >/dev/null \
  || { cat "$root/server.log" >&2; exit 1; }

export PGHOST="$root" PGPORT="$port" PGUSER=postgres
set +e
"$@"
status=$?
set -e
exit $status
