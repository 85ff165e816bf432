#!/usr/bin/env bash
# Run index benchmark, one run side by side:
#  - `runscope-cli index add` of a generated fleet (RUNS runs of 1 to MAX_HOURS hours in
#    ARCHIVES zip archives) with all cores, against `unzip -t` of the same archives (which
#    also reads and inflates every byte), one after another and with all cores;
#  - `index find` and `index trend` over ROWS indexed runs (the fleet's rows duplicated) in
#    SQLite and in PostgreSQL (a throwaway server in a temporary folder, as the tests start
#    one), each the median of 5 calls of the whole program;
#  - the index's size per run.
# Usage: bench/index_bench.sh [RUNS] [ARCHIVES] [ROWS] [MAX_HOURS]   (default 1000 200 100000 24)
# INDEX_BENCH_BIN=DIR uses the runscope-cli and runscope-rungen found there instead of
# building build-bench/.
set -euo pipefail
source "$(dirname "$0")/common.sh"
runs=${1:-1000}
archives=${2:-200}
rows=${3:-100000}
max_hours=${4:-24}
cores=$(nproc)

if [[ -n "${INDEX_BENCH_BIN:-}" ]]; then
  bin=$INDEX_BENCH_BIN
else
  bench_build runscope-cli runscope-rungen runscope-bench-index
  bin="$build/bin"
fi
cli="$bin/runscope-cli"
# The queries inside one process (no start-up): beside the programs or in the build's bench/.
inproc="$bin/runscope-bench-index"
[[ -x "$inproc" ]] || inproc="$bin/../bench/runscope-bench-index"

# The fleet (kept for the next time; archives already made are kept when it was cut short),
# generated on all cores.
data="$build/bench-data/index-$runs-$archives-$max_hours"
per=$(((runs + archives - 1) / archives))
make_archive() { # archive number
  local a=$1 k i hours day month
  local src="$data/src/$a" zip="$data/zips/fleet$a.zip"
  [[ -f "$zip" ]] && return 0
  rm -rf "$src"
  for ((k = 0; k < per; k++)); do
    i=$((a * per + k))
    ((i < runs)) || break
    hours=$((1 + (i * 7) % max_hours))
    day=$((1 + i % 28))
    month=$((1 + (i / 28) % 12))
    "$bin/runscope-rungen" "$src/LogFiles/Run$i" --hours "$hours" --seed "$((i + 1))" \
      --date "$(printf '2026-%02d-%02d' "$month" "$day")" --start 06:00:00 --overlapping-jobs \
      --error-logs --quiet
  done
  (cd "$src" && zip -q -r "$zip.part" LogFiles) && mv "$zip.part" "$zip"
  rm -rf "$src"
}
# (About 2 s of processor time per archive of 5 runs, nearly all of it zip's deflating: a few
# minutes on two idle cores, far longer on a loaded machine.)
if [[ ! -f "$data/.complete" ]]; then
  mkdir -p "$data/zips"
  export -f make_archive
  export data per runs max_hours bin
  generated=$(date +%s)
  seq 0 $((archives - 1)) | xargs -P "$cores" -I{} bash -c 'make_archive {}'
  touch "$data/.complete"
  echo "fleet generated in $(($(date +%s) - generated)) s (load average $(cut -d' ' -f1-3 /proc/loadavg))"
fi
echo "fleet: $runs runs of 1 to $max_hours h in $archives archives, $(du -sh "$data/zips" | cut -f1), $cores cores"
# The machine may be shared: the figures are read with its load.
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"

seconds() { # command... -> wall seconds
  local t0 t1
  t0=$(date +%s.%N)
  "$@" >/dev/null
  t1=$(date +%s.%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }' 
}
median5() { # command... -> median wall milliseconds of 5 calls
  local i ts=()
  for i in 1 2 3 4 5; do ts+=("$(awk -v s="$(seconds "$@")" 'BEGIN { print s * 1000 }')"); done
  printf '%s\n' "${ts[@]}" | sort -n | sed -n 3p | xargs printf '%.0f'
}

