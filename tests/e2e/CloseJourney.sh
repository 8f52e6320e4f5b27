#!/usr/bin/env bash
# Closing asks first. No keeps the program open and changes nothing; Yes ends it, writing the
# settings, and the plan too, but only with Auto save on.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin CloseJourney

shared="$e2e_scratch/shared"
mkdir -p "$shared"
plan="$shared/Projects.txt"
# Written with bare LF on purpose: a plan the program writes again comes back with CR LF.
seeded="$e2e_scratch/seeded.txt"
rewritten="$e2e_scratch/rewritten.txt"
printf '[Projects]\n1\n\n[Name]\nAlpha\n[NrProcesses]\n0\n' >"$seeded"
sed 's/$/\r/' "$seeded" >"$rewritten"

# Alt+F4 right after the window came up can reach it before it takes keys: ask again until the
# question shows.
ask_to_close() {
    # The question may come late on a busy machine: a second Alt+F4 would then meet it.
    local tries
    for tries in 1 2 3 4 5; do
        e2e_visible '^Veldrin$' && return 0
        e2e_focus "$main"
        e2e_key alt+F4
        local waited=0
        while [ "$waited" -lt 100 ]; do
            e2e_visible '^Veldrin$' && return 0
            sleep 0.1
            waited=$((waited + 1))
        done
    done
    e2e_fail "no close question"
}

for autosave in Yes No; do
    e2e_log "closing with Auto save $autosave"
    e2e_seed_settings "Ann Tester" "$plan" "$autosave"
    cp "$seeded" "$plan"
    e2e_start
    main="$(e2e_window '^Veldrin - Overview$')"
    settings_before="$(cksum <"$e2e_settings")"

    ask_to_close
    question="$(e2e_window '^Veldrin$')"
    e2e_screenshot "question-autosave-$autosave"
    e2e_focus "$question"
    e2e_key Escape                  # No
    e2e_wait_for "the question to go" eval '! e2e_visible "^Veldrin$"'
    sleep 0.5
    e2e_running "$e2e_program" || e2e_fail "No ended the program"
    e2e_visible '^Veldrin - Overview$' || e2e_fail "No hid the window"
    cmp -s "$plan" "$seeded" || e2e_fail "No wrote the plan"
    [ "$(cksum <"$e2e_settings")" = "$settings_before" ] || e2e_fail "No wrote the settings"

    ask_to_close
    question="$(e2e_window '^Veldrin$')"
    e2e_focus "$question"
    e2e_key Return                  # Yes, the default button
    e2e_wait_for "Yes to end the program" eval '! e2e_running "$e2e_program"'
    wait "$e2e_program" || e2e_fail "the program ended with an error"

    grep -qE '^WindowW=[0-9]+$' "$e2e_settings" || e2e_fail "no window width saved"
    e2e_expect_setting Autosave "$autosave"
    if [ "$autosave" = Yes ]; then
        cmp -s "$plan" "$rewritten" || e2e_fail "the plan was not written as it was read"
    else
        cmp -s "$plan" "$seeded" || e2e_fail "the plan was written with Auto save off"
    fi
done
echo "PASS"
