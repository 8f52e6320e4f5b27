#!/usr/bin/env bash
# The long run of every fuzz target (not part of CI): RUNS executions each, a few targets
# at a time, from the seed inputs. Prints each target's executions, speed and crashes.
#   bash fuzz/long-run.sh [BUILD_DIR] [RUNS] [PARALLEL] [TARGET-NAME-PATTERN]
# FUZZ_FLAGS adds libFuzzer flags (say -max_len=512 for a scanner of short lines).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build-fuzz}"
runs="${2:-10000000}"
parallel="${3:-4}"
pattern="${4:-*Fuzz}"
out="$(mktemp -d)"
echo "logs and any failing inputs in $out"
run_one() {
  local target="$1" name
  name="$(basename "$target")"
  mkdir -p "$out/$name/corpus"
  local status=0
  # shellcheck disable=SC2086
  "$target" -runs="$3" ${FUZZ_FLAGS:-} -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$out/$name/" "$out/$name/corpus" "$2/corpus/$name" >"$out/$name/log" 2>&1 || status=$?
  local execs speed crashes
  execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/$name/log")"
  speed="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$out/$name/log")"
  crashes="$(find "$out/$name" -maxdepth 1 -name 'crash-*' -o -maxdepth 1 -name 'timeout-*' -o -maxdepth 1 -name 'oom-*' | wc -l)"
  echo "$name: ${execs:-?} executions, ${speed:-?}/s, exit $status, $crashes failing inputs"
}
export -f run_one
export out FUZZ_FLAGS
find "$build/fuzz" -maxdepth 1 -type f -name "$pattern" -perm -u+x -print0 |
  xargs -0 -I{} -P "$parallel" bash -c 'run_one "$1" "$2" "$3"' _ {} "$root/fuzz" "$runs"