cpu_seconds() { # file written by /usr/bin/time -f '%U %S' -> user + system seconds
  awk '{ printf "%.1f", $1 + $2 }' "$1"
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The processor time beside the wall time: on a shared machine the wall time follows the
# load, the processor time much less.
unzip_seq=$(seconds bash -c "for z in '$data'/zips/*.zip; do unzip -tqq \"\$z\"; done")
unzip_par=$(seconds /usr/bin/time -f '%U %S' -o "$work/unzip.cpu" bash -c "ls '$data'/zips/*.zip | xargs -P $cores -n 1 unzip -tqq")
db="$work/runs.sqlite"
add=$(seconds /usr/bin/time -f '%U %S' -o "$work/add.cpu" "$cli" index add "$data/zips" --db "$db" --jobs "$cores")
printf 'index add (SQLite, %d jobs): %.1f s   unzip -t: %.1f s one by one, %.1f s on %d cores   ratio %.2fx / %.2fx\n' \
  "$cores" "$add" "$unzip_seq" "$unzip_par" "$cores" "$(awk -v a="$add" -v b="$unzip_seq" 'BEGIN { print a / b }')" "$(awk -v a="$add" -v b="$unzip_par" 'BEGIN { print a / b }')"
printf 'processor time (user + system): index add %s s, unzip -t %s s   ratio %.2fx\n' "$(cpu_seconds "$work/add.cpu")" \
  "$(cpu_seconds "$work/unzip.cpu")" "$(awk -v a="$(cpu_seconds "$work/add.cpu")" -v b="$(cpu_seconds "$work/unzip.cpu")" 'BEGIN { print a / b }')"
indexed=$(sqlite3 "$db" 'SELECT COUNT(*) FROM runs')
echo "indexed runs: $indexed; SQLite size per run: $(( $(stat -c %s "$db") / indexed )) bytes"

# ROWS rows: copies of the fleet's rows under other hashes, their starts spread over years.
copies=$(((rows + indexed - 1) / indexed - 1))
cols=$(sqlite3 "$db" "SELECT group_concat(name, ',') FROM pragma_table_info('runs') WHERE name NOT IN ('hash','start')")
details=$(sqlite3 "$db" "SELECT group_concat(name, ',') FROM pragma_table_info('run_details') WHERE name <> 'detail_hash'")
duplicate_sql="WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < $copies)
  INSERT INTO runs (hash, start, $cols) SELECT r.hash || '-' || n.k,
  CAST(2026 - n.k % 20 AS TEXT) || substr(r.start, 5), $cols FROM runs r, n;
  WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < $copies)
  INSERT INTO run_details (detail_hash, $details) SELECT d.detail_hash || '-' || n.k, $details
  FROM run_details d, n"
sqlite3 "$db" "$duplicate_sql"
total=$(sqlite3 "$db" 'SELECT COUNT(*) FROM runs')

# Typical filters (a run, a date range, a channel condition, a text) and whole-index ones
# (which print tens of thousands of rows).
# (The fleet's runs start in the first months of 2026, the copies in the years before.)
query_list=("find run=LogFiles/Run7" "find run=LogFiles/Run7 start>=2026-01-01"
  "find start>=2026-03-01 start<2026-03-08" "find ch0.max>230 errors>2 start>=2026-03-01 start<2026-03-08"
  "find text~pressure start>=2026-03-01 start<2026-03-08" "find source~fleet7.zip start>=2026-01-01"
  "find ch0.max>230 errors>2" "find text~pressure"
  "trend ch0 max run=LogFiles/Run7" "trend ch0 max start>=2026-03-01 start<2026-04-01"
  "trend ch8 mean jobs>3 start>=2025-01-01" "trend ch0 max")
queries() { # db-url label
  local url=$1 label=$2
  echo "$label, $total rows (median of 5 whole-program calls, start-up included):"
  printf '  %-58s %6s ms\n' "stats (start-up, opening, five counts)" "$(median5 "$cli" index stats --db "$url")"
  local q
  for q in "${query_list[@]}"; do
    # shellcheck disable=SC2086
    printf '  %-58s %6s ms, %s lines\n' "$q --json" "$(median5 "$cli" index $q --db "$url" --json)" \
      "$("$cli" index $q --db "$url" --json | grep -o '"start"' | wc -l)"
  done
  if [[ -x "$inproc" ]]; then
    echo "$label, $total rows, the queries alone (one process, median of 5 after one warm-up):"
    "$inproc" "$url" "${query_list[@]}"
  fi
}
queries "$db" SQLite
echo "SQLite size per run at $total rows: $(( $(stat -c %s "$db") / total )) bytes"
printf 'runscope-cli index stats (start-up and one count): %s ms\n' "$(median5 "$cli" index stats --db "$db")"

# PostgreSQL: a throwaway server on a Unix socket (as nobody when run as root).
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
if [[ -z "$pgbin" ]]; then
  echo "PostgreSQL: not installed (Debian package postgresql), skipped"
  exit 0
fi
as=()
if [[ $(id -u) -eq 0 ]]; then
  chmod 755 "$work"
  mkdir -p "$work/pg" && chown nobody "$work/pg"
  as=(runuser -u nobody --)
else
  mkdir -p "$work/pg"
fi
(cd "$work/pg" && "${as[@]}" "$pgbin/initdb" -D "$work/pg/data" -U runscope -A trust -E UTF8 --locale=C --no-sync >/dev/null)
(cd "$work/pg" && "${as[@]}" "$pgbin/pg_ctl" -D "$work/pg/data" -l "$work/pg/log" -w -t 60 \
  -o "-k $work/pg -c listen_addresses= -c fsync=off" start >/dev/null)
trap '(cd "$work/pg" && "${as[@]}" "$pgbin/pg_ctl" -D "$work/pg/data" -m immediate -w -t 30 stop >/dev/null); rm -rf "$work"' EXIT
url="postgresql://runscope@/postgres?host=$work/pg"
pgadd=$(seconds "$cli" index add "$data/zips" --db "$url" --jobs "$cores")
printf 'index add (PostgreSQL, %d jobs): %.1f s\n' "$cores" "$pgadd"
psql=(psql -q -h "$work/pg" -U runscope -d postgres -v ON_ERROR_STOP=1)
"${psql[@]}" -c "$duplicate_sql" -c "ANALYZE" >/dev/null
queries "$url" PostgreSQL
echo "PostgreSQL size per run at $total rows: $(( $("${psql[@]}" -At -c "SELECT pg_total_relation_size('runs') + pg_total_relation_size('run_details')") / total )) bytes"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
