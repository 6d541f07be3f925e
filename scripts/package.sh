#!/usr/bin/env bash
# Installs what is missing, builds the Release configuration in build/release and writes the
# release package dist/QIM-<version>.zip (the stripped QIM.EXE, its help document and the
# third-party notices). Two runs on the same commit write the same bytes.
set -euo pipefail
# shellcheck source=scripts/env.sh
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$QIM_ROOT"

"$QIM_ROOT/scripts/setup.sh"
mkdir -p build
echo "package: release build"
log=build/configure-release.log
# The package holds the program alone: its configuration needs no tests.
if ! qim_host cmake --preset release -DQIM_TESTS=OFF >"$log" 2>&1; then
    cat "$log" >&2
    echo "package: configuring release failed" >&2
    exit 1
fi
qim_host cmake --build --preset release --target qim_package
