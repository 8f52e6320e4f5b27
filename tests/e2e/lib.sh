# Shared steps of the journeys: each journey script sources this file, calls e2e_begin, drives
# the real program on a private X display and checks the files it wrote. Nothing here touches
# the user's own display, settings or files.
#
# Environment (set by ctest): VELDRIN (the program), VELDRIN_E2E_ARTEFACTS (screenshots and
# logs are kept there, one folder per journey).
set -euo pipefail

E2E_SKIP=77
e2e_pids=()

e2e_log() { echo "[$(date +%T)] $*"; }

e2e_fail() {
    echo "FAILED: $*" >&2
    e2e_screenshot failure || true
    exit 1
}

e2e_need() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null; then
            echo "skipped: $tool is not installed"
            exit "$E2E_SKIP"
        fi
    done
}

# e2e_begin NAME: a fresh display with a window manager and a notification area, and fresh
# per-user directories.
e2e_begin() {
    e2e_name="$1"
    : "${VELDRIN:?the program to test}"
    : "${VELDRIN_E2E_ARTEFACTS:?where to keep the screenshots}"
    e2e_need Xvfb xdotool import openbox trayer wmctrl
    e2e_artefacts="$VELDRIN_E2E_ARTEFACTS/$e2e_name"
    rm -rf "$e2e_artefacts"
    mkdir -p "$e2e_artefacts"
    e2e_scratch="$(mktemp -d "${TMPDIR:-/tmp}/veldrin-e2e-XXXXXX")"
    trap e2e_end EXIT

    export HOME="$e2e_scratch/home"
    export XDG_CONFIG_HOME="$e2e_scratch/config"
    export XDG_DATA_HOME="$e2e_scratch/data"
    export XDG_RUNTIME_DIR="$e2e_scratch/runtime"
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    # The program must meet the real X server, whatever the test runner asked for.
    export QT_QPA_PLATFORM=xcb
    unset WAYLAND_DISPLAY SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS || true
    # Dates in the files follow the short date form of LC_TIME: fix it, so that a journey
    # reads and writes the same dates on every machine. Qt knows the form without the
    # system's locale data, so only the program is given it.
    unset LC_ALL
    export LANG=C.UTF-8
    e2e_settings="$XDG_CONFIG_HOME/Quillmere/Veldrin.conf"
    e2e_appdir="$XDG_DATA_HOME/Quillmere/Veldrin"

    e2e_start_display
    e2e_log "display $DISPLAY, scratch $e2e_scratch"
    e2e_start_window_manager
    e2e_start_tray
    e2e_wait_for "a window manager (openbox, log: $e2e_artefacts/openbox.log)" e2e_window_manager_is_up
    # A program started before the notification area is up minimises instead of going to
    # the tray, which is right for a desktop without one but not what the journeys test.
    e2e_wait_for "a notification area (trayer, log: $e2e_artefacts/trayer.log)" e2e_tray_is_up
}

# The display number of DISPLAY as the user had it (":0", "host:10.0"), empty without one.
e2e_user_display_number() {
    local d="${1#*:}"
    [ "$d" != "$1" ] || return 0
    echo "${d%%.*}"
}

