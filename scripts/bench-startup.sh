#!/usr/bin/env bash
# Start-up benchmark: bench-startup.sh [--user NAME] [N ...] (default 1000
# 10000 100000). For each N: a library of N generated items on a throwaway
# PostgreSQL server (titles, authors, publishers, dates, a 300-character
# description, a small cover for one item in ten), then three starts of the
# Release program under Xvfb (KESTRUNE_BENCH_RUNS starts instead, when set).
# Each start is timed from launch to the item list's first painted rows (the
# program's "First rows painted after N ms" line) and the resident memory is
# read then (VmRSS of the program and its web-engine processes), with the
# proportional set size of the same processes (PSS: pages shared between
# them, such as the web engine's library, counted once in all instead of
# once per process). Right after each start the item list's own statement,
# taken from that start's log, runs bare through libpq: the floor of the
# same moment (kestrune-pgexec-floor of the benchmark build: PQexec, the
# whole result fetched and discarded, the median of three runs). Each start
# prints a line with its figures and its floor; at the end a table gives,
# for each N, the minimum and the median of the starts, their median PSS and
# the median floor.
#
# The web engine's pages render in processes of their own: run as root,
# without the engine's sandbox; run by a normal user, sandboxed. --user NAME (as root) adds three starts as that user for each N, so
# one run gives both. KESTRUNE_BUILD names a Release build folder with the
# benchmarks to use as it is; by default "build" is configured and built
# here.
set -euo pipefail
cd "$(dirname "$0")/.."

as_user=
if [ "${1:-}" = "--user" ]; then
  as_user=$2
  shift 2
fi

build=${KESTRUNE_BUILD:-}
if [ -z "${PGHOST:-}" ]; then
  if [ -z "$build" ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRUNE_TESTS=OFF -DKESTRUNE_BENCHMARKS=ON >/dev/null
    cmake --build build >/dev/null
  fi
  exec bash scripts/with-postgres.sh bash "$0" ${as_user:+--user "$as_user"} "$@"
fi

bin=$PWD/${build:-build}/bin
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000 10000 100000)
runs=${KESTRUNE_BENCH_RUNS:-3}

work=$(mktemp -d)
chmod 0755 "$work"
trap 'rm -rf "$work"' EXIT
convert -size 60x90 gradient:steelblue-white "$work/cover.jpg"
cover_hex=$(od -An -v -tx1 "$work/cover.jpg" | tr -d ' \n')

# Makes database $1 with a library of $2 items.
make_library() {
  local database=$1 count=$2
  psql -d postgres -qc "CREATE DATABASE $database" >/dev/null
  local connection="host='$PGHOST' port='$PGPORT' dbname='$database' user='$PGUSER'"
  head -c 12 /dev/urandom | base64 | "$bin/kestrune-newlib" "$connection" >/dev/null 2>&1
  psql -d "$database" -q -v count="$count" -v cover="$cover_hex" <<'SQL' >/dev/null
INSERT INTO KESTRUNE_RECORDS (SUBID, TITLE, MEDIA, AUTHORS, PUBLISHER, RELEASEDATE, DATEADDED, DESCRIPTION, RATING)
SELECT 1 + i % 8, 'Item number ' || i, 'Book', 'Author ' || (i % 997), 'Publisher ' || (i % 101),
       25569 + (i % 18000), 45000 + (i % 1000), substr(repeat('A plain description of the item. ', 10), 1, 300),
       (i % 6) * 10
FROM generate_series(1, :count) AS i;
DELETE FROM KESTRUNE_COPYINFO;
INSERT INTO KESTRUNE_ATTACHMENTS (ID, RECORDID, TYPE, CHECKSUM, CONTENT)
SELECT 0, ID, 1, decode(md5(decode(:'cover', 'hex')), 'hex'), decode(:'cover', 'hex')
FROM KESTRUNE_RECORDS WHERE ID % 10 = 0;
ANALYZE;
SQL
  echo "$connection"
}

# Resident memory in KiB of process $1 and all its descendants.
tree_rss() {
  local pid=$1 total=0 child
  total=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
  for child in $(pgrep -P "$pid" || true); do total=$((total + $(tree_rss "$child"))); done
  echo "$total"
}

