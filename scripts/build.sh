#!/usr/bin/env bash
# Configures and builds with the CMake presets: both configurations, or those named
# (windows, native). "clock" builds only QIM.EXE and its driver in the windows configuration,
# without the tests when GoogleTest has not been set up (scripts/run.sh on a new machine).
# Expects scripts/setup.sh to have run.
set -euo pipefail
# shellcheck source=scripts/env.sh
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

presets=("$@")
[[ ${#presets[@]} -gt 0 ]] || presets=(windows native)

cd "$QIM_ROOT"
mkdir -p build
for preset in "${presets[@]}"; do
    targets=()
    tests=ON
    case $preset in
    windows | native) ;;
    clock)
        preset=windows
        targets=(--target QIM qimdrive)
        # A configuration that has the tests keeps them: the test command reuses it.
        [[ -d $QIM_MINGW_PREFIX/gtest ]] || tests=OFF
        ;;
    *) echo "usage: scripts/build.sh [windows|native|clock]..." >&2; exit 2 ;;
    esac
    echo "build: $preset${targets[*]:+ (${targets[*]:1})}"
    log=build/configure-$preset.log
    if ! qim_host cmake --preset "$preset" -DQIM_TESTS=$tests >"$log" 2>&1; then
        cat "$log" >&2
        echo "build: configuring $preset failed" >&2
        exit 1
    fi
    qim_host cmake --build --preset "$preset" "${targets[@]}"
done
