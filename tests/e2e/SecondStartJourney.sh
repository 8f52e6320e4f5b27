#!/usr/bin/env bash
# Esc puts the running program away; starting it again brings that window back to the front
# and ends the new start at once: no second copy, no wizard, no file touched.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin SecondStartJourney

shared="$e2e_scratch/shared"
mkdir -p "$shared"
e2e_seed_settings "Ann Tester" "$shared/Projects.txt" No
e2e_start
first="$e2e_program"
main="$(e2e_window '^Veldrin - Overview')"
[ -S "$XDG_RUNTIME_DIR/veldrin.socket" ] || e2e_fail "no socket in the runtime directory"
e2e_focus "$main"
e2e_key Escape
e2e_wait_for "Esc to put the window away" eval '! e2e_visible "^Veldrin - Overview"'
# Put away into the notification area, not merely minimised: the window manager lists no
# window of it any more.
e2e_wait_for "the window to leave the window list" eval '! wmctrl -l | grep -q "Veldrin - Overview"'
e2e_screenshot put-away

settings_before="$(cksum <"$e2e_settings")"
e2e_start
second="$e2e_program"
e2e_wait_for "the second start to end" eval '! e2e_running "$second"'
wait "$second" || e2e_fail "the second start ended with an error"
e2e_running "$first" || e2e_fail "the running copy ended"

e2e_window '^Veldrin - Overview' >/dev/null
e2e_wait_for "the window to come forward" e2e_is_active "$main"
wmctrl -l | grep -q 'Veldrin - Overview' || e2e_fail "the window came back without its place in the window list"
sleep 0.3
e2e_screenshot brought-forward
[ "$(xdotool search --onlyvisible --name '^Veldrin' | wc -l)" -eq 1 ] || e2e_fail "more than one window shows"
[ "$(cksum <"$e2e_settings")" = "$settings_before" ] || e2e_fail "the second start changed the settings"
[ ! -e "$shared/Projects.txt" ] || e2e_fail "the second start wrote the plan"

# A start while the window shows keeps it in front.
e2e_start
e2e_wait_for "the third start to end" eval '! e2e_running "$e2e_program"'
e2e_wait_for "the window to stay in front" e2e_is_active "$main"

# Closing the one copy takes its socket with it.
e2e_key alt+F4
question="$(e2e_window '^Veldrin$')"
e2e_focus "$question"
e2e_key Return
e2e_wait_for "the program to end" eval '! e2e_running "$first"'
[ ! -e "$XDG_RUNTIME_DIR/veldrin.socket" ] || e2e_fail "the socket outlived the program"
echo "PASS"
