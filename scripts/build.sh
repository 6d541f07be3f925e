#!/usr/bin/env bash
# Configures and builds with the CMake presets: both configurations, or those named
# (windows, native). Expects scripts/setup.sh to have run.
set -euo pipefail
# shellcheck source=scripts/env.sh
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

presets=("$@")
[[ ${#presets[@]} -gt 0 ]] || presets=(windows native)

cd "$QIM_ROOT"
mkdir -p build
for preset in "${presets[@]}"; do
    case $preset in
    windows | native) ;;
    *) echo "usage: scripts/build.sh [windows|native]..." >&2; exit 2 ;;
    esac
    echo "build: $preset"
    log=build/configure-$preset.log
    if ! qim_host cmake --preset "$preset" >"$log" 2>&1; then
        cat "$log" >&2
        echo "build: configuring $preset failed" >&2
        exit 1
    fi
    qim_host cmake --build --preset "$preset"
done
