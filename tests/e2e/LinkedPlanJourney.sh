#!/usr/bin/env bash
# A teammate swaps the team's Projects.txt for a link to one of Ann's private files. Ann's copy
# starts on the saved path: it says the plan cannot be read (the text is checked by the main
# window's tests; here the screenshot shows it), keeps the team's directory as its data directory (creating nothing beside the private file),
# and leaves her settings naming the team's plan.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin LinkedPlanJourney

team="vlk$$"
ann="vlka$$"
bo="vlkb$$"
e2e_make_team "$team" "$ann" "$bo"
shared="$e2e_scratch/team"
mkdir "$shared"
chown root:"$team" "$shared"
chmod 2770 "$shared"
plan="$shared/Projects.txt"
printf '[Projects]\r\n0\r\n' >"$plan"
chown "$ann:$team" "$plan"
chmod 660 "$plan"

home="$e2e_scratch/users/$ann"
mkdir -p "$home/config" "$home/data" "$home/runtime" "$home/private"
e2e_seed_settings "$ann" "$plan" No "$home/config/Quillmere/Veldrin.conf"
secret="$home/private/Projects.txt"
printf '[Projects]\r\nAnn private words\r\n' >"$secret"
chown -R "$ann:$ann" "$home"
chmod 700 "$home" "$home/runtime" "$home/private"
chmod 600 "$secret"
# The link a teammate may make: he needs no right to read what it points to.
runuser -u "$bo" -- sh -c "rm -f '$plan' && ln -s '$secret' '$plan'" || e2e_fail "Bo could not plant the link"
before="$(ls -A "$home/private" | tr '\n' ' ') $(sha256sum <"$secret")"

log="$e2e_artefacts/veldrin-$ann.log"
runuser -u "$ann" -- sh -c 'umask 022; exec env "$@"' sh HOME="$home" XDG_CONFIG_HOME="$home/config" \
    XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/runtime" DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb \
    LC_TIME=en_US.UTF-8 "$e2e_shared_program" >"$log" 2>&1 &
e2e_program=$!
e2e_pids+=("$e2e_program")

e2e_wait_for "the read error" e2e_visible '^Veldrin$'
e2e_screenshot linked-plan
box="$(xdotool search --onlyvisible --name '^Veldrin$' | head -n1)"
e2e_focus "$box"
e2e_key Return
e2e_window '^Veldrin - Overview$' >/dev/null

after="$(ls -A "$home/private" | tr '\n' ' ') $(sha256sum <"$secret")"
[ "$before" = "$after" ] || e2e_fail "Ann's private directory changed: $before -> $after"
[ -L "$plan" ] || e2e_fail "the link was replaced"
[ -f "$shared/LOCKING.BIN" ] || e2e_fail "no lock was taken in the team's directory: the data directory moved"
settings="$home/config/Quillmere/Veldrin.conf"
grep -qxF -- "Project%20File=$plan" "$settings" || e2e_fail "the settings no longer name $plan: $(cat "$settings")"
echo "PASS"
