#!/usr/bin/env bash
# Two users on one machine, each with a copy of the program, against one shared plan: one
# copy per user keeps neither out. Ann names a project and Auto save writes it; Bo's copy
# picks the change up at its first look at the files and saves everything after it without
# being asked about writing over another user's save.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin TwoUsersJourney

shared="$e2e_scratch/shared"
mkdir -p "$shared"
plan="$shared/Projects.txt"
printf '[Projects]\r\n1\r\n\r\n[Name]\r\nAlpha\r\n[NrProcesses]\r\n0\r\n' >"$plan"
e2e_seed_settings "Ann Tester" "$plan" Yes
e2e_seed_settings "Bo Other" "$plan" No "$(e2e_user_settings bo)"

e2e_start
ann_program="$e2e_program"
ann="$(e2e_window '^Veldrin - Overview$')"
e2e_start_as bo
other_window() { xdotool search --onlyvisible --name '^Veldrin - Overview$' | grep -vx "$ann" | head -n1; }
e2e_wait_for "Bo's window" eval '[ -n "$(other_window)" ]'
bo_shown=$SECONDS
bo="$(other_window)"
e2e_running "$ann_program" || e2e_fail "Ann's copy ended when Bo started his"

e2e_log "Ann names a project in the second row"
e2e_focus "$ann"
e2e_click "$ann" 78 96
e2e_type "Beta"
e2e_key Return
e2e_wait_for "Ann's save" eval 'tr -d "\r" <"$plan" | grep -qx Beta'

# A copy first looks at the shared files ten seconds after its start-up is done, which its
# window showing marks (on a busy machine some seconds after the process began); the look
# itself shows nowhere but on the screen, so give it room.
while [ $((SECONDS - bo_shown)) -lt 15 ]; do sleep 0.5; done
e2e_focus "$bo"
e2e_screenshot bo-sees-beta
e2e_log "Bo saves everything"
e2e_key ctrl+s
e2e_wait_for "Bo's save" test -f "$shared/TimeTypes.txt"
sleep 0.5
e2e_visible '^Veldrin$' && e2e_fail "Bo was asked about writing over Ann's save: his copy did not reload"
tr -d '\r' <"$plan" | grep -qx Beta || e2e_fail "Bo's save lost Ann's project"
[ "$(tr -d '\r' <"$plan" | sed -n 2p)" = 2 ] || e2e_fail "the plan does not count both projects"
echo "PASS"
