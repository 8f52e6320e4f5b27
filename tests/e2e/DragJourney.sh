#!/usr/bin/env bash
# In a project, dragging an event's middle moves it whole and dragging its last day moves only
# that end; Auto save writes each at once. Esc in the middle of a drag puts the event back.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin DragJourney

shared="$e2e_scratch/shared"
mkdir -p "$shared"
plan="$shared/Projects.txt"
# The view opens three days before today: days 5 to 7 of the view hold the event.
day() { LC_ALL=C date -d "$(($1 - 3)) days" +%m/%d/%y; }
plan_with() {
    printf '[Projects]\r\n1\r\n\r\n[Name]\r\nAlpha\r\n[NrProcesses]\r\n1\r\nDesign\r\n[NrEvents]\r\n1\r\nMock-ups\r\n1\r\n%s\r\n%s\r\n' \
        "$(day "$1")" "$(day "$2")"
}
plan_with 5 7 >"$plan"
e2e_seed_settings "Ann Tester" "$plan" Yes
# The designed size (the least the window takes), so that the day cells are 12 pixels apart.
printf 'WindowW=536\nWindowH=369\n' >>"$e2e_settings"

row_button_x=159
first_row_y=70
day_x() { echo $((172 + 12 * $1 + 6)); }
# Press at one day, pass through the days between, release at the last.
drag() {
    local window="$1" from="$2" to="$3" step k
    step=$([ "$to" -gt "$from" ] && echo 1 || echo -1)
    xdotool mousemove --window "$window" "$(day_x "$from")" "$first_row_y" sleep 0.2 mousedown 1 sleep 0.2
    for ((k = from + step; k != to + step; k += step)); do
        xdotool mousemove --window "$window" "$(day_x "$k")" "$first_row_y" sleep 0.1
    done
}

e2e_start
main="$(e2e_window '^Veldrin - Overview$')"
e2e_focus "$main"
e2e_click "$main" "$row_button_x" "$first_row_y"
e2e_window '^Veldrin - Alpha$' >/dev/null

expected="$e2e_scratch/expected.txt"
e2e_log "the middle of the event dragged three days on"
drag "$main" 6 9
e2e_screenshot dragging
xdotool mouseup 1
plan_with 8 10 >"$expected"
e2e_wait_for "the moved event in the plan" cmp -s "$plan" "$expected"

e2e_log "its last day dragged two days on"
drag "$main" 10 12
xdotool mouseup 1
plan_with 8 12 >"$expected"
e2e_wait_for "the longer event in the plan" cmp -s "$plan" "$expected"
sleep 0.3
e2e_screenshot longer

e2e_log "Esc in the middle of a drag puts the event back"
drag "$main" 9 3
e2e_key Escape
xdotool mouseup 1
sleep 1
cmp -s "$plan" "$expected" || e2e_fail "a drag left with Esc wrote the plan"
e2e_visible '^Veldrin - Alpha$' || e2e_fail "Esc during a drag put the window away"
echo "PASS"
