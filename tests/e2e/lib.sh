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

    # Xvfb picks a free display itself and names it on the descriptor we give it. Two X
    # servers starting at the same moment (other test runs on this machine) can both pick
    # one display, and the loser names it and dies: then start again.
    local displayfile="$e2e_scratch/display" xvfb="" attempt waited
    for attempt in 1 2 3 4 5; do
        : >"$displayfile"
        Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$displayfile" \
            >>"$e2e_artefacts/xvfb.log" 2>&1 &
        xvfb=$!
        waited=0
        while [ ! -s "$displayfile" ] && e2e_running "$xvfb"; do
            sleep 0.1
            waited=$((waited + 1))
            [ "$waited" -lt 100 ] || e2e_fail "Xvfb did not start"
        done
        sleep 0.5
        e2e_running "$xvfb" && [ -s "$displayfile" ] && break
        xvfb=""
        sleep "0.$((RANDOM % 9 + 1))"
    done
    [ -n "$xvfb" ] || e2e_fail "Xvfb did not start"
    e2e_pids+=("$xvfb")
    export DISPLAY=":$(tr -d '\n' <"$displayfile")"
    e2e_log "display $DISPLAY, scratch $e2e_scratch"

    # The descriptor is written a moment before the server answers on a busy machine, and a
    # client started in that moment dies of "cannot open display".
    e2e_wait_for "the display to answer" eval 'xdotool getdisplaygeometry >/dev/null 2>&1'
    openbox --sm-disable >"$e2e_artefacts/openbox.log" 2>&1 &
    e2e_pids+=($!)
    e2e_start_tray
    e2e_wait_for "a window manager" e2e_has_window_manager
    # A program started before the notification area is up minimises instead of going to
    # the tray, which is right for a desktop without one but not what the journeys test.
    e2e_wait_for "a notification area" e2e_tray_is_up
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

e2e_end() {
    local status=$?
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

# e2e_wait_for WHAT COMMAND...: retries COMMAND for up to 20 seconds.
e2e_wait_for() {
    local what="$1"
    shift
    local tries=0
    until "$@"; do
        tries=$((tries + 1))
        [ "$tries" -lt 200 ] || e2e_fail "timed out waiting for $what"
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
    local tries=0
    until id="$(xdotool search --onlyvisible --name "$regex" 2>/dev/null | head -n1)" && [ -n "$id" ]; do
        tries=$((tries + 1))
        [ "$tries" -lt 200 ] || e2e_fail "no window titled /$regex/"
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
