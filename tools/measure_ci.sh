#!/usr/bin/env bash
# Measures the CI's `./build.sh test` the way the README's table of phases
# was measured: a fresh clone of one commit in a temporary folder, pinned to
# two cores, and prints the table (CPU seconds, user + system, per phase).
#
#   tools/measure_ci.sh [--warm] [--cores LIST] [--keep] [COMMIT]
#
#   COMMIT    what to clone (default: HEAD of this tree; it must be committed)
#   --cores   the CPUs to pin the run to (taskset list, default 0,1)
#   --warm    instead of a cold run (compiler cache off): build the commit
#             once in another clone with the cache on, then measure a second
#             fresh clone, which finds its compiles in the cache
#   --keep    keep the clones (default: removed after the run)
#
# The full log of the measured run is kept as ci-<cold|warm>-<commit>.log in
# the temporary folder's parent (printed at the end).
set -euo pipefail

cores=0,1
mode=cold
keep=0
commit=""
while [ $# -gt 0 ]; do
  case "$1" in
    --warm) mode=warm ;;
    --cores) cores=$2; shift ;;
    --keep) keep=1 ;;
    -h|--help) sed -n '2,16p' "$0"; exit 0 ;;
    *) commit=$1 ;;
  esac
  shift
done

src=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
commit=$(git -C "$src" rev-parse "${commit:-HEAD}")
short=${commit:0:10}
work=$(mktemp -d "${TMPDIR:-/tmp}/orv-measure-XXXXXX")
log=$(dirname "$work")/ci-$mode-$short.log
cleanup() { [ "$keep" = 1 ] || rm -rf "$work"; }
trap cleanup EXIT

clone() { # folder
  git clone -q --no-checkout "$src" "$1"
  git -C "$1" checkout -q --detach "$commit"
}

echo "Measuring a $mode run of $short on CPUs $cores in $work"
if [ "$mode" = warm ]; then
  echo "Filling the compiler cache from a build in another clone ..."
  clone "$work/fill"
  (cd "$work/fill" && taskset -c "$cores" bash .ci/run > "$work/fill.log" 2>&1) ||
    { echo "The filling run failed: $work/fill.log" >&2; keep=1; exit 1; }
  rm -rf "$work/fill"
  unset CCACHE_DISABLE
else
  export CCACHE_DISABLE=1
fi

clone "$work/run"
status=0
(cd "$work/run" &&
  /usr/bin/time -f "== total: %e s, %U user, %S sys ==" taskset -c "$cores" bash .ci/run) > "$log" 2>&1 ||
  status=$?

# The table: one row per phase line of build.sh, then the total.
awk -v mode="$mode" -v commit="$short" '
  /^== .*: [0-9]+ s, [0-9]+ CPU s ==$/ {
    line = $0; sub(/^== /, "", line); sub(/ ==$/, "", line)
    name = line; sub(/: [0-9]+ s, [0-9]+ CPU s$/, "", name)
    split(line, a, ": "); split(a[2], b, " ")
    wall[++n] = b[1]; cpu[n] = b[3]; phase[n] = name
  }
  /^== total: / { total_wall = $3; user = $5; sys = $7 }
  /tests passed, [0-9]+ tests failed out of [0-9]+/ { counts = counts " " $NF }
  END {
    printf "\n%s run of %s\n\n| phase | wall s | CPU s |\n|---|---|---|\n", mode, commit
    for (i = 1; i <= n; i++) printf "| %s | %d | %d |\n", phase[i], wall[i], cpu[i]
    t = user + sys
    printf "| total (user + sys; per core of 2) | %d | %d (%.0f min) |\n", total_wall, t, t / 2 / 60
    printf "\nTests run (plain, sanitizers):%s\n", counts
  }' "$log"
echo "Log: $log"
exit $status
