#!/usr/bin/env bash
# Two users' copies on one shared plan. Ann works with Auto save off: her change watch takes
# Bo's save into what she sees without publishing her rename; killed, her copy keeps the
# rename with the version it was made on, and restoring it at her next start merges it with
# what Bo saved meanwhile instead of removing his work. Her File > Save then writes both.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin KeptCopyMergeJourney

shared="$e2e_scratch/shared"
mkdir -p "$shared"
plan="$shared/Projects.txt"
copy="$e2e_appdir/UnsavedEdits.txt"
printf '[Projects]\r\n2\r\n\r\n[Name]\r\nAlpha\r\n[NrProcesses]\r\n0\r\n\r\n[Name]\r\nBeta\r\n[NrProcesses]\r\n0\r\n' >"$plan"
e2e_seed_settings "Ann Tester" "$plan" No
e2e_seed_settings "Bo Other" "$plan" Yes "$(e2e_user_settings bo)"
row_y() { echo $((70 + 26 * $1)); }
has_line() { tr -d '\r' <"$plan" | grep -qx "$1"; }
# The plan part of Ann's copy, without the version it was made on.
copied_plan() { [ -f "$copy" ] && tr -d '\r' <"$copy" | sed -n '/^Plan [0-9]*$/,/^PlanBase [0-9 ]*$/p'; }
copy_has() { copied_plan | grep -qx "$1"; }
answer_yes() {
    local box
    box="$(e2e_window '^Veldrin$')"
    e2e_focus "$box"
    e2e_key Return
}

e2e_start
ann_program="$e2e_program"
ann="$(e2e_window '^Veldrin - Overview$')"
e2e_start_as bo
bo_program="$e2e_program"
other_window() { xdotool search --onlyvisible --name '^Veldrin - Overview$' | grep -vx "$ann" | head -n1; }
e2e_wait_for "Bo's window" eval '[ -n "$(other_window)" ]'
bo="$(other_window)"

e2e_log "Ann renames Alpha; with Auto save off it stays in her copy only"
e2e_focus "$ann"
e2e_click "$ann" 78 "$(row_y 0)"
e2e_key ctrl+a
e2e_type "Alpha moved"
e2e_key Return
e2e_wait_for "Ann's copy of the rename" copy_has "Alpha moved"
has_line "Alpha moved" && e2e_fail "Ann's rename was written with Auto save off"

e2e_log "Bo names a project in his third row"
e2e_focus "$bo"
e2e_click "$bo" 78 "$(row_y 2)"
e2e_type "Gamma"
e2e_key Return
e2e_wait_for "Bo's save" has_line Gamma

e2e_log "Ann's change watch takes Bo's project in and writes nothing"
# Her first look comes ten seconds after her start; the copy follows what she sees.
e2e_wait_for "Bo's project in Ann's copy" copy_has Gamma
copy_has "Alpha moved" || e2e_fail "the merge dropped Ann's rename"
e2e_screenshot ann-merged
sleep 2
has_line "Alpha moved" && e2e_fail "the change watch published Ann's unsaved rename"
e2e_visible '^Veldrin$' && e2e_fail "Ann was asked a question where both changes combine"

e2e_log "Ann's copy is killed; Bo names another project meanwhile"
kill -KILL "$ann_program"
wait "$ann_program" 2>/dev/null || true
e2e_focus "$bo"
e2e_click "$bo" 78 "$(row_y 3)"
e2e_type "Delta"
e2e_key Return
e2e_wait_for "Bo's second save" has_line Delta

e2e_log "Ann starts again and restores her rename"
e2e_start
ann_program="$e2e_program"
answer_yes                      # restore, merged with what Bo saved since
not_bos_window() { xdotool search --onlyvisible --name '^Veldrin - Overview$' | grep -vx "$bo" | head -n1; }
e2e_wait_for "Ann's window" eval '[ -n "$(not_bos_window)" ]'
ann="$(not_bos_window)"
e2e_screenshot ann-restored
sleep 1
has_line "Alpha moved" && e2e_fail "the restore wrote the plan with Auto save off"
has_line Delta || e2e_fail "the restore removed Bo's project from the file"
e2e_wait_for "the restored copy to hold both users' projects" eval 'copy_has "Alpha moved" && copy_has Delta'

e2e_log "File > Save writes Ann's rename beside both of Bo's projects"
e2e_focus "$ann"
e2e_key ctrl+s
e2e_wait_for "Ann's save" has_line "Alpha moved"
for name in Beta Gamma Delta; do has_line "$name" || e2e_fail "Ann's save lost $name"; done
has_line Alpha && e2e_fail "Ann's save kept the old name beside the new one"
[ "$(tr -d '\r' <"$plan" | sed -n 2p)" = 4 ] || e2e_fail "the plan does not count four projects"
e2e_wait_for "Ann's copy to go once saved" eval '! test -f "$copy"'

kill -TERM "$ann_program" "$bo_program"
e2e_wait_for "both copies to end" eval '! e2e_running "$ann_program" && ! e2e_running "$bo_program"'
echo "PASS"
