#!/usr/bin/env bash
# Typing a project name into the first empty row and pressing Enter appends that project and,
# with Auto save on, writes the plan at once. A row below an empty one takes no name.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin ProjectNameJourney

shared="$e2e_scratch/shared"
mkdir -p "$shared"
plan="$shared/Projects.txt"
e2e_seed_settings "Ann Tester" "$plan" Yes

# The name boxes of the first rows, in the window's opening size.
name_box_x=78
row_y() { echo $((70 + 26 * $1)); }

e2e_start
main="$(e2e_window '^Veldrin - Overview$')"
e2e_focus "$main"

e2e_log "a name in the first row"
e2e_click "$main" "$name_box_x" "$(row_y 0)"
e2e_type "Alpha"
e2e_key Return
e2e_wait_for "the plan to be written" test -f "$plan"
e2e_expect_line "$plan" "[Projects]"
[ "$(tr -d '\r' <"$plan" | sed -n 2p)" = 1 ] || e2e_fail "the plan does not count one project"
e2e_expect_line "$plan" "Alpha"
e2e_screenshot first-project

e2e_log "a name in the next row goes after it"
e2e_click "$main" "$name_box_x" "$(row_y 1)"
e2e_type "Beta"
e2e_key Return
e2e_wait_for "the second project" eval 'tr -d "\r" <"$plan" | grep -qx Beta'
[ "$(tr -d '\r' <"$plan" | sed -n 2p)" = 2 ] || e2e_fail "the plan does not count two projects"
[ "$(tr -d '\r' <"$plan" | grep -n -x -e Alpha -e Beta | cut -d: -f2 | tr '\n' ' ')" = "Alpha Beta " ] ||
    e2e_fail "the projects are not in the order they were named"

e2e_log "a row below an empty row refuses"
before="$(cksum <"$plan")"
e2e_click "$main" "$name_box_x" "$(row_y 3)"
message="$(e2e_window '^Veldrin$')"
e2e_screenshot empty-slot-message
e2e_focus "$message"
e2e_key Return
e2e_wait_for "the message to go" eval '! e2e_visible "^Veldrin$"'
sleep 0.5
[ "$(cksum <"$plan")" = "$before" ] || e2e_fail "the refused row changed the plan"
echo "PASS"
