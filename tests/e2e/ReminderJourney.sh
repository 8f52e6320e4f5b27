#!/usr/bin/env bash
# An appointment whose warning time has come: about five seconds after the start the
# reminder message comes up with its sound, and the notification-area icon flashes, going on
# after the answer No. The sound back end is loaded with that first sound, not at the start;
# a sound file that is not there is no reason for a message.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin ReminderJourney

shared="$e2e_scratch/shared"
mkdir -p "$shared"
e2e_seed_settings "Ann Tester" "$shared/Projects.txt" No
echo "Display%20message=Yes" >>"$e2e_settings"
echo "Play%20sound=1" >>"$e2e_settings"
echo "Sound%20file=$e2e_scratch/no-such-bell.wav" >>"$e2e_settings"

# Due now: five minutes ahead with the usual ten minutes' warning, in the forms of en_US.
mkdir -p "$e2e_appdir"
when="$(date -d '+5 min' '+%m/%d/%y %-I:%M:%S %p')"
printf '[Appointments]\r\n1\r\nDentist\r\n%s\r\n12:10:00 AM\r\n' "$when" >"$e2e_appdir/Appoint.txt"

# The icon can only be taken in once the notification area is up.
e2e_wait_for "the notification area" eval 'xdotool search --classname "^trayer$" >/dev/null 2>&1'
e2e_start
started=$(date +%s)
main="$(e2e_window '^Veldrin - Overview')"
sound_module_loaded() { grep -q 'veldrin_sound' "/proc/$e2e_program/maps"; }
if [ $(($(date +%s) - started)) -lt 4 ]; then
    ! sound_module_loaded || e2e_fail "the sound module was loaded at the start"
fi
message="$(e2e_window '^Veldrin$')"
waited=$(($(date +%s) - started))
[ "$waited" -ge 4 ] || e2e_fail "the reminder came $waited s after the start, before the first check"
sound_module_loaded || e2e_fail "the reminder's sound did not load the sound module"
e2e_screenshot reminder

icon_window() { xdotool search --onlyvisible --classname '^veldrin$' 2>/dev/null | grep -vx "$main" | grep -vx "$message" | head -n1; }
e2e_wait_for "the notification-area icon" eval '[ -n "$(icon_window)" ]'
icon="$(icon_window)"
frames() {
    eval "$(xdotool getwindowgeometry --shell "$icon")"
    local k
    for k in $(seq 1 12); do
        import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" rgb:- | cksum
        sleep 0.15
    done | sort -u | wc -l
}
[ "$(frames)" -ge 2 ] || e2e_fail "the icon does not flash while the message waits"

e2e_focus "$message"
e2e_key Escape                      # No
e2e_wait_for "the message to go" eval '! e2e_visible "^Veldrin$"'
[ "$(frames)" -ge 2 ] || e2e_fail "the icon stopped flashing after No"
e2e_screenshot after-no

e2e_focus "$main"
e2e_key alt+F4
e2e_focus "$(e2e_window '^Veldrin$')"
e2e_key Return
e2e_wait_for "the program to end" eval '! e2e_running "$e2e_program"'
echo "PASS"
