#!/usr/bin/env bash
# Minimising hides the program to its notification-area icon: no window and no task-bar
# entry, only the icon with its tip. One click on the icon brings the window back; a right
# click does nothing.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin TrayJourney

shared="$e2e_scratch/shared"
mkdir -p "$shared"
e2e_seed_settings "Ann Tester" "$shared/Projects.txt" No
# The icon can only be taken in once the notification area is up.
e2e_wait_for "the notification area" eval 'xdotool search --classname "^trayer$" >/dev/null 2>&1'
e2e_start
main="$(e2e_window '^Veldrin - Overview')"

# The icon is a window the notification area has taken in.
# All ids are read first: leaving a pipe early would end xdotool with SIGPIPE, which under
# pipefail ends the journey without a word.
icon_window() {
    local ids id
    ids="$(xdotool search --onlyvisible --classname '^veldrin$' 2>/dev/null || true)"
    for id in $ids; do
        [ "$id" = "$main" ] || { echo "$id"; return 0; }
    done
}
e2e_wait_for "the notification-area icon" eval '[ -n "$(icon_window)" ]'
icon="$(icon_window)"
e2e_screenshot shown

listed() { wmctrl -l | grep -q 'Veldrin - Overview'; }

hide_and_check() {
    e2e_wait_for "the window to go" eval '! e2e_visible "^Veldrin - Overview"'
    sleep 0.3
    listed && e2e_fail "the hidden program is still in the window list"
    e2e_running "$e2e_program" || e2e_fail "the program ended"
    true
}

click_icon() {
    local button="$1"
    eval "$(xdotool getwindowgeometry --shell "$icon")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) sleep 0.1 click "$button"
}

e2e_log "Esc hides to the icon"
e2e_focus "$main"
e2e_key Escape
hide_and_check
e2e_screenshot hidden-by-esc

e2e_log "a right click leaves it hidden"
click_icon 3
sleep 0.8
e2e_visible '^Veldrin - Overview' && e2e_fail "a right click brought the window back"

e2e_log "a quick double click cancels the pending click and leaves it hidden"
eval "$(xdotool getwindowgeometry --shell "$icon")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) sleep 0.1 click --repeat 2 --delay 60 1
sleep 0.8
e2e_visible '^Veldrin - Overview' && e2e_fail "a quick double click brought the window back"

e2e_log "one left click restores"
click_icon 1
e2e_wait_for "the window to come back" e2e_visible '^Veldrin - Overview'
listed || e2e_fail "the restored window is not in the window list"
e2e_screenshot restored

e2e_log "the window manager's minimise hides to the icon as well"
xdotool windowminimize "$main"
hide_and_check
click_icon 1
e2e_wait_for "the window to come back" e2e_visible '^Veldrin - Overview'

e2e_focus "$main"
e2e_key alt+F4
e2e_focus "$(e2e_window '^Veldrin$')"
e2e_key Return
e2e_wait_for "the program to end" eval '! e2e_running "$e2e_program"'

e2e_log "started minimised: only the icon, one click shows the window"
echo "StartMinimized=1" >>"$e2e_settings"
e2e_start
main=""
e2e_wait_for "the notification-area icon" eval '[ -n "$(icon_window)" ]'
icon="$(icon_window)"
sleep 1
e2e_visible '^Veldrin - Overview' && e2e_fail "the window shows although started minimised"
listed && e2e_fail "the program started minimised is in the window list"
e2e_screenshot started-minimised
click_icon 1
main="$(e2e_window '^Veldrin - Overview')"
e2e_screenshot shown-after-start-minimised

e2e_focus "$main"
e2e_key alt+F4
e2e_focus "$(e2e_window '^Veldrin$')"
e2e_key Return
e2e_wait_for "the program to end" eval '! e2e_running "$e2e_program"'
echo "PASS"
