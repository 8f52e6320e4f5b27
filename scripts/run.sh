#!/usr/bin/env bash
# Installs what is missing, builds the program alone (not the tests or the benchmarks), and
# starts Veldrin with the arguments given.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VELDRIN_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel "$(nproc)" --target veldrin
exec "$build/src/veldrin" "$@"
