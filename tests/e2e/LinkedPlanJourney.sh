#!/usr/bin/env bash
# A teammate swaps the team's Projects.txt for a link to one of Ann's private files. Ann's copy
# starts on the saved path: it says the plan cannot be read (the text is checked by the main
# window's tests; here the screenshot shows it), keeps the team's directory as its data directory (creating nothing beside the private file),
# and leaves her settings naming the team's plan.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
[ "$(id -u)" = 0 ] && command -v useradd >/dev/null && command -v runuser >/dev/null ||
    { echo "skipped: needs root, useradd and runuser"; exit "$E2E_SKIP"; }
e2e_begin LinkedPlanJourney

team="vlk$$"
ann="vlka$$"
bo="vlkb$$"
cleanup_accounts() {
    # The copies first: an account still running a process is not removed.
    local i
    for i in "${e2e_pids[@]}"; do kill "$i" 2>/dev/null || true; done
    for i in "${e2e_pids[@]}"; do wait "$i" 2>/dev/null || true; done
    local who
    for who in "$ann" "$bo"; do
        if id "$who" >/dev/null 2>&1; then
            e2e_account_tool userdel "$who" || e2e_account_tool userdel -f "$who" || true
        fi
        ! getent group "$who" >/dev/null || e2e_account_tool groupdel "$who" || true
    done
    ! getent group "$team" >/dev/null || e2e_account_tool groupdel "$team" || true
}
trap 'rc=$?; cleanup_accounts; e2e_end "$rc"' EXIT
e2e_account_tool groupadd "$team" || e2e_fail "groupadd $team"
for who in "$ann" "$bo"; do
    e2e_account_tool groupadd "$who" && e2e_account_tool useradd -M -N -g "$who" -G "$team" -s /usr/sbin/nologin "$who" ||
        e2e_fail "useradd $who"
done

# The build tree may be closed to the team's accounts: they run a copy of the program.
e2e_program_for_others
for who in "$ann" "$bo"; do e2e_reachable_by "$who" "$e2e_shared_program"; done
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