# e2e_start_display: an X server of this journey's own, on a display no one else uses, in
# DISPLAY. A display number is claimed by an exclusive lock on a claim file, held by this
# journey (and the processes it starts) until they end, so two journeys never start on one
# number; the server is started on that number, and the display counts as ours only once
# the server's own lock file names the server we started and it answers. Servers that
# other people started, the user's own display among them, leave their lock files and
# sockets behind, and such a number is never tried.
e2e_start_display() {
    local own claims="/tmp/veldrin-e2e-displays" attempt n claim xvfb lock tries
    own="$(e2e_user_display_number "${DISPLAY:-}")"
    mkdir -p "$claims"
    chmod 1777 "$claims" 2>/dev/null || true
    for attempt in $(seq 1 40); do
        # Far above the numbers that servers picking the first free one land on.
        n=$((200 + (RANDOM * 32768 + RANDOM) % 3800))
        [ "$n" != "$own" ] || continue
        [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ] || continue
        claim="$claims/$n.lock"
        [ -n "${e2e_claim_fd:-}" ] && exec {e2e_claim_fd}>&-
        exec {e2e_claim_fd}>>"$claim" || continue
        chmod 666 "$claim" 2>/dev/null || true
        flock -n "$e2e_claim_fd" || continue
        # Claimed: between the checks above and the claim someone may have started a
        # server there, which Xvfb refuses to share.
        [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ] || continue
        echo "--- display :$n, attempt $attempt" >>"$e2e_artefacts/xvfb.log"
        Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >>"$e2e_artefacts/xvfb.log" 2>&1 &
        xvfb=$!
        tries=0
        lock=""
        while e2e_running "$xvfb" && [ "$tries" -lt 300 ]; do
            lock="$(tr -d ' \n' 2>/dev/null <"/tmp/.X$n-lock" || true)"
            [ "$lock" = "$xvfb" ] && DISPLAY=":$n" xdotool getdisplaygeometry >/dev/null 2>&1 && break
            sleep 0.1
            tries=$((tries + 1))
        done
        if e2e_running "$xvfb" && [ "$lock" = "$xvfb" ] && [ "$tries" -lt 300 ]; then
            e2e_pids+=("$xvfb")
            export DISPLAY=":$n"
            return 0
        fi
        # Another server took the number first, or ours hung: give it up and try another.
        kill "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    done
    e2e_fail "no X display of our own: Xvfb did not start on any free display (log: $e2e_artefacts/xvfb.log)"
}

e2e_start_window_manager() {
    openbox --sm-disable >>"$e2e_artefacts/openbox.log" 2>&1 &
    e2e_wm=$!
    e2e_pids+=("$e2e_wm")
}

# Starts the window manager again when it died at its start.
e2e_window_manager_is_up() {
    e2e_has_window_manager && return 0
    e2e_running "$e2e_wm" || e2e_start_window_manager
    return 1
}

e2e_start_tray() {
    trayer --edge bottom --align right --widthtype request --height 24 --SetDockType true \
        >>"$e2e_artefacts/trayer.log" 2>&1 &
    e2e_tray=$!
    e2e_pids+=("$e2e_tray")
}

# Starts the notification area again when it died at its start.
e2e_tray_is_up() {
    e2e_has_tray && return 0
    e2e_running "$e2e_tray" || e2e_start_tray
    return 1
}