# Proportional set size in KiB of process $1 and all its descendants.
tree_pss() {
  local pid=$1 total=0 child
  total=$(awk '/^Pss:/ {print $2}' "/proc/$pid/smaps_rollup" 2>/dev/null || echo 0)
  for child in $(pgrep -P "$pid" || true); do total=$((total + $(tree_pss "$child"))); done
  echo "$total"
}

# One start as user $1 (empty: the one running this script): prints
# "milliseconds RSS-KiB PSS-KiB" and leaves the program's log in $work.
one_start() {
  local user=$1 home=$work/home
  local as=()
  rm -rf "$home"
  mkdir -p "$home/config/Kestrune" "$home/data"
  # Tag mode lists every item of the library at once, with the shelf view.
  printf '[Options]\nOrganizeMode=2\n' > "$home/config/Kestrune/Kestrune.ini"
  install -d -m 0700 "$home/run"
  # The log stays outside the home, which the program may clear on exit; the
  # debug switch lets the program print its "First rows painted" line.
  : > "$work/program.log"
  if [ -n "$user" ]; then
    chown -R "$user" "$home" "$work/program.log"
    as=(runuser -u "$user" --)
  fi
  "${as[@]}" env HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" \
    KESTRUNE_CONNECT="$KESTRUNE_CONNECT" KESTRUNE_DEBUG_OUTPUT=1 PATH="$PATH" log="$work/program.log" \
    xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
      "$0" >"$log" 2>&1 &
      pid=$!
      for _ in $(seq 1 1200); do
        line=$(grep -m1 -o "First rows painted after [0-9]* ms" "$log" || true)
        [ -n "$line" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
      done
      rss=$('"$(declare -f tree_rss)"'; tree_rss "$pid")
      pss=$('"$(declare -f tree_pss)"'; tree_pss "$pid")
      kill -TERM "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
      ms=$(echo "$line" | grep -o "[0-9]*" | head -n 1)
      echo "${ms:-timeout} $rss $pss"
    ' "$bin/Kestrune"
}

# The item list's statement from the last start's log, run bare three times
# on database $1 right after that start: prints the median in milliseconds.
bare_query() {
  local database=$1 sql
  sql=$(grep -m1 "^SELECT KESTRUNE_RECORDS.ID, KESTRUNE_RECORDS.SUBID" "$work/program.log" || true)
  if [ -z "$sql" ] || [ ! -x "$bin/kestrune-pgexec-floor" ]; then
    echo "-"
    return
  fi
  printf "%s" "$sql" | "$bin/kestrune-pgexec-floor" "host='$PGHOST' port='$PGPORT' dbname='$database' user='$PGUSER'" 3 \
    2>/dev/null || echo "-"
}

# The middle of the values given (the median of three).
median() { printf "%s\n" "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }

results=()
runners=("")
[ -n "$as_user" ] && runners+=("$as_user")
for count in "${sizes[@]}"; do
  database=kbench_$count
  KESTRUNE_CONNECT=$(make_library "$database" "$count")
  export KESTRUNE_CONNECT
  for runner in "${runners[@]}"; do
    times=()
    memory=()
    proportional=()
    floors=()
    for start in $(seq 1 $runs); do
      read -r ms kib pss_kib < <(one_start "$runner")
      floor=$(bare_query "$database")
      times+=("$ms")
      memory+=("$((kib / 1024))")
      proportional+=("$((pss_kib / 1024))")
      floors+=("$floor")
      printf "%8d  %10s  start %d: %s ms, %d MiB, PSS %d MiB, libpq floor %s ms\n" "$count" "${runner:-$(id -un)}" \
        "$start" "$ms" "$((kib / 1024))" "$((pss_kib / 1024))" "$floor"
    done
    results+=("$(printf "%8d  %10s  %10s  %10s  %10s  %10s  %10s  %14s" "$count" "${runner:-$(id -un)}" \
      "$(printf "%s\n" "${times[@]}" | sort -n | head -n 1)" "$(median "${times[@]}")" \
      "$(printf "%s\n" "${memory[@]}" | sort -n | head -n 1)" "$(median "${memory[@]}")" \
      "$(median "${proportional[@]}")" "$(median "${floors[@]}")")")
  done
  psql -d postgres -qc "DROP DATABASE $database WITH (FORCE)" >/dev/null
done
printf "%8s  %10s  %10s  %10s  %10s  %10s  %10s  %14s\n" items user "min ms" "median ms" "min MiB" "median MiB" \
  "PSS MiB" "libpq floor ms"
printf "%s\n" "${results[@]}"
