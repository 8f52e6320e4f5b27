#!/usr/bin/env bash
# The first start on a fresh account: the wizard comes up, a name is typed, Next, Next,
# Finish; the main window appears and the settings file holds the first values; closing
# asks the question, and Yes writes the settings with the window size.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin FirstRunJourney

e2e_start
wizard="$(e2e_window '^Configuring Veldrin$')"
[ ! -e "$e2e_settings" ] || e2e_fail "settings were written before the wizard finished"
first="$e2e_program"

# Started again while the wizard asks: the new start ends, and the one wizard stays.
e2e_start
e2e_wait_for "the second start to end" eval '! e2e_running "$e2e_program"'
wait "$e2e_program" || e2e_fail "the second start ended with an error"
[ "$(xdotool search --onlyvisible --name '^Configuring Veldrin$' | wc -l)" -eq 1 ] ||
    e2e_fail "a second wizard came up"
e2e_program="$first"
e2e_focus "$wizard"
e2e_key Return                      # Next: the name page
e2e_type "Ann Tester"
e2e_screenshot wizard-name
e2e_key Return                      # Next: the project file page
e2e_key Return                      # Next: the last page
e2e_key Return                      # Finish

main="$(e2e_window '^Veldrin - Overview$')"
# Exactly the caption, with nothing of the desktop's appended.
title="$(xdotool getwindowname "$main")"
[ "$title" = "Veldrin - Overview" ] || e2e_fail "the main window is titled: $title"
e2e_expect_setting "User%20name" "Ann Tester"
e2e_expect_setting "Project%20File" "$e2e_appdir/Projects.txt"
e2e_expect_setting "Autosave" "No"
e2e_expect_setting "View%20mode" "One month"
e2e_expect_setting "Version%20info" "Version 1.0"
sleep 0.5
e2e_screenshot main-window

# The close question, answered Yes (its default button).
e2e_focus "$main"
e2e_key alt+F4
question="$(e2e_window '^Veldrin$')"
e2e_screenshot close-question
e2e_focus "$question"
e2e_key Return
e2e_wait_for "the program to end after Yes" eval '! e2e_running "$e2e_program"'
wait "$e2e_program" || e2e_fail "the program ended with an error"

grep -qE '^WindowW=[0-9]+$' "$e2e_settings" || e2e_fail "no window width saved"
grep -qE '^WindowH=[0-9]+$' "$e2e_settings" || e2e_fail "no window height saved"
e2e_expect_setting StartMinimized 0
echo "PASS"
