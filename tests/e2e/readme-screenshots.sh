#!/usr/bin/env bash
# Takes the README's screenshots of the real program over a small sample plan, on a private
# display like the journeys. Not a test: run it by hand after the look of a page changed.
# Usage: VELDRIN=build/src/veldrin tests/e2e/readme-screenshots.sh [OUTDIR] (default docs/)
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="$(cd "${1:-$here/../../docs}" && pwd)"
export VELDRIN_E2E_ARTEFACTS="${TMPDIR:-/tmp}/veldrin-readme-shots"
source "$here/lib.sh"
e2e_begin readme

shared="$e2e_scratch/shared"
mkdir -p "$shared" "$e2e_appdir"
e2e_seed_settings "Ann Tester" "$shared/Projects.txt" Yes
printf 'WindowW=820\nWindowH=470\nColumns%%200=220\nColumns%%201=90\nColumns%%202=260\n' >>"$e2e_settings"

# Dates around today, so that the bars sit in the opening view.
day() { LC_ALL=C date -d "$1 days" +%m/%d/%y; }
{
    printf '[Projects]\r\n3\r\n'
    printf '\r\n[Name]\r\nWebsite relaunch\r\n[NrProcesses]\r\n3\r\n'
    printf 'Design\r\n[NrEvents]\r\n2\r\nMock-ups\r\n1\r\n%s\r\n%s\r\nReview\r\n4\r\n%s\r\n%s\r\n' \
        "$(day -3)" "$(day 1)" "$(day 3)" "$(day 4)"
    printf 'Build\r\n[NrEvents]\r\n1\r\nSprint 1\r\n2\r\n%s\r\n%s\r\n' "$(day 2)" "$(day 13)"
    printf 'Launch\r\n[NrEvents]\r\n1\r\nGo live\r\n5\r\n%s\r\n%s\r\n' "$(day 15)" "$(day 16)"
    printf '\r\n[Name]\r\nAnnual report\r\n[NrProcesses]\r\n2\r\n'
    printf 'Writing\r\n[NrEvents]\r\n1\r\nDraft\r\n3\r\n%s\r\n%s\r\n' "$(day 0)" "$(day 10)"
    printf 'Print\r\n[NrEvents]\r\n1\r\nAt the printer\r\n6\r\n%s\r\n%s\r\n' "$(day 18)" "$(day 21)"
    printf '\r\n[Name]\r\nOffice move\r\n[NrProcesses]\r\n1\r\n'
    printf 'Packing\r\n[NrEvents]\r\n1\r\nBoxes\r\n7\r\n%s\r\n%s\r\n' "$(day 6)" "$(day 9)"
} >"$shared/Projects.txt"
{
    printf '[Appointments]\r\n3\r\n'
    printf 'Steering group\r\n%s 10:00:00 AM\r\n12:15:00 AM\r\n' "$(day 1)"
    printf 'Dentist\r\n%s 2:30:00 PM\r\n1:00:00 AM\r\n' "$(day 2)"
    printf 'Call the printer\r\n%s 9:00:00 AM\r\n12:10:00 AM\r\n' "$(day 5)"
} >"$e2e_appdir/Appoint.txt"

e2e_start
main="$(e2e_window '^Veldrin - Overview$')"
e2e_focus "$main"
sleep 0.5
import -frame -window "$main" "$out/projects.png"

e2e_click "$main" 352 33            # the "Appointments" tab
sleep 0.5
import -frame -window "$main" "$out/appointments.png"
e2e_click "$main" 230 33            # the "Time management" tab
sleep 0.5
import -frame -window "$main" "$out/time-management.png"
e2e_log "screenshots in $out"
