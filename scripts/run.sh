#!/usr/bin/env bash
# Installs what is missing, builds, and starts Veldrin.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
exec "${VELDRIN_BUILD_DIR:-$root/build}/src/veldrin" "$@"
