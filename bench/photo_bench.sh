#!/usr/bin/env bash
# A camera photo (24 and 48 megapixels) and a 24-megapixel PNG as the clock's background against a
# picture of the default window's size (bench/photo_bench.cpp), side by side in one Wine session:
# start to visible window, resident memory after the load and its peak read from Linux, the picture
# dialog's preview time, the picture's quality against an exact area average of a full
# decode, the paint cost of a tick and of a full repaint, and the options dialog's opening time.
# The clock measured is the Release QIM.EXE of the bench build. Not run by CI.
#   bench/photo_bench.sh [start-up rounds] [paint runs]
set -euo pipefail
# shellcheck source=scripts/env.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/env.sh"
# shellcheck source=scripts/wine-session.sh
source "$QIM_ROOT/scripts/wine-session.sh"
cd "$QIM_ROOT"
rounds=${1:-7}
runs=${2:-20}

"$QIM_ROOT/scripts/setup.sh"
bench_dir=${QIM_BENCH_DIR:-$QIM_ROOT/build/bench}
mkdir -p "$bench_dir"
qim_host cmake -S . -B "$bench_dir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$QIM_ROOT/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DQIM_BENCH=ON >"$bench_dir.log" 2>&1 || { cat "$bench_dir.log" >&2; exit 1; }
qim_host cmake --build "$bench_dir" -j2 --target QIM photo_bench
bin=$bench_dir/bin

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
qim_session_start
trap 'qim_session_stop; rm -rf "$work"' EXIT
windows() { printf 'Z:%s' "${1//\//\\}"; }
folders=(window 24MP 48MP window-png 24MP-png)

echo "== pictures"
(cd "$work" && "$QIM_WINE" "$bin/photo_bench.exe" write "$(windows "$work")")
echo "== start-up, $rounds rounds"
# The tagged photo starts beside the untagged one in the same rounds: turning it upright must cost
# next to nothing.
paths=()
for folder in "${folders[@]}" 24MP-tag6; do
    paths+=("$(windows "$work/$folder")")
done
timeout 900 "$QIM_WINE" "$bin/photo_bench.exe" startup "$(windows "$bin/QIM.EXE")" "$rounds" \
    "${paths[@]}"
# One clock at a time: a second copy would find the first and leave.
for folder in "${folders[@]}"; do
    echo "== memory: $folder"
    timeout 300 python3 "$QIM_ROOT/bench/memory_idle.py" 5 "$folder=$bin/QIM.EXE@$work/$folder" |
        grep -E '^(total|peak|resident|CPU|  )'
done
echo "== picture dialog's preview"
(cd "$work" && timeout 600 "$QIM_WINE" "$bin/photo_bench.exe" preview "$(windows "$work")" "$runs")
echo "== picture, paint and options dialog"
(cd "$work" && timeout 900 "$QIM_WINE" "$bin/photo_bench.exe" paint "$(windows "$work")" "$runs")
