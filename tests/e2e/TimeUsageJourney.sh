#!/usr/bin/env bash
# A user records time on the "Time management" page and the record reaches TimeUse.txt; the
# usage list then shows it and "&Delete" takes it out of the file again.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin TimeUsageJourney

shared="$e2e_scratch/shared"
mkdir -p "$shared"
printf '[Projects]\r\n0\r\n' >"$shared/Projects.txt"
printf '[Active projects]\r\nWeb site\r\n[Client]\r\nAcme\r\n[Project ID]\r\nP-17\r\n\r\n@\r\n' >"$shared/TimePrjs.txt"
printf '[Time catagories]\r\nDesign\r\n' >"$shared/TimeTypes.txt"
e2e_seed_settings "Ann Tester" "$shared/Projects.txt" Yes
# A fixed window size, so that the places clicked below are where the controls are.
printf 'WindowW=820\nWindowH=470\n' >>"$e2e_settings"
usage="$shared/TimeUse.txt"
today="$(LC_ALL=C date +%m/%d/%y)"

e2e_start
main="$(e2e_window '^Veldrin - Overview$')"
e2e_focus "$main"
sleep 0.5
e2e_click "$main" 230 33            # the "Time management" tab
e2e_click "$main" 469 130           # "Time spent"
e2e_key Home
e2e_type 0750
e2e_key Tab Tab                     # past "Chargeable" to the project
e2e_type W
e2e_key Tab Tab                     # past the read-only client to the time category
e2e_type D
e2e_screenshot entry
e2e_click "$main" 729 283           # "Commit usage", under the "Time management" group
e2e_wait_for "the usage record" test -s "$usage"
e2e_visible '^Veldrin$' && e2e_fail "a message came up after the commit"
e2e_expect_line "$usage" "\"Acme\";\"Web site\";P-17;$today;\"Ann Tester\";\"Design\";\"07,50\";\"No\";\"\""
head -c 200 "$usage" | grep -q $'\r$' || e2e_fail "TimeUse.txt is not written with CR LF"

e2e_click "$main" 185 68            # the "View usage" tab
e2e_key alt+r                       # "&Refresh"
e2e_click "$main" 60 117            # the first row
e2e_screenshot usage-list
e2e_key alt+d                       # "&Delete"
e2e_wait_for "the record to go" eval '[ ! -s "$usage" ]'
e2e_visible '^Veldrin$' && e2e_fail "a message came up after the delete"
e2e_log "committed, listed and deleted one usage record"
