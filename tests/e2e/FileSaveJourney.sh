#!/usr/bin/env bash
# File > Save writes all four shared files, Auto save off or not: the plan as it was read,
# the categories, the time projects and the time categories. Its shortcut does the same.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin FileSaveJourney

shared="$e2e_scratch/shared"
mkdir -p "$shared"
plan="$shared/Projects.txt"
seeded="$e2e_scratch/seeded.txt"
printf '[Projects]\n1\n\n[Name]\nAlpha\n[NrProcesses]\n1\nDesign\n[NrEvents]\n1\nMock-ups\n2\n12/18/26\n12/24/26\n' >"$seeded"
cp "$seeded" "$plan"
e2e_seed_settings "Ann Tester" "$plan" No

others=(catagor.txt TimePrjs.txt TimeTypes.txt)
check_saved() {
    # Read with bare LF, written back with CR LF: proof that the save rewrote it.
    sed 's/$/\r/' "$seeded" | cmp -s - "$plan" || e2e_fail "the plan was not written as it was read"
    e2e_expect_line "$shared/catagor.txt" "[Catagories]"
    e2e_expect_line "$shared/catagor.txt" "Programming"
    e2e_expect_line "$shared/TimePrjs.txt" "[Active projects]"
    e2e_expect_line "$shared/TimeTypes.txt" "[Time catagories]"
    local f
    for f in Projects.txt "${others[@]}"; do
        head -c 200 "$shared/$f" | grep -q $'\r$' || e2e_fail "$f is not written with CR LF"
    done
}

e2e_start
main="$(e2e_window '^Veldrin - Overview$')"
sleep 0.5
for f in "${others[@]}"; do [ ! -e "$shared/$f" ] || e2e_fail "$f was written at start-up"; done
cmp -s "$seeded" "$plan" || e2e_fail "the plan was written at start-up"

e2e_log "File > Save from the menu"
e2e_focus "$main"
e2e_key alt+f
e2e_screenshot file-menu
e2e_key Down Return                 # Reload, then Save
e2e_wait_for "the shared files" eval '[ -f "$shared/TimeTypes.txt" ] && [ -f "$shared/TimePrjs.txt" ]'
check_saved
e2e_screenshot saved

e2e_log "Ctrl+S"
# Only the files besides the plan are taken away: changing the plan behind its back would rightly
# bring up the question about another user's save.
rm -f "${others[@]/#/$shared/}"
e2e_focus "$main"
e2e_key ctrl+s
e2e_wait_for "the shared files again" eval '[ -f "$shared/TimeTypes.txt" ] && [ -f "$shared/TimePrjs.txt" ]'
check_saved
echo "PASS"
