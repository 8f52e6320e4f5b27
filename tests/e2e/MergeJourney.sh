#!/usr/bin/env bash
# Two users' copies on one shared plan, Auto save on in both, each naming a new project
# before either copy has looked at the files: the second save meets the first, merges it in
# without a question, and the file ends up holding both projects.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin MergeJourney

shared="$e2e_scratch/shared"
mkdir -p "$shared"
plan="$shared/Projects.txt"
printf '[Projects]\r\n1\r\n\r\n[Name]\r\nAlpha\r\n[NrProcesses]\r\n0\r\n' >"$plan"
e2e_seed_settings "Ann Tester" "$plan" Yes
e2e_seed_settings "Bo Other" "$plan" Yes "$(e2e_user_settings bo)"

e2e_start
ann_program="$e2e_program"
ann="$(e2e_window '^Veldrin - Overview$')"
e2e_start_as bo
other_window() { xdotool search --onlyvisible --name '^Veldrin - Overview$' | grep -vx "$ann" | head -n1; }
e2e_wait_for "Bo's window" eval '[ -n "$(other_window)" ]'
bo="$(other_window)"
bo_shown=$SECONDS
e2e_running "$ann_program" || e2e_fail "Ann's copy ended when Bo started his"

e2e_log "Ann names a project in the second row"
e2e_focus "$ann"
e2e_click "$ann" 78 96
e2e_type "Beta"
e2e_key Return
e2e_wait_for "Ann's save" eval 'tr -d "\r" <"$plan" | grep -qx Beta'

e2e_log "Bo, whose copy has not looked at the files yet, names another project in his second row"
e2e_focus "$bo"
e2e_click "$bo" 78 96
e2e_type "Gamma"
e2e_key Return
# Bo's copy first looks ten seconds after its window came up; had it looked already, it
# would have loaded Ann's project and there would have been nothing to merge.
[ $((SECONDS - bo_shown)) -lt 10 ] || e2e_log "note: Bo's edit may have come after his first look"
e2e_wait_for "Bo's save" eval 'tr -d "\r" <"$plan" | grep -qx Gamma'
sleep 0.5
e2e_screenshot bo-merged
e2e_visible '^Veldrin$' && e2e_fail "Bo was asked a question: the save did not merge"
e2e_visible "^Merge with another user's changes$" && e2e_fail "Bo was shown conflicts where there were none"
tr -d '\r' <"$plan" | grep -qx Beta || e2e_fail "Bo's save lost Ann's project"
tr -d '\r' <"$plan" | grep -qx Alpha || e2e_fail "the first project is gone"
[ "$(tr -d '\r' <"$plan" | sed -n 2p)" = 3 ] || e2e_fail "the plan does not count all three projects"
echo "PASS"
