#!/usr/bin/env bash
# Yesterday's plan comes back from File > History...: another copy's save kept it in the
# History folder; Restore writes it as the plan, and the version it replaced is kept in turn.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin HistoryJourney

shared="$e2e_scratch/shared"
mkdir -p "$shared/History"
plan="$shared/Projects.txt"
yesterday_plan="$e2e_scratch/yesterday.txt"
printf '[Projects]\r\n2\r\n\r\n[Name]\r\nAlpha\r\n[NrProcesses]\r\n0\r\n\r\n[Name]\r\nBeta\r\n[NrProcesses]\r\n0\r\n' >"$yesterday_plan"
printf '[Projects]\r\n1\r\n\r\n[Name]\r\nAlpha\r\n[NrProcesses]\r\n0\r\n' >"$plan"
# As a copy on another machine kept it when Bo's save replaced it, a day ago.
kept="$shared/History/Projects.txt~$(($(date +%s) - 86400)).000000000~4242"
printf '[Replaced by]\r\nBo\r\nws-12\r\n' >"$kept.who"
cp "$yesterday_plan" "$kept"
e2e_seed_settings "Ann Tester" "$plan" Yes

e2e_start
main="$(e2e_window '^Veldrin - Overview$')"
e2e_focus "$main"
e2e_log "File > History..."
e2e_key alt+f
e2e_key Down Down Return
history="$(e2e_window '^History$')"
e2e_focus "$history"
sleep 0.3
e2e_screenshot history
e2e_key alt+r
e2e_wait_for "the history to close" eval '! e2e_visible "^History$"'
e2e_wait_for "yesterday's plan in the plan file" cmp -s "$plan" "$yesterday_plan"
sleep 0.3
e2e_screenshot restored
n="$(find "$shared/History" -name 'Projects.txt~*' ! -name '*.who' | wc -l)"
[ "$n" -eq 2 ] || e2e_fail "expected the replaced plan kept beside yesterday's, found $n versions"
echo "PASS"
