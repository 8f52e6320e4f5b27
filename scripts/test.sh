#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test, away from the user's own files.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VELDRIN_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/config" "$scratch/data" "$scratch/runtime"
chmod 700 "$scratch/runtime"
export XDG_CONFIG_HOME="$scratch/config"
export XDG_DATA_HOME="$scratch/data"
export XDG_RUNTIME_DIR="$scratch/runtime"
export QT_QPA_PLATFORM=offscreen

cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300

# Again without the GUI, built by clang under AddressSanitizer and UndefinedBehaviorSanitizer:
# the core and reliability tests, and a short run of every fuzz target.
fuzz_build="${VELDRIN_FUZZ_BUILD_DIR:-$root/build-fuzz}"
cmake -S "$root" -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVELDRIN_BUILD_GUI=OFF -DVELDRIN_BUILD_BENCH=OFF -DVELDRIN_BUILD_FUZZ=ON
cmake --build "$fuzz_build" --parallel "$(nproc)"
cd "$fuzz_build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
