#!/usr/bin/env bash
# Two members of a team, each with an account of their own and the usual umask 022, share a
# group directory. Ann saves everything first, which creates the shared files; Bo's copy
# starts, and his Ctrl+S saves over them without a word; Ann reloads and saves again. Every
# file stays the team's, readable and writable by the group.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin TeamAccountsJourney

team="vlj$$"
ann="vlja$$"
bo="vljb$$"
e2e_make_team "$team" "$ann" "$bo"
shared="$e2e_scratch/team"
mkdir "$shared"
chown root:"$team" "$shared"
chmod 2770 "$shared"
plan="$shared/Projects.txt"

# start_member NAME: the program as that account, with directories of its own.
start_member() {
    local home="$e2e_scratch/users/$1"
    mkdir -p "$home/config" "$home/data" "$home/runtime"
    e2e_seed_settings "$1" "$plan" No "$home/config/Quillmere/Veldrin.conf"
    chown -R "$1:$1" "$home"
    chmod 700 "$home" "$home/runtime"
    local log="$e2e_artefacts/veldrin-$1.log"
    runuser -u "$1" -- sh -c 'umask 022; exec env "$@"' sh HOME="$home" XDG_CONFIG_HOME="$home/config" \
        XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/runtime" DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb \
        LC_TIME=en_US.UTF-8 "$e2e_shared_program" >"$log" 2>&1 &
    e2e_program=$!
    e2e_pids+=("$e2e_program")
    e2e_log "started veldrin for $1 as $e2e_program"
}

# check_files: every shared file is the team's, rw for the group, nothing else.
check_files() {
    local f
    for f in LOCKING.BIN Projects.txt catagor.txt TimePrjs.txt TimeTypes.txt; do
        [ -f "$shared/$f" ] || e2e_fail "$f was not written"
        [ "$(stat -c %G "$shared/$f")" = "$team" ] || e2e_fail "$f is not the team's: $(stat -c '%U:%G %a' "$shared/$f")"
        [ "$(stat -c %a "$shared/$f")" = 660 ] || e2e_fail "$f has mode $(stat -c %a "$shared/$f")"
    done
}

no_message() {
    sleep 1
    e2e_visible '^Veldrin$' && e2e_screenshot "$1" && e2e_fail "$1: a message came up"
    return 0
}

start_member "$ann"
ann_window="$(e2e_window '^Veldrin - Overview$')"
e2e_focus "$ann_window"
e2e_log "Ann saves everything"
e2e_key ctrl+s
e2e_wait_for "Ann's save" test -f "$shared/TimeTypes.txt"
no_message "Ann's first save"
check_files

start_member "$bo"
other_window() { xdotool search --onlyvisible --name '^Veldrin - Overview$' | grep -vx "$ann_window" | head -n1; }
e2e_wait_for "Bo's window" eval '[ -n "$(other_window)" ]'
bo_window="$(other_window)"
no_message "Bo's start"
e2e_focus "$bo_window"
e2e_log "Bo saves everything"
e2e_key ctrl+s
e2e_wait_for "Bo's save" eval '[ "$(stat -c %U "$shared/catagor.txt")" = "$bo" ]'
no_message "Bo's save"
check_files
e2e_screenshot bo-saved

e2e_focus "$ann_window"
e2e_log "Ann reloads and saves again"
e2e_key ctrl+l
sleep 0.5
e2e_key ctrl+s
e2e_wait_for "Ann's second save" eval '[ "$(stat -c %U "$shared/catagor.txt")" = "$ann" ]'
no_message "Ann's second save"
check_files
echo "PASS"
