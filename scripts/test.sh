#!/usr/bin/env bash
# Installs what is missing, builds both configurations and runs every test: the portable logic
# natively (ASan and UBSan), then everything under Wine in one session. Arguments go to both
# ctest runs (e.g. -R Environment).
set -euo pipefail
# shellcheck source=scripts/env.sh
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
# shellcheck source=scripts/wine-session.sh
source "$QIM_ROOT/scripts/wine-session.sh"
cd "$QIM_ROOT"

"$QIM_ROOT/scripts/setup.sh"
# The locale exists from here on.
qim_use_locale
"$QIM_ROOT/scripts/build.sh" windows native

ctest_args=("$@")
# A full run that finds no test means discovery broke, not that all is well.
[[ ${#ctest_args[@]} -gt 0 ]] || ctest_args=(--no-tests=error)

shopt -s nullglob
native_sources=(tests/*/logic/*.cpp)
shopt -u nullglob
if [[ ${#native_sources[@]} -gt 0 ]]; then
    echo "test: native"
    timeout --kill-after=30s 30m ctest --preset native "${ctest_args[@]}"
else
    echo "test: no portable logic tests (tests/*/logic/*.cpp) yet; native ctest skipped"
fi

echo "test: windows (Wine session on WINEPREFIX=$WINEPREFIX)"
qim_session_start --keeper
echo "test: display $DISPLAY"
# A test process that Wine fails to start at all (seen once: no output, 0.04 s) gets one more
# try; ctest's output still shows the failed attempt.
timeout --kill-after=30s 60m ctest --preset windows --repeat until-pass:2 "${ctest_args[@]}"