# e2e_end [STATUS]: ends the journey with STATUS, by default that of the last command.
e2e_end() {
    local status=${1:-$?}
    local i
    for ((i = ${#e2e_pids[@]} - 1; i >= 0; i--)); do
        kill "${e2e_pids[$i]}" 2>/dev/null || true
    done
    for ((i = ${#e2e_pids[@]} - 1; i >= 0; i--)); do
        wait "${e2e_pids[$i]}" 2>/dev/null || true
    done
    if [ "$status" -ne 0 ] && [ "$status" -ne "$E2E_SKIP" ] && [ -d "$e2e_scratch" ]; then
        # What the program left behind tells most about a failure.
        cp -r "$e2e_scratch/config" "$e2e_scratch/data" "$e2e_artefacts/" 2>/dev/null || true
    fi
    rm -rf "$e2e_scratch"
    exit "$status"
}

e2e_has_window_manager() { wmctrl -m >/dev/null 2>&1; }

# The notification area is up once someone owns its selection, which is what the program
# asks before it goes to the tray.
e2e_has_tray() {
    python3 - <<'EOF'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XGetSelectionOwner.restype = ctypes.c_ulong
x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
display = x.XOpenDisplay(None)
if not display:
    sys.exit(1)
owner = x.XGetSelectionOwner(display, x.XInternAtom(display, b"_NET_SYSTEM_TRAY_S0", 0))
x.XCloseDisplay(display)
sys.exit(0 if owner else 1)
EOF
}

# How long a wait lasts before it fails, in seconds: long enough for a machine busy with
# other builds and journeys, since a wait that succeeds ends as soon as it can.
e2e_patience=60

# e2e_wait_for WHAT COMMAND...: retries COMMAND until it succeeds; fails naming WHAT.
e2e_wait_for() {
    local what="$1"
    shift
    local deadline=$((SECONDS + e2e_patience))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || e2e_fail "timed out after ${e2e_patience}s waiting for $what"
        sleep 0.1
    done
}

# e2e_start [ARGS...]: starts the program; its id is in e2e_program.
e2e_start() {
    local log="$e2e_artefacts/veldrin-$((${#e2e_pids[@]})).log"
    LC_TIME=en_US.UTF-8 "$VELDRIN" "$@" >"$log" 2>&1 &
    e2e_program=$!
    e2e_pids+=("$e2e_program")
    e2e_log "started veldrin as $e2e_program"
}

# e2e_user_settings NAME: the settings file of another user on the same machine, whose own
# directories lie under the scratch folder.
e2e_user_settings() { echo "$e2e_scratch/users/$1/config/Quillmere/Veldrin.conf"; }

# e2e_start_as NAME: starts the program as that other user.
e2e_start_as() {
    local home="$e2e_scratch/users/$1"
    mkdir -p "$home/config" "$home/data" "$home/runtime"
    chmod 700 "$home/runtime"
    local log="$e2e_artefacts/veldrin-$1-$((${#e2e_pids[@]})).log"
    env HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
        XDG_RUNTIME_DIR="$home/runtime" LC_TIME=en_US.UTF-8 "$VELDRIN" >"$log" 2>&1 &
    e2e_program=$!
    e2e_pids+=("$e2e_program")
    e2e_log "started veldrin for $1 as $e2e_program"
}

e2e_running() { kill -0 "$1" 2>/dev/null; }

# e2e_window TITLE-REGEX: the id of the visible window whose title matches, waiting for it.
e2e_window() {
    local regex="$1" id=""
    local deadline=$((SECONDS + e2e_patience))
    until id="$(xdotool search --onlyvisible --name "$regex" 2>/dev/null | head -n1)" && [ -n "$id" ]; do
        [ "$SECONDS" -lt "$deadline" ] || e2e_fail "no window titled /$regex/ after ${e2e_patience}s"
        sleep 0.1
    done
    echo "$id"
}

e2e_visible() { [ -n "$(xdotool search --onlyvisible --name "$1" 2>/dev/null)" ]; }

e2e_active_title() { xdotool getactivewindow getwindowname 2>/dev/null || true; }

# e2e_focus WINDOW: makes WINDOW the active window, as a click on it would.
e2e_focus() {
    xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowfocus --sync "$1"
    e2e_wait_for "window $1 to be active" e2e_is_active "$1"
}

e2e_is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }

e2e_key() { xdotool key --delay 60 "$@"; sleep 0.3; }

e2e_type() { xdotool type --delay 40 "$1"; sleep 0.3; }

# e2e_click WINDOW X Y: a left click at X,Y inside WINDOW.
e2e_click() {
    xdotool mousemove --window "$1" "$2" "$3" sleep 0.1 click 1
    sleep 0.4
}

# e2e_screenshot NAME: the whole screen, kept as NAME.png among the artefacts.
e2e_screenshot() {
    import -window root "$e2e_artefacts/$1.png"
    e2e_log "screenshot $e2e_artefacts/$1.png"
}

# e2e_seed_settings USER PROJECTFILE AUTOSAVE [FILE]: settings as a finished first start
# leaves them, so that a journey starts on the main window instead of the wizard.
e2e_seed_settings() {
    local file="${4:-$e2e_settings}"
    mkdir -p "$(dirname "$file")"
    cat >"$file" <<SETTINGS
[General]
Autosave=$3
Project%20File=$2
User%20name=$1
Version%20info=Version 1.0
View%20mode=One month
SETTINGS
}

e2e_expect_file() { [ -f "$1" ] || e2e_fail "missing file $1"; }

# e2e_expect_line FILE TEXT: FILE has a line that is exactly TEXT (with or without CR).
e2e_expect_line() {
    e2e_expect_file "$1"
    tr -d '\r' <"$1" | grep -qxF -- "$2" || e2e_fail "$1 has no line '$2'"
}

e2e_expect_setting() {
    e2e_expect_file "$e2e_settings"
    grep -qxF -- "$1=$2" "$e2e_settings" || e2e_fail "setting $1 is not '$2'"
}

# Accounts of this machine are made and removed under one lock, the one the reliability
# tests take too, so that tests running side by side never write /etc/passwd together.
e2e_accounts_lock() {
    if [ -d /run/lock ] && [ -w /run/lock ]; then echo /run/lock/veldrin-accounts.lock; else echo /tmp/veldrin-accounts.lock; fi
}

# e2e_account_tool COMMAND ARGS...: runs groupadd, useradd, userdel or groupdel under the
# accounts lock. Programs outside these tests may hold the system's own lock on the account
# files for a moment, which the tools report as "cannot lock" instead of waiting: only then
# is the command given again.
e2e_account_tool() {
    local lock out rc tries=0
    lock="$(e2e_accounts_lock)"
    while :; do
        rc=0
        out="$(flock "$lock" "$@" 2>&1)" || rc=$?
        [ "$rc" -ne 0 ] && grep -qi "cannot lock\|try again later" <<<"$out" && [ "$tries" -lt 100 ] || break
        tries=$((tries + 1))
        sleep 0.2
    done
    [ -z "$out" ] || echo "$out" >&2
    return "$rc"
}

# e2e_program_for_others: a copy of the program, with the files it loads from beside it
# (VELDRIN_LOADS, paths separated by ':'), where every account may run it, its path in
# e2e_shared_program. The build tree may sit where only its owner can reach, such as a
# directory made by mktemp -d.
e2e_program_for_others() {
    local top="$e2e_scratch/program" bindir file rel
    bindir="$(dirname "$VELDRIN")"
    chmod 755 "$e2e_scratch"
    mkdir -p "$top/bin"
    cp "$VELDRIN" "$top/bin/"
    local IFS=:
    for file in ${VELDRIN_LOADS:-}; do
        [ -n "$file" ] || continue
        [ -f "$file" ] || e2e_fail "the program's file $file is missing: build it first"
        rel="$(realpath -m --relative-to="$bindir" "$file")"
        mkdir -p "$(dirname "$(realpath -m "$top/bin/$rel")")"
        cp "$file" "$(realpath -m "$top/bin/$rel")"
    done
    unset IFS
    chmod -R a+rX,go-w "$top"
    e2e_shared_program="$top/bin/$(basename "$VELDRIN")"
}

# e2e_reachable_by USER PATH: whether USER can reach PATH, or else skips the journey
# saying why.
e2e_reachable_by() {
    runuser -u "$1" -- test -x "$2" && return 0
    echo "skipped: the account $1 cannot reach $2 (a directory above it is closed to others)"
    exit "$E2E_SKIP"
}

# e2e_make_team TEAM MEMBER...: a group and, for each member, an account with a group of its
# own, the team's beside it, removed again when the journey ends (after the copies it ran).
# The members run a copy of the program they can reach: $e2e_shared_program.
e2e_make_team() {
    [ "$(id -u)" = 0 ] && command -v useradd >/dev/null && command -v runuser >/dev/null ||
        { echo "skipped: needs root, useradd and runuser"; exit "$E2E_SKIP"; }
    e2e_team="$1"
    shift
    e2e_members=("$@")
    trap 'rc=$?; e2e_remove_team; e2e_end "$rc"' EXIT
    e2e_account_tool groupadd "$e2e_team" || e2e_fail "groupadd $e2e_team"
    local who
    for who in "${e2e_members[@]}"; do
        e2e_account_tool groupadd "$who" &&
            e2e_account_tool useradd -M -N -g "$who" -G "$e2e_team" -s /usr/sbin/nologin "$who" ||
            e2e_fail "useradd $who"
    done
    # The build tree may be closed to the team's accounts.
    e2e_program_for_others
    for who in "${e2e_members[@]}"; do e2e_reachable_by "$who" "$e2e_shared_program"; done
}

e2e_remove_team() {
    # The copies first: an account still running a process is not removed.
    local i who
    for i in "${e2e_pids[@]}"; do kill "$i" 2>/dev/null || true; done
    for i in "${e2e_pids[@]}"; do wait "$i" 2>/dev/null || true; done
    for who in "${e2e_members[@]}"; do
        if id "$who" >/dev/null 2>&1; then
            e2e_account_tool userdel "$who" || e2e_account_tool userdel -f "$who" || true
        fi
        ! getent group "$who" >/dev/null || e2e_account_tool groupdel "$who" || true
    done
    ! getent group "$e2e_team" >/dev/null || e2e_account_tool groupdel "$e2e_team" || true
}
