#!/usr/bin/env bash
# An event deleted by mistake comes back with Ctrl+Z: the plan shows it again and Auto save
# writes it back to the shared file; Ctrl+Y takes the delete again.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin UndoJourney

# Places in the designed size set below: the first row's enter button and its day cells,
# the view opening three days before today.
row_button_x=159
first_row_y=70
day_x() { echo $((172 + 12 * $1 + 6)); }
clicked=5
start="$(LC_ALL=C date -d "$((clicked - 3)) days" +%m/%d/%y)"
end="$(LC_ALL=C date -d "$((clicked - 2)) days" +%m/%d/%y)"

shared="$e2e_scratch/shared"
mkdir -p "$shared"
plan="$shared/Projects.txt"
with_layout="$e2e_scratch/with-layout.txt"
without_layout="$e2e_scratch/without-layout.txt"
printf '[Projects]\r\n1\r\n\r\n[Name]\r\nAlpha\r\n[NrProcesses]\r\n1\r\nDesign\r\n[NrEvents]\r\n1\r\nLayout\r\n0\r\n%s\r\n%s\r\n' \
    "$start" "$end" >"$with_layout"
printf '[Projects]\r\n1\r\n\r\n[Name]\r\nAlpha\r\n[NrProcesses]\r\n1\r\nDesign\r\n[NrEvents]\r\n0\r\n' >"$without_layout"
cp "$with_layout" "$plan"
e2e_seed_settings "Ann Tester" "$plan" Yes
# The designed size (the least the window takes), so that the day cells are 12 pixels apart.
printf 'WindowW=536\nWindowH=369\n' >>"$e2e_settings"

e2e_start
main="$(e2e_window '^Veldrin - Overview$')"
e2e_focus "$main"
e2e_click "$main" "$row_button_x" "$first_row_y"
e2e_window '^Veldrin - Alpha$' >/dev/null

e2e_log "a click on Layout opens it; Delete event takes it away"
e2e_click "$main" "$(day_x "$clicked")" "$first_row_y"
dialog="$(e2e_window '^Modify event$')"
e2e_focus "$dialog"
eval "$(xdotool getwindowgeometry --shell "$dialog")"
e2e_screenshot modify-dialog
# "Delete event" is the first button of the bottom row, at the dialog's left.
e2e_click "$dialog" 50 $((HEIGHT - 24))
e2e_wait_for "the dialog to close" eval '! e2e_visible "^Modify event$"'
e2e_wait_for "the delete in the plan file" cmp -s "$plan" "$without_layout"
sleep 0.3
e2e_screenshot deleted

e2e_log "Ctrl+Z brings Layout back and Auto save writes it"
e2e_focus "$main"
e2e_key ctrl+z
e2e_wait_for "Layout back in the plan file" cmp -s "$plan" "$with_layout"
sleep 0.3
e2e_screenshot undone

e2e_log "Ctrl+Y takes the delete again"
e2e_key ctrl+y
e2e_wait_for "the delete again in the plan file" cmp -s "$plan" "$without_layout"
e2e_log "the Edit menu names the step"
e2e_key alt+e
sleep 0.5
e2e_screenshot edit-menu
e2e_key Escape
echo "PASS"
