#!/usr/bin/env bash
# Builds the benchmarks (a separate Release build in build/bench) and runs them under Wine in one
# session. Figures go to standard output; nothing here runs in CI.
#   bench/run.sh [startup-runs] [idle-seconds]
set -euo pipefail
# shellcheck source=scripts/env.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/env.sh"
# shellcheck source=scripts/wine-session.sh
source "$QIM_ROOT/scripts/wine-session.sh"
# shellcheck source=scripts/cups-session.sh
source "$QIM_ROOT/scripts/cups-session.sh"
cd "$QIM_ROOT"

"$QIM_ROOT/scripts/setup.sh"
bench_dir=$QIM_ROOT/build/bench
env -u LOCPATH LANG=C.UTF-8 cmake -S . -B "$bench_dir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$QIM_ROOT/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DQIM_BENCH=ON >"$bench_dir.log" 2>&1 || { cat "$bench_dir.log" >&2; exit 1; }
env -u LOCPATH LANG=C.UTF-8 cmake --build "$bench_dir" -j2

# The font benchmark's printer pass needs the printer before Wine starts.
trap qim_cups_stop EXIT
qim_cups_start
qim_session_start --keeper
trap 'qim_session_stop; qim_cups_stop' EXIT
cd "$bench_dir/bin"
echo "== start-up and idle cost"
timeout 600 "$QIM_WINE" startup_bench.exe "${1:-10}" "${2:-60}"

echo "== clock tick repaint cost"
timeout 600 "$QIM_WINE" paint_bench.exe

echo "== font catalogue and font name combo box refill"
timeout 600 "$QIM_WINE" font_bench.exe
