#!/usr/bin/env bash
# In a project, a click on an empty day of a process opens the event dialog for that day and
# the next; a description, a category and Enter create the event, which Auto save writes at
# once. A click on the event then opens it for changing, and Esc leaves it as it was.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin DayClickJourney

shared="$e2e_scratch/shared"
mkdir -p "$shared"
plan="$shared/Projects.txt"
printf '[Projects]\r\n1\r\n\r\n[Name]\r\nAlpha\r\n[NrProcesses]\r\n1\r\nDesign\r\n[NrEvents]\r\n0\r\n' >"$plan"
e2e_seed_settings "Ann Tester" "$plan" Yes
# The designed size (the least the window takes), so that the day cells are 12 pixels apart.
printf 'WindowW=536\nWindowH=369\n' >>"$e2e_settings"

# Places in that size: the first row's enter button and its day cells,
# the view opening three days before today.
row_button_x=159
first_row_y=70
day_x() { echo $((172 + 12 * $1 + 6)); }
clicked=5
start="$(LC_ALL=C date -d "$((clicked - 3)) days" +%m/%d/%y)"
end="$(LC_ALL=C date -d "$((clicked - 2)) days" +%m/%d/%y)"

e2e_start
main="$(e2e_window '^Veldrin - Overview$')"
e2e_focus "$main"
e2e_click "$main" "$row_button_x" "$first_row_y"
e2e_window '^Veldrin - Alpha$' >/dev/null

e2e_log "a click on an empty day of Design, $start"
e2e_click "$main" "$(day_x "$clicked")" "$first_row_y"
dialog="$(e2e_window '^Create new event$')"
e2e_screenshot create-dialog
e2e_click "$dialog" 207 160         # the description
e2e_type "Mock-ups"
e2e_key Tab Down Down               # the category list: its second entry
e2e_key Return
e2e_wait_for "the dialog to close" eval '! e2e_visible "^Create new event$"'

expected="$e2e_scratch/expected.txt"
printf '[Projects]\r\n1\r\n\r\n[Name]\r\nAlpha\r\n[NrProcesses]\r\n1\r\nDesign\r\n[NrEvents]\r\n1\r\nMock-ups\r\n1\r\n%s\r\n%s\r\n' \
    "$start" "$end" >"$expected"
e2e_wait_for "the event in the plan" cmp -s "$plan" "$expected"
sleep 0.3
e2e_screenshot event-created

e2e_log "a click on the event opens it for changing"
e2e_click "$main" "$(day_x "$clicked")" "$first_row_y"
dialog="$(e2e_window '^Modify event$')"
e2e_focus "$dialog"
e2e_key Escape
e2e_wait_for "the dialog to close" eval '! e2e_visible "^Modify event$"'
sleep 0.3
cmp -s "$plan" "$expected" || e2e_fail "cancelling the change wrote the plan"
echo "PASS"
