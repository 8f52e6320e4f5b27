#!/usr/bin/env bash
# Leaving the first-run wizard without finishing, by its close box and by "Quit", ends the
# program and leaves no settings behind, so the next start asks again.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin WizardLeftJourney

leave_by() {  # how: a key for the window manager's close, or a click on Quit
    e2e_start
    local wizard
    wizard="$(e2e_window '^Configuring Veldrin$')"
    e2e_focus "$wizard"
    e2e_key Return                  # to the name page, so that leaving is not just page 0
    e2e_type "Ann"
    if [ "$1" = close ]; then
        e2e_key alt+F4
    else
        eval "$(xdotool getwindowgeometry --shell "$wizard")"
        e2e_click "$wizard" 50 $((HEIGHT - 26))   # "Quit", bottom left
    fi
    e2e_wait_for "the program to end" eval '! e2e_running "$e2e_program"'
    wait "$e2e_program" || e2e_fail "the program ended with an error after $1"
    [ ! -e "$e2e_settings" ] || e2e_fail "settings were left behind after $1"
    e2e_visible '^Veldrin - Overview$' && e2e_fail "the main window came up after $1"
    return 0
}

leave_by close
leave_by quit
echo "PASS"
