#!/usr/bin/env bash
# A later start: no wizard, the window comes back at its saved size, the user name is
# changed on the Options page, and closing with Yes keeps the new name and the size.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin ReturningUserJourney

e2e_seed_settings "Ann Tester" "$e2e_scratch/Projects.txt" No
cat >>"$e2e_settings" <<SETTINGS
WindowW=700
WindowH=500
SETTINGS

e2e_start
main="$(e2e_window '^Veldrin - Overview$')"
e2e_visible '^Configuring Veldrin$' && e2e_fail "the wizard came up again"
eval "$(xdotool getwindowgeometry --shell "$main")"
[ "$WIDTH" = 700 ] && [ "$HEIGHT" = 500 ] || e2e_fail "the window is ${WIDTH}x${HEIGHT}, not 700x500"

e2e_focus "$main"
e2e_click "$main" 442 32             # the "Options" tab
e2e_click "$main" 100 273            # the user name field
e2e_key ctrl+a
e2e_type "Bo Returning"
e2e_screenshot options-page

e2e_key alt+F4
question="$(e2e_window '^Veldrin$')"
e2e_focus "$question"
e2e_key Return
e2e_wait_for "the program to end after Yes" eval '! e2e_running "$e2e_program"'
wait "$e2e_program" || e2e_fail "the program ended with an error"

e2e_expect_setting "User%20name" "Bo Returning"
e2e_expect_setting WindowW 700
e2e_expect_setting WindowH 500
e2e_expect_setting Autosave No
# Auto save is off: the plan file was not written at the end.
[ ! -e "$e2e_scratch/Projects.txt" ] || e2e_fail "the plan was saved with Auto save off"
echo "PASS"
