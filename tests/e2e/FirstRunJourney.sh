#!/usr/bin/env bash
# The first start of the real program on a fresh account: the wizard comes up, a name is
# typed, Next, Next, Finish; the main window appears and the settings file holds the
# first values; closing with Yes writes the settings with the window size.
# Usage: FirstRunJourney.sh <veldrin binary> [screenshot.png]
set -euo pipefail
program="$1"
shot="${2:-}"

for tool in Xvfb xdotool openbox import; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done

scratch="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$scratch/config" "$scratch/data" "$scratch/runtime"
chmod 700 "$scratch/runtime"
export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/runtime"
export QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8
unset WAYLAND_DISPLAY

# A display of our own, chosen by the server so that parallel runs never collide.
exec 3> "$scratch/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$scratch/display")"
# A window manager, so that the close box sends the window its close request.
openbox >"$scratch/openbox.log" 2>&1 &
pids+=($!)
sleep 0.5

fail() { echo "FAIL: $*"; echo "--- program output:"; cat "$scratch/veldrin.log" || true; exit 1; }

wait_window() {  # name pattern -> window id
  for _ in $(seq 150); do
    id="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)"
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

"$program" >"$scratch/veldrin.log" 2>&1 &
veldrin=$!
pids+=($veldrin)

settings="$XDG_CONFIG_HOME/Quillmere/Veldrin.conf"
wizard="$(wait_window '^Configuring Veldrin$')" || fail "the wizard did not come up"
[ ! -e "$settings" ] || fail "settings were written before the wizard finished"

xdotool windowactivate --sync "$wizard" 2>/dev/null || xdotool windowfocus --sync "$wizard"
sleep 0.3
xdotool key --clearmodifiers Return      # Next: the name page
sleep 0.3
xdotool type --delay 30 "Ann Tester"
xdotool key --clearmodifiers Return      # Next: the project file page
sleep 0.3
xdotool key --clearmodifiers Return      # Next: the last page
sleep 0.3
xdotool key --clearmodifiers Return      # Finish

main="$(wait_window '^Veldrin - Overview$')" || fail "the main window did not appear"
[ -f "$settings" ] || fail "no settings file after Finish"
expect() { grep -qxF "$1" "$settings" || { cat "$settings"; fail "settings lack: $1"; }; }
expect "User%20name=Ann Tester"
expect "Project%20File=$XDG_DATA_HOME/Quillmere/Veldrin/Projects.txt"
expect "Autosave=No"
expect "View%20mode=One month"
expect "Version%20info=Version 1.0"

sleep 0.5
if [ -n "$shot" ]; then
  import -window "$main" "$shot"
  [ -s "$shot" ] || fail "no screenshot"
fi

# The close question, answered Yes (its default button).
xdotool windowactivate --sync "$main" 2>/dev/null || true
xdotool key --clearmodifiers alt+F4
question="$(wait_window '^Veldrin$')" || fail "no close question"
xdotool windowactivate --sync "$question" 2>/dev/null || xdotool windowfocus --sync "$question"
sleep 0.3
xdotool key --clearmodifiers Return

for _ in $(seq 100); do kill -0 "$veldrin" 2>/dev/null || break; sleep 0.1; done
kill -0 "$veldrin" 2>/dev/null && fail "the program did not end after Yes"
wait "$veldrin" || fail "the program ended with an error"

grep -qE '^WindowW=[0-9]+$' "$settings" || { cat "$settings"; fail "no window width saved"; }
grep -qE '^WindowH=[0-9]+$' "$settings" || { cat "$settings"; fail "no window height saved"; }
expect "StartMinimized=0"
echo "PASS"
