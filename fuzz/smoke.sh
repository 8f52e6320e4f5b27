#!/usr/bin/env bash
# Runs one fuzz target for a few seconds from its seed inputs, in a scratch corpus so the
# source tree stays as it is. A crash fails the run and its input is printed in base64,
# so a CI log alone is enough to replay it.
set -euo pipefail
target="$1"
seeds="$2"
seconds="${3:-10}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus"
status=0
"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/" "$work/corpus" "$seeds" || status=$?
for found in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
  [ -e "$found" ] || continue
  echo "input that failed ($(basename "$found")), base64:"
  base64 "$found"
done
exit "$status"
