#!/usr/bin/env bash
# When the clock's time line changes on the screen, and what its tick costs at idle: the Release
# QIM.EXE of the package against the clock of an earlier commit (default 660edaa, whose 500 ms
# timer runs from the program's start), built from that commit in build/tick-bench, in one Wine
# session.
#   bench/tick_bench.sh [starts] [idle seconds] [earlier commit]
# Per start of each clock: the median and worst lag of the time line's change after the whole
# second, watched from outside (tests/e2e/watch/screen_watch.c polls the screen every 2 ms).
# Then, for the idle time each: both clocks shown side by side, then each clock alone hidden to the
# notification area by a real double click on its tray icon; each way twice: their CPU time and
# the voluntary context switches of their GUI threads (a wake-up plus one per call into the
# wineserver), then, traced (WINEDEBUG=+msg), the timer messages each one took: its wake-ups.
# 0 starts skips the lags.
set -euo pipefail
# shellcheck source=scripts/env.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/env.sh"
# shellcheck source=scripts/wine-session.sh
source "$QIM_ROOT/scripts/wine-session.sh"
cd "$QIM_ROOT"
starts=${1:-10}
idle=${2:-60}
earlier=${3:-660edaa}

"$QIM_ROOT/scripts/package.sh" >/dev/null
"$QIM_ROOT/scripts/build.sh" clock >/dev/null
bench_dir=$QIM_ROOT/build/tick-bench
mkdir -p "$bench_dir"
python3 -c 'import sys, zipfile, glob
with zipfile.ZipFile(sorted(glob.glob("dist/QIM-*.zip"))[-1]) as z:
    exe = next(n for n in z.namelist() if n.endswith("/QIM.EXE"))
    open(sys.argv[1], "wb").write(z.read(exe))' "$bench_dir/QIM.EXE"

# The earlier clock, built once per commit in a folder of its own.
commit=$(git rev-parse "$earlier")
old=$bench_dir/old-$commit
if [[ ! -f $old/build/release/bin/QIM.EXE ]]; then
    echo "== building $earlier"
    rm -rf "$old"
    mkdir -p "$old"
    git archive "$commit" | tar -x -C "$old"
    (cd "$old" && qim_host cmake --preset release -DQIM_TESTS=OFF >"$old.log" 2>&1 &&
        qim_host cmake --build --preset release --target QIM >>"$old.log" 2>&1) ||
        { tail -20 "$old.log" >&2; exit 1; }
fi
cp "$old/build/release/bin/QIM.EXE" "$bench_dir/OLDQIM.EXE"
cc -O2 -o "$bench_dir/screen_watch" tests/e2e/watch/screen_watch.c -lX11

qim_session_start --keeper
drive=$QIM_BIN/qimdrive.exe
run=$bench_dir/run
clocks=()
stop_all() {
    for pid in "${clocks[@]}"; do kill "$pid" 2>/dev/null || true; done
    qim_session_stop
}
trap stop_all EXIT

start_clock() { # NAME LEFT: starts $bench_dir/NAME.EXE from a fresh folder, its left edge at LEFT
    rm -rf "${run:?}/$1"
    mkdir -p "$run/$1"
    cp "$bench_dir/$1.EXE" "$run/$1/"
    printf '[Window]\r\nLeft=%s\r\nTop=0\r\n' "$2" >"$run/$1/$1.INI"
    if [[ -n ${trace:-} ]]; then
        (cd "$run/$1" && WINEDEBUG=+msg exec "$QIM_WINE" "$1.EXE" >/dev/null 2>"$run/$1.trace" \
            </dev/null 9>&-) &
    else
        (cd "$run/$1" && exec "$QIM_WINE" "$1.EXE" >/dev/null 2>&1 </dev/null 9>&-) &
    fi
    clocks+=($!)
    "$QIM_WINE" "$drive" wait 30000 >/dev/null
}
close_clocks() {
    "$QIM_WINE" "$drive" close 20000 >/dev/null
    for pid in "${clocks[@]}"; do wait "$pid" 2>/dev/null || true; done
    clocks=()
}

