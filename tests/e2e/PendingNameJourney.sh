#!/usr/bin/env bash
# Two copies on one shared plan, the files read after each step. Ann has clicked into a name
# box when her copy reloads Bo's save: the box keeps the focus and what she types names the
# project the row shows then. A name still being typed goes into Ann's Ctrl+S, merged with
# the project Bo added meanwhile.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin PendingNameJourney

shared="$e2e_scratch/shared"
mkdir -p "$shared"
plan="$shared/Projects.txt"
{
    printf '[Projects]\r\n3\r\n'
    for i in 1 2 3; do printf '\r\n[Name]\r\nP%s\r\n[NrProcesses]\r\n0\r\n' "$i"; done
} >"$plan"
e2e_seed_settings "Ann Tester" "$plan" No
e2e_seed_settings "Bo Other" "$plan" Yes "$(e2e_user_settings bo)"
name_box_x=78
row_y() { echo $((70 + 26 * $1)); }
names() { tr -d '\r' <"$plan" | awk 'prev == "[Name]" { printf "%s|", $0 } { prev = $0 }'; }
expect_names() {
    [ "$(names)" = "$1" ] || e2e_fail "$2: the plan holds $(names), not $1"
}

e2e_start_as bo
bo="$(e2e_window '^Veldrin - Overview$')"
e2e_start
ann_program="$e2e_program"
ann_started=$SECONDS
other_window() { xdotool search --onlyvisible --name '^Veldrin - Overview$' | grep -vx "$bo" | head -n1; }
e2e_wait_for "Ann's window" eval '[ -n "$(other_window)" ]'
ann="$(other_window)"

e2e_log "Ann clicks into the first name box; Bo renames that project"
e2e_focus "$ann"
e2e_click "$ann" "$name_box_x" "$(row_y 0)"
e2e_focus "$bo"
e2e_click "$bo" "$name_box_x" "$(row_y 0)"
e2e_key ctrl+a
e2e_type "Bo first"
e2e_key Return
e2e_wait_for "Bo's save" eval '[ "$(names)" = "Bo first|P2|P3|" ]'
e2e_focus "$ann"
# Ann's copy first looks at the files ten seconds after its start; room for a busy machine.
while [ $((SECONDS - ann_started)) -lt 18 ]; do sleep 0.5; done
e2e_screenshot ann-after-reload
e2e_log "Ann types without clicking again"
e2e_key ctrl+a
e2e_type "Ann first"
e2e_key Tab
e2e_key ctrl+s
e2e_wait_for "Ann's save" eval 'tr -d "\r" <"$plan" | grep -qx "Ann first"'
expect_names "Ann first|P2|P3|" "after Ann's save"

e2e_log "Ann types a name and saves with Ctrl+S before leaving the box, Bo has added a project"
e2e_focus "$bo"
e2e_click "$bo" "$name_box_x" "$(row_y 3)"
e2e_type "Bo added"
e2e_key Return
e2e_wait_for "Bo's save" eval 'tr -d "\r" <"$plan" | grep -qx "Bo added"'
expect_names "Ann first|P2|P3|Bo added|" "after Bo's addition"
e2e_focus "$ann"
e2e_click "$ann" "$name_box_x" "$(row_y 1)"
e2e_key ctrl+a
e2e_type "Typed by Ann"
e2e_key ctrl+s                                # still in the box
e2e_wait_for "Ann's merged save" eval 'tr -d "\r" <"$plan" | grep -qx "Typed by Ann"'
expect_names "Ann first|Typed by Ann|P3|Bo added|" "after Ann's Ctrl+S"
e2e_screenshot ann-saved
e2e_visible '^Merge with another' && e2e_fail "a rename and an addition were asked about"
echo "PASS"
