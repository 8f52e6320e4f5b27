#!/usr/bin/env bash
# Edits that are only in memory are not lost: a rename followed by a scroll lands on its own
# project; with Auto save off, closing asks whether to save; SIGTERM and SIGHUP save what Auto
# save would and keep the rest in the copy; after SIGKILL the next start offers the copy back.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin UnsavedEditsJourney

shared="$e2e_scratch/shared"
mkdir -p "$shared"
plan="$shared/Projects.txt"
copy="$e2e_appdir/UnsavedEdits.txt"
seed() {
    {
        printf '[Projects]\r\n10\r\n'
        for i in 1 2 3 4 5 6 7 8 9 10; do printf '\r\n[Name]\r\nP%s\r\n[NrProcesses]\r\n0\r\n' "$i"; done
    } >"$plan"
}
name_box_x=78
row_y() { echo $((70 + 26 * $1)); }
# Replaces the name in a row's box, leaving the box open.
rename_row() {
    e2e_click "$main" "$name_box_x" "$(row_y "$1")"
    e2e_key ctrl+a
    e2e_type "$2"
}
names() { tr -d '\r' <"$plan" | grep -x -e 'P[0-9]*' -e "$1" | tr '\n' ' '; }
ask_to_close() {
    local tries
    for tries in 1 2 3 4 5; do
        e2e_focus "$main"
        e2e_key alt+F4
        local waited=0
        while [ "$waited" -lt 30 ]; do
            e2e_visible '^Veldrin$' && return 0
            sleep 0.1
            waited=$((waited + 1))
        done
    done
    e2e_fail "no close question"
}
answer_yes() {
    local box
    box="$(e2e_window '^Veldrin$')"
    e2e_focus "$box"
    e2e_key Return
}

e2e_log "a rename, then the mouse wheel on the scroll bar"
seed
e2e_seed_settings "Ann Tester" "$plan" Yes
e2e_start
main="$(e2e_window '^Veldrin - Overview$')"
e2e_focus "$main"
rename_row 0 "Office move"
width="$(xdotool getwindowgeometry "$main" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')"
xdotool mousemove --window "$main" $((width - 12)) "$(row_y 3)" click 5
sleep 1
e2e_screenshot rename-then-scroll
e2e_wait_for "the rename to be written" eval 'tr -d "\r" <"$plan" | grep -qx "Office move"'
[ "$(names 'Office move')" = "Office move P2 P3 P4 P5 P6 P7 P8 P9 P10 " ] ||
    e2e_fail "the rename landed elsewhere: $(names 'Office move')"
kill -HUP "$e2e_program"
e2e_wait_for "SIGHUP to end the program" eval '! e2e_running "$e2e_program"'
wait "$e2e_program" || e2e_fail "SIGHUP ended the program with an error"
[ ! -f "$copy" ] || e2e_fail "a copy was kept although everything was saved"

e2e_log "Auto save off: name a project, close, and save when asked"
seed
e2e_seed_settings "Ann Tester" "$plan" No
e2e_start
main="$(e2e_window '^Veldrin - Overview$')"
e2e_focus "$main"
rename_row 1 "Web site"
e2e_key Return
e2e_wait_for "the copy of the unsaved edit" test -f "$copy"
tr -d '\r' <"$plan" | grep -qx "Web site" && e2e_fail "the plan was written with Auto save off"
ask_to_close
answer_yes                      # the closing question
e2e_screenshot save-question
answer_yes                      # save the unsaved changes
e2e_wait_for "the program to end" eval '! e2e_running "$e2e_program"'
wait "$e2e_program" || e2e_fail "the program ended with an error"
e2e_expect_line "$plan" "Web site"
[ ! -f "$copy" ] || e2e_fail "the copy stayed after the save"

e2e_log "SIGTERM with Auto save off keeps the edit in the copy"
seed
before="$(cksum <"$plan")"
e2e_start
main="$(e2e_window '^Veldrin - Overview$')"
e2e_focus "$main"
rename_row 2 "Audit"           # still typing when the signal comes
kill -TERM "$e2e_program"
e2e_wait_for "SIGTERM to end the program" eval '! e2e_running "$e2e_program"'
wait "$e2e_program" || e2e_fail "SIGTERM ended the program with an error"
[ "$(cksum <"$plan")" = "$before" ] || e2e_fail "SIGTERM wrote the plan with Auto save off"
grep -q "Audit" "$copy" || e2e_fail "the copy does not hold the edit"

e2e_log "SIGKILL, then the next start restores the copy"
rm -f "$copy"
e2e_start
main="$(e2e_window '^Veldrin - Overview$')"
e2e_focus "$main"
rename_row 3 "Payroll"
e2e_key Return
e2e_wait_for "the copy of the unsaved edit" eval 'grep -q Payroll "$copy"'
kill -KILL "$e2e_program"
wait "$e2e_program" 2>/dev/null || true
e2e_start
answer_yes                      # restore
main="$(e2e_window '^Veldrin - Overview$')"
e2e_screenshot restored
e2e_focus "$main"
e2e_key ctrl+s
e2e_wait_for "the restored edit to be saved" eval 'tr -d "\r" <"$plan" | grep -qx Payroll'
e2e_wait_for "the copy to go" eval '! test -f "$copy"'
ask_to_close
answer_yes
e2e_wait_for "the program to end" eval '! e2e_running "$e2e_program"'
wait "$e2e_program" || e2e_fail "the program ended with an error"
echo "PASS"