((starts == 0)) ||
    echo "== lag of the time line's change after the whole second, ms ($starts starts, 10 s each)"
((starts == 0)) || printf '%-8s %5s  %8s %8s %8s\n' clock start median worst changes
for ((i = 1; i <= starts; ++i)); do
    for name in QIM OLDQIM; do
        start_clock "$name" 0
        from=$(($(date +%s) + 1))
        "$bench_dir/screen_watch" 11.5 0 12 162 25 >"$run/changes"
        close_clocks
        read -r median worst count < <(python3 tests/e2e/watch/changes.py lags "$run/changes" \
            "$from" $((from + 9)))
        printf '%-8s %5d  %8s %8s %8s\n' "$name" "$i" "$median" "$worst" "$count"
    done
done

# sample SECONDS NAME=PID...: CPU time and voluntary switches per minute of each clock.
sample() {
    python3 - "$@" <<'PY'
import os, sys, time
idle, clocks = float(sys.argv[1]), [a.split("=") for a in sys.argv[2:]]
def sample(pid):
    """The GUI thread's voluntary switches, and the process's CPU time in ns (all threads)."""
    switches = 0
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("voluntary_ctxt_switches:"):
                switches = int(line.split()[1])
    cpu = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/schedstat") as stat:
            cpu += int(stat.read().split()[0])
    return switches, cpu
before = [sample(pid) for _, pid in clocks]
time.sleep(idle)
after = [sample(pid) for _, pid in clocks]
for (name, _), (s0, c0), (s1, c1) in zip(clocks, before, after):
    print("%-8s %16.1f %16.0f" % (name, (c1 - c0) / 1e6 * 60 / idle, (s1 - s0) * 60 / idle))
PY
}
timers() { grep -c 'msg 113 (WM_TIMER)' "$run/$1.trace" || true; }
# traced_count SECONDS NAME...: timer messages per minute of each clock.
traced_count() {
    local seconds=$1 name
    shift
    local -A before
    for name in "$@"; do before[$name]=$(timers "$name"); done
    sleep "$seconds"
    for name in "$@"; do
        printf '%-8s %16d\n' "$name" $((($(timers "$name") - before[$name]) * 60 / seconds))
    done
}

echo "== idle and shown, both clocks side by side for $idle s"
printf '%-8s %16s %16s\n' clock "CPU ms/min" "switches/min"
start_clock QIM 0
start_clock OLDQIM 300
sleep 5
sample "$idle" "QIM=${clocks[0]}" "OLDQIM=${clocks[1]}"
close_clocks

echo "== idle, shown and traced, both clocks side by side for $idle s"
printf '%-8s %16s\n' clock "timer msgs/min"
trace=1
start_clock QIM 0
start_clock OLDQIM 300
sleep 5
traced_count "$idle" QIM OLDQIM
close_clocks
trace=

# Each clock alone, so that its tray icon is the only one; shown again before it is closed.
hidden() { # NAME: hides the clock by a double click on its tray icon, measures, shows it again
    start_clock "$1" 0
    "$QIM_WINE" "$drive" tray 10000 >/dev/null
    sleep 5
    if [[ -n ${trace:-} ]]; then
        traced_count "$idle" "$1"
    else
        sample "$idle" "$1=${clocks[0]}"
    fi
    "$QIM_WINE" "$drive" tray 10000 >/dev/null
    close_clocks
}
echo "== idle and hidden, each clock alone for $idle s"
printf '%-8s %16s %16s\n' clock "CPU ms/min" "switches/min"
hidden QIM
hidden OLDQIM
echo "== idle, hidden and traced, each clock alone for $idle s"
printf '%-8s %16s\n' clock "timer msgs/min"
trace=1
hidden QIM
hidden OLDQIM
