#!/usr/bin/env bash
# Cost of a 1920 x 1080 background JPEG under Wine (bench/picture_bench.cpp), and libjpeg-turbo's
# own djpeg decoding the same file natively in the same run, for comparison. Not run by CI.
#   bench/picture_bench.sh [runs]
set -euo pipefail
# shellcheck source=scripts/env.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/env.sh"
# shellcheck source=scripts/wine-session.sh
source "$QIM_ROOT/scripts/wine-session.sh"
cd "$QIM_ROOT"
runs=${1:-20}

"$QIM_ROOT/scripts/setup.sh"
if ! command -v djpeg >/dev/null; then
    echo "installing libjpeg-turbo-progs for djpeg"
    env -u LOCPATH LANG=C.UTF-8 apt-get install -y -q --no-install-recommends libjpeg-turbo-progs \
        >/dev/null
fi
bench_dir=${QIM_BENCH_DIR:-$QIM_ROOT/build/bench}
mkdir -p "$bench_dir"
env -u LOCPATH LANG=C.UTF-8 cmake -S . -B "$bench_dir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$QIM_ROOT/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DQIM_BENCH=ON >"$bench_dir.log" 2>&1 || { cat "$bench_dir.log" >&2; exit 1; }
env -u LOCPATH LANG=C.UTF-8 cmake --build "$bench_dir" -j2 --target picture_bench

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
qim_session_start
trap 'qim_session_stop; rm -rf "$work"' EXIT
windows_work="Z:${work//\//\\}"
(cd "$work" && timeout 600 "$QIM_WINE" "$bench_dir/bin/picture_bench.exe" "$windows_work" "$runs")

per_run() { awk -v a="$1" -v b="$2" -v n="$runs" 'BEGIN { printf "%.3f", (b - a) / 1e6 / n }'; }

# djpeg's figure includes starting the process, which the in-process figure does not.
start=$(date +%s%N)
for _ in $(seq "$runs"); do
    djpeg -outfile /dev/null "$work/bench.jpg"
done
end=$(date +%s%N)
printf '%-52s mean   %8.3f ms   (%d runs, native, process start included)\n' \
    "djpeg $(djpeg -version 2>&1 | head -n 1 | awk '{print $3}') on the same file" \
    "$(per_run "$start" "$end")" "$runs"
start=$(date +%s%N)
for _ in $(seq "$runs"); do
    djpeg -outfile /dev/null /dev/null 2>/dev/null || true
done
end=$(date +%s%N)
printf '%-52s mean   %8.3f ms\n' "djpeg start and exit on an empty input" \
    "$(per_run "$start" "$end")"
