#!/usr/bin/env bash
# The clock against the bare clock (bench/BareClock.h) under one Wine session: start-up to the
# first visible window with the time of each start-up step, resident memory by mapping and idle
# CPU time read from Linux, and the cost of one tick. The clock measured is the QIM.EXE of the
# release package (scripts/package.sh builds it); the benchmarks and a traced copy of the clock
# are a separate Release build in build/bench. Figures go to standard output; nothing here runs
# in CI.
#   bench/run.sh [start-up rounds] [idle seconds]
set -euo pipefail
# shellcheck source=scripts/env.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/env.sh"
# shellcheck source=scripts/wine-session.sh
source "$QIM_ROOT/scripts/wine-session.sh"
# shellcheck source=scripts/cups-session.sh
source "$QIM_ROOT/scripts/cups-session.sh"
cd "$QIM_ROOT"
rounds=${1:-15}
idle=${2:-60}

"$QIM_ROOT/scripts/package.sh"
package=$(ls dist/QIM-*.zip)
bench_dir=$QIM_ROOT/build/bench
mkdir -p "$bench_dir"
qim_host cmake -S . -B "$bench_dir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$QIM_ROOT/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DQIM_BENCH=ON >"$bench_dir.log" 2>&1 || { cat "$bench_dir.log" >&2; exit 1; }
qim_host cmake --build "$bench_dir" -j2 --target startup_bench paint_bench font_bench qimdrive

bin=$bench_dir/bin
shipped=$bench_dir/shipped
rm -rf "$shipped"
mkdir -p "$shipped"
python3 -c 'import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    exe = next(n for n in z.namelist() if n.endswith("/QIM.EXE"))
    open(sys.argv[2], "wb").write(z.read(exe))' "$package" "$shipped/QIM.EXE"
windows() { printf 'Z:%s' "${1//\//\\}"; }

# The font catalogue's printer pass needs the printer before Wine starts.
trap qim_cups_stop EXIT
qim_cups_start
# The session's keeper process is the qimdrive of this build.
QIM_BIN=$bin qim_session_start --keeper
trap 'qim_session_stop; qim_cups_stop' EXIT
echo "== $(basename "$package"): start-up, $rounds rounds"
timeout 900 "$QIM_WINE" "$bin/startup_bench.exe" "$rounds" "$(windows "$shipped/QIM.EXE")" \
    "$(windows "$bin/QIM.EXE")" "$(windows "$bin/bare_clock.exe")" \
    "$(windows "$bin/minimal_window.exe")"

echo "== memory and idle"
timeout $((idle + 120)) python3 "$QIM_ROOT/bench/memory_idle.py" "$idle" \
    "bare clock=$bin/bare_clock.exe" "QIM.EXE=$shipped/QIM.EXE" \
    "minimal window=$bin/minimal_window.exe"

echo "== one tick"
(cd "$bin" && timeout 600 "$QIM_WINE" paint_bench.exe)

echo "== font catalogue and font name combo box refill"
(cd "$bin" && timeout 600 "$QIM_WINE" font_bench.exe)
