#!/usr/bin/env bash
# SIGTERM and SIGHUP end the program within a few seconds whatever is open: a message of the
# start, the first-run wizard, a question in front of the main window, a wait for the lock
# another member holds. What was typed goes to the copy of unsaved edits; the shared plan is
# written only as Auto save would.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin EndSignalJourney

shared="$e2e_scratch/shared"
mkdir -p "$shared"
plan="$shared/Projects.txt"
copy="$e2e_appdir/UnsavedEdits.txt"
seed() {
    {
        printf '[Projects]\r\n3\r\n'
        for i in 1 2 3; do printf '\r\n[Name]\r\nP%s\r\n[NrProcesses]\r\n0\r\n' "$i"; done
    } >"$plan"
}
name_box_x=78
row_y() { echo $((70 + 26 * $1)); }
# e2e_ends_within SECONDS SIGNAL: sends SIGNAL and fails unless the program is gone in time.
ends_within() {
    local started=$SECONDS
    kill "-$2" "$e2e_program"
    local tenths=0
    while e2e_running "$e2e_program"; do
        sleep 0.1
        tenths=$((tenths + 1))
        [ "$tenths" -lt $(($1 * 10)) ] || e2e_fail "SIG$2 left the program running for $1 s"
    done
    wait "$e2e_program" || e2e_fail "SIG$2 ended the program with an error"
    e2e_log "SIG$2 ended the program in $((SECONDS - started)) s"
}
rename_row() {
    e2e_click "$main" "$name_box_x" "$(row_y "$1")"
    e2e_key ctrl+a
    e2e_type "$2"
}

e2e_log "a message of the start: the plan does not read"
printf 'not a plan at all\r\n' >"$plan"
before="$(cksum <"$plan")"
e2e_seed_settings "Ann Tester" "$plan" Yes
e2e_start
e2e_window '^Veldrin$' >/dev/null            # the read error, before the main window
e2e_screenshot start-message
ends_within 4 TERM
[ "$(cksum <"$plan")" = "$before" ] || e2e_fail "the unreadable plan was written over"

e2e_log "the first-run wizard"
rm -f "$e2e_settings"
e2e_start
e2e_window '^Configuring Veldrin$' >/dev/null
ends_within 4 HUP
[ ! -e "$e2e_settings" ] || e2e_fail "the wizard left settings behind"

e2e_log "a question in front of the main window, with an unsaved rename"
seed
before="$(cksum <"$plan")"
e2e_seed_settings "Ann Tester" "$plan" No
e2e_start
main="$(e2e_window '^Veldrin - Overview$')"
e2e_focus "$main"
rename_row 1 "Kept in the copy"
e2e_key Return
e2e_wait_for "the copy of the unsaved edit" eval 'grep -q "Kept in the copy" "$copy"'
e2e_focus "$main"
e2e_key alt+F4
e2e_window '^Veldrin$' >/dev/null            # "Did you remember to update ...?"
e2e_screenshot close-question
ends_within 4 TERM
[ "$(cksum <"$plan")" = "$before" ] || e2e_fail "SIGTERM wrote the plan with Auto save off"
grep -q "Kept in the copy" "$copy" || e2e_fail "the copy lost the rename"

e2e_log "a wait for the lock another member holds, Auto save on"
rm -f "$copy"
seed
before="$(cksum <"$plan")"
e2e_seed_settings "Ann Tester" "$plan" Yes
e2e_start
main="$(e2e_window '^Veldrin - Overview$')"
e2e_focus "$main"
holder_out="$e2e_scratch/holder.out"
python3 -c '
import fcntl, sys, time
f = open(sys.argv[1], "a+")
fcntl.lockf(f, fcntl.LOCK_EX)
print("held", flush=True)
time.sleep(120)
' "$shared/LOCKING.BIN" >"$holder_out" &
holder=$!
e2e_pids+=("$holder")
e2e_wait_for "the other member to hold the lock" grep -q held "$holder_out"
rename_row 2 "Waiting to be saved"
e2e_key Tab                                   # leaves the box: the save waits for the lock
# A few seconds of waiting, and the wait asks whether the drive went offline: the program is
# inside the wait, with that question in front.
e2e_window '^Veldrin$' >/dev/null
e2e_screenshot lock-wait-question
ends_within 4 TERM
kill "$holder" 2>/dev/null || true
wait "$holder" 2>/dev/null || true
[ "$(cksum <"$plan")" = "$before" ] || e2e_fail "the plan changed while another member held the lock"
grep -q "Waiting to be saved" "$copy" || e2e_fail "the rename that waited for the lock is not in the copy"

e2e_log "the next start offers it back, and a save writes it"
e2e_start
e2e_window '^Veldrin$' >/dev/null
e2e_key Return                                # restore
main="$(e2e_window '^Veldrin - Overview$')"
e2e_focus "$main"
e2e_key ctrl+s
e2e_wait_for "the restored rename to be saved" eval 'tr -d "\r" <"$plan" | grep -qx "Waiting to be saved"'
ends_within 4 TERM
echo "PASS"
