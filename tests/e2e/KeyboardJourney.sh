#!/usr/bin/env bash
# A user plans an event with the keyboard alone: Shift+Tab to the project's row button and Space
# enter the project, Tab reaches the process's bar, the arrow keys move the day cursor and
# Enter opens the event dialog on that day; Tab, typing and Enter fill it in and create the
# event, which Auto save writes at once. Alt+Left leaves the project; Esc in a name box being
# typed into puts the window away as anywhere else, and the typing is still there after.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin KeyboardJourney

shared="$e2e_scratch/shared"
mkdir -p "$shared"
plan="$shared/Projects.txt"
before=$'[Projects]\r\n1\r\n\r\n[Name]\r\nAlpha\r\n[NrProcesses]\r\n1\r\nDesign\r\n[NrEvents]\r\n0\r\n'
printf '%s' "$before" >"$plan"
e2e_seed_settings "Ann Tester" "$plan" Yes

# The view opens three days before today; the cursor goes five days on from the first.
moved=5
start="$(LC_ALL=C date -d "$((moved - 3)) days" +%m/%d/%y)"
end="$(LC_ALL=C date -d "$((moved - 2)) days" +%m/%d/%y)"

e2e_start
main="$(e2e_window '^Veldrin - Overview$')"
e2e_focus "$main"
sleep 0.5

e2e_log "Shift+Tab to Alpha's row button, Space enters the project"
e2e_key ctrl+Tab ctrl+shift+Tab    # to Catagories and back: the focus comes back to where it was
e2e_key shift+Tab                  # from Alpha's bar, where the focus starts, to its row button
e2e_key space
e2e_window '^Veldrin - Alpha$' >/dev/null

e2e_log "Tab to Design's bar, $moved days on, Enter"
e2e_key Tab
for _ in $(seq "$moved"); do e2e_key Right; done
e2e_screenshot cursor
e2e_key Return
dialog="$(e2e_window '^Create new event$')"
e2e_screenshot create-dialog
e2e_key Tab Tab                    # from the end date past its calendar button
e2e_type "Mock-ups"
e2e_key Tab Down Down              # the category list: its second entry
e2e_key Return
e2e_wait_for "the dialog to close" eval '! e2e_visible "^Create new event$"'

expected="$e2e_scratch/expected.txt"
printf '[Projects]\r\n1\r\n\r\n[Name]\r\nAlpha\r\n[NrProcesses]\r\n1\r\nDesign\r\n[NrEvents]\r\n1\r\nMock-ups\r\n1\r\n%s\r\n%s\r\n' \
    "$start" "$end" >"$expected"
e2e_wait_for "the event in the plan" cmp -s "$plan" "$expected"
sleep 0.3
e2e_screenshot event-created

e2e_log "Ctrl+G to a typed date, and Insert makes a one-day event there"
target="$(LC_ALL=C date -d "40 days" +%m/%d/%y)"
e2e_key ctrl+g
e2e_window '^Go to date$' >/dev/null
e2e_key Home
e2e_type "${target//\//}"
e2e_key Return
e2e_wait_for "the date dialog to close" eval '! e2e_visible "^Go to date$"'
e2e_key Insert
e2e_window '^Create new event$' >/dev/null
e2e_key Tab Tab                    # from the end date past its calendar button
e2e_type "Review"
e2e_key Tab Down Down
e2e_key Return
e2e_wait_for "the dialog to close" eval '! e2e_visible "^Create new event$"'
printf '[Projects]\r\n1\r\n\r\n[Name]\r\nAlpha\r\n[NrProcesses]\r\n1\r\nDesign\r\n[NrEvents]\r\n2\r\nMock-ups\r\n1\r\n%s\r\n%s\r\nReview\r\n1\r\n%s\r\n%s\r\n' \
    "$start" "$end" "$target" "$target" >"$expected"
e2e_wait_for "the one-day event in the plan" cmp -s "$plan" "$expected"

e2e_log "Alt+Left leaves the project"
e2e_key alt+Left
e2e_window '^Veldrin - Overview$' >/dev/null

e2e_log "A menu left with Esc gives the focus back, and the Esc after it keeps the window"
e2e_key alt+f
e2e_key Escape Escape
e2e_visible '^Veldrin - Overview$' || e2e_fail "the Esc after a menu put the window away"

e2e_log "Esc in a name box being typed into puts the window away, and the typing stays"
e2e_key shift+Tab shift+Tab         # from the bar back past the row button to the name box
e2e_type "Beta"
e2e_screenshot name-typed
e2e_key Escape
e2e_wait_for "Esc to put the window away" eval '! e2e_visible "^Veldrin - Overview$"'
cmp -s "$plan" "$expected" || e2e_fail "Esc stored the name being typed"
first="$e2e_program"
e2e_start                           # a second start brings the window back
wait "$e2e_program" || e2e_fail "the second start ended with an error"
e2e_program="$first"
main="$(e2e_window '^Veldrin - Overview$')"
e2e_focus "$main"
e2e_screenshot name-still-typed
e2e_key Tab                         # leaving the box stores what was typed before Esc
e2e_wait_for "the name typed before Esc to be saved" eval 'tr -d "\r" <"$plan" | grep -qx Beta'
echo "PASS"
