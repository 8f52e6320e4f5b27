#!/usr/bin/env bash
# Installs the build into a scratch root the way `cmake --install` and the .deb do, and checks
# that a desktop finds the program through its menu entry and its icons.
# Usage: install_check.sh BUILD_DIR
set -euo pipefail
build="$1"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/veldrin-install-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

fail() { echo "FAILED: $*" >&2; exit 1; }

# PNG width and height, from the header chunk.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d\n", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'; }

# check_tree ROOT: ROOT/usr holds a complete desktop install.
check_tree() {
    local root="$1/usr"
    local entry="$root/share/applications/veldrin.desktop"
    [ -f "$entry" ] || fail "no desktop entry in $root"
    if command -v desktop-file-validate >/dev/null; then
        desktop-file-validate "$entry" || fail "the desktop entry does not validate"
    fi
    grep -qx 'Type=Application' "$entry" || fail "the entry is not an application"
    local exec icon
    exec="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")"
    icon="$(sed -n 's/^Icon=//p' "$entry")"
    [ -x "$root/bin/$exec" ] || fail "the entry starts '$exec', which is not installed in bin"
    [ -f "$root/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon '$icon'"
    local size
    for size in 16 22 24 32 48 64 128 256; do
        local png="$root/share/icons/hicolor/${size}x${size}/apps/$icon.png"
        [ -f "$png" ] || fail "no ${size}x${size} icon"
        [ "$(png_size "$png")" = "${size}x${size}" ] || fail "$png is $(png_size "$png")"
    done
    # What a user and a packager look for beside the program.
    [ -f "$root/share/veldrin/help/veldrin.html" ] || fail "no user guide"
    [ -n "$(find "$root/lib" -path '*/veldrin/veldrin_sound.so' -type f 2>/dev/null)" ] || fail "no sound module"
    [ -f "$root/share/man/man1/veldrin.1.gz" ] || fail "no manual page"
    gzip -t "$root/share/man/man1/veldrin.1.gz" || fail "the manual page is not a whole gzip file"
    [ -f "$root/share/doc/veldrin/copyright" ] || fail "no copyright file"
    grep -q "^License: Expat" "$root/share/doc/veldrin/copyright" || fail "the copyright file names no licence"
    [ -f "$root/share/doc/veldrin/changelog.gz" ] || fail "no changelog"
    # The program answers without a display, and finds its guide where it was installed.
    env -u DISPLAY -u WAYLAND_DISPLAY "$root/bin/$exec" --version | grep -q "^Veldrin [0-9]" ||
        fail "'$exec --version' does not give the version"
    env -u DISPLAY -u WAYLAND_DISPLAY "$root/bin/$exec" --help | grep -q -- "--version" ||
        fail "'$exec --help' does not list the options"
    # A mistyped option, and a start without a display, say what is wrong and end plainly.
    local said code
    said="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/bin/$exec" --bogus 2>&1)" && code=0 || code=$?
    [ "$code" = 2 ] || fail "'$exec --bogus' ended with $code, not 2"
    grep -q -- "Unknown option '--bogus'" <<<"$said" || fail "'$exec --bogus' says: $said"
    said="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/bin/$exec" 2>&1)" && code=0 || code=$?
    [ "$code" = 1 ] || fail "'$exec' without a display ended with $code, not 1"
    grep -q "neither DISPLAY nor WAYLAND_DISPLAY is set" <<<"$said" || fail "'$exec' without a display says: $said"
    # The software centres' entry, naming the menu entry that is installed.
    local metainfo="$root/share/metainfo/com.quillmere.Veldrin.metainfo.xml"
    [ -f "$metainfo" ] || fail "no AppStream metainfo"
    grep -q "<launchable type=\"desktop-id\">$(basename "$entry")</launchable>" "$metainfo" ||
        fail "the metainfo does not name $(basename "$entry")"
    if command -v appstreamcli >/dev/null; then
        appstreamcli validate --no-net "$metainfo" || fail "the AppStream metainfo does not validate"
    fi
}

DESTDIR="$scratch/installed" cmake --install "$build" --prefix /usr >"$scratch/install.log" ||
    { cat "$scratch/install.log"; fail "cmake --install failed"; }
check_tree "$scratch/installed"
echo "cmake --install: complete"

if command -v cpack >/dev/null && command -v dpkg-deb >/dev/null; then
    (cd "$scratch" && cpack -G DEB -B "$scratch/package" --config "$build/CPackConfig.cmake" >"$scratch/cpack.log") ||
        { cat "$scratch/cpack.log"; fail "cpack failed"; }
    deb="$(ls "$scratch"/package/veldrin_*.deb)"
    [ "$(dpkg-deb -f "$deb" Package)" = veldrin ] || fail "the package is not named veldrin"
    depends="$(dpkg-deb -f "$deb" Depends)"
    for lib in libqt6widgets6 gstreamer1.0-plugins-good; do
        [[ "$depends" == *"$lib"* ]] || fail "the package does not depend on $lib: $depends"
    done
    dpkg-deb -x "$deb" "$scratch/unpacked"
    check_tree "$scratch/unpacked"
    # The package carries no debugging sections: they stay in the build tree.
    if command -v readelf >/dev/null; then
        ! readelf -S "$scratch/unpacked/usr/bin/veldrin" | grep -q '\.debug_' || fail "the packaged binary is not stripped"
    fi
    if command -v lintian >/dev/null; then
        # Errors fail the check; warnings are shown for the packager to weigh.
        lintian --tag-display-limit 0 "$deb" >"$scratch/lintian.log" 2>&1 || true
        cat "$scratch/lintian.log"
        ! grep -q '^E: ' "$scratch/lintian.log" || fail "lintian finds errors in the package"
        echo "lintian: no errors"
    else
        echo "lintian is not installed: the package's policy check was skipped"
    fi
    echo "$(basename "$deb"): complete"
fi
