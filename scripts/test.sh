#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test, away from the user's own files. Two
# halves: the GCC build with everything, then the core and reliability tests again without
# the GUI, built by clang under AddressSanitizer and UndefinedBehaviorSanitizer, with a short
# run of every fuzz target. A failure in the first half does not hide what the second finds:
# both run, each is summed up at the end, and the command fails if either failed.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VELDRIN_BUILD_DIR:-$root/build}"
fuzz_build="${VELDRIN_FUZZ_BUILD_DIR:-$root/build-fuzz}"
"$root/scripts/install-deps.sh" || { echo "test.sh: installing what the build needs failed" >&2; exit 1; }

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/config" "$scratch/data" "$scratch/runtime"
chmod 700 "$scratch/runtime"
export XDG_CONFIG_HOME="$scratch/config"
export XDG_DATA_HOME="$scratch/data"
export XDG_RUNTIME_DIR="$scratch/runtime"
export QT_QPA_PLATFORM=offscreen

# run_ctest DIR LOG TIMEOUT: every test of the build in DIR, its output also kept in LOG.
run_ctest() {
    (cd "$1" && ctest --output-on-failure --parallel "$(nproc)" --timeout "$3") 2>&1 | tee "$2"
    return "${PIPESTATUS[0]}"
}

gcc_half() {
    "$root/scripts/build.sh" || { echo "the build failed"; return 1; }
    run_ctest "$build" "$scratch/gcc.log" 300
}

sanitizer_half() {
    cmake -S "$root" -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DVELDRIN_BUILD_GUI=OFF -DVELDRIN_BUILD_BENCH=OFF -DVELDRIN_BUILD_FUZZ=ON || { echo "the configure failed"; return 1; }
    cmake --build "$fuzz_build" --parallel "$(nproc)" || { echo "the build failed"; return 1; }
    run_ctest "$fuzz_build" "$scratch/sanitizer.log" 600
}

# summary NAME STATUS SECONDS LOG: what a half came to, its failed tests and its slowest ones.
summary() {
    local verdict="passed"
    [ "$2" -eq 0 ] || verdict="FAILED"
    echo "== $1: $verdict in $3 s"
    if [ -s "$4" ]; then
        grep -E "tests passed|tests failed|Total Test time" "$4" | sed 's/^/   /'
        sed -n '/^The following tests FAILED:/,/^[^[:space:]]/p' "$4" | grep -E '^[[:space:]]' | sed 's/^[[:space:]]*/   failed: /'
        grep -E '^ *[0-9]+/[0-9]+ Test +#[0-9]+: ' "$4" | sed -E 's/.*Test +#[0-9]+: ([^ ]+) .* ([0-9.]+) sec$/\2 \1/' |
            sort -rn | head -n 5 | awk '{ printf "   slowest: %8.2f s  %s\n", $1, $2 }'
    else
        echo "   no tests ran: the build did not finish"
    fi
}

started=$SECONDS
gcc_half
gcc_status=$?
gcc_seconds=$((SECONDS - started))

started=$SECONDS
sanitizer_half
sanitizer_status=$?
sanitizer_seconds=$((SECONDS - started))

echo
summary "GCC build and every test" "$gcc_status" "$gcc_seconds" "$scratch/gcc.log"
summary "clang build under the sanitizers, with the fuzz targets" "$sanitizer_status" "$sanitizer_seconds" "$scratch/sanitizer.log"
[ "$gcc_status" -eq 0 ] && [ "$sanitizer_status" -eq 0 ]
