# Sourced by the end-to-end scripts, after they set $exe (the QIM.EXE under test):
#   source "$(dirname "${BASH_SOURCE[0]}")/e2e-common.sh" "NAME test"
# gives the Wine environment, fail (which names the test), a scratch folder $work, $here (this
# folder), $drive (qimdrive.exe beside QIM.EXE), and the clocks' start and end; the clocks still
# running and the folder go when the script ends.
# shellcheck shell=bash
set -euo pipefail
# shellcheck source=scripts/env.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/env.sh"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
drive=$(dirname "${exe:?set before sourcing}")/qimdrive.exe
e2e_name=$1

fail() { printf '%s: %s\n' "$e2e_name" "$*" >&2; exit 1; }

work=$(mktemp -d)
# The processes started here that still run: ended with the script.
running=()
cleanup() {
    local pid
    for pid in "${running[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# ended PID: waits for a process that was told to end, and takes it off the list (its number may
# be given to another process).
ended() {
    wait "$1" 2>/dev/null || true
    local pid kept=()
    for pid in "${running[@]}"; do [[ $pid == "$1" ]] || kept+=("$pid"); done
    running=("${kept[@]}")
}

# launch_clock NAME LEFT SETTINGS [VAR=VALUE...]: a copy of QIM.EXE named NAME.EXE in a folder
# $work/NAME of its own, its NAME.INI placing it at LEFT,0 and holding the SETTINGS lines after
# that, started there with the environment given. Its output goes to $work/NAME/log, its error
# output (Wine's traces) to $work/NAME/trace; $clock is its process.
launch_clock() {
    local name=$1 left=$2 settings=$3
    shift 3
    rm -rf "${work:?}/$name" && mkdir "$work/$name"
    cp "$exe" "$work/$name/$name.EXE"
    printf '[Window]\r\nLeft=%s\r\nTop=0\r\n%s' "$left" "$settings" >"$work/$name/$name.INI"
    (cd "$work/$name" && exec env "$@" "$QIM_WINE" "$name.EXE" >log 2>trace </dev/null 9>&-) &
    clock=$!
    running+=("$clock")
}

# start_clock_shown [SETTINGS [VAR=VALUE...]]: QIM.EXE launched at 0,0 and shown.
start_clock_shown() {
    launch_clock QIM 0 "${1:-}" "${@:2}"
    "$QIM_WINE" "$drive" wait 30000 >/dev/null || fail "the clock did not show"
}

# close_clock: the clock closed as a user closes it, and its process ended.
close_clock() {
    "$QIM_WINE" "$drive" close 20000 >/dev/null || fail "the clock did not close"
    ended "$clock"
}

# kill_clock: the clock's process ended without asking.
kill_clock() {
    kill "$clock" 2>/dev/null || true
    ended "$clock"
}

# build_watcher: $work/screen_watch, which tells when a part of the screen changes.
build_watcher() {
    cc -O2 -o "$work/screen_watch" "$here/watch/screen_watch.c" -lX11 ||
        fail "cannot build the watcher"
}

# screen_shows <<'PY' CHECK PY: takes screenshots until the Python lines CHECK (read from the
# standard input) exit without an error, for 30 s at the most, else fails with their last message.
# CHECK may call band(left, top, bottom), the pixels of the screen's rows top to bottom - 1 over
# the 162 columns from left: a clock at 0,0 has its time line in rows 12 to 36 and its Internet
# Time line in rows 39 to 63, below the sizing frame.
screen_shows() {
    cat - >"$work/check.py"
    local deadline=$((SECONDS + 30))
    until screen_check 2>"$work/why"; do
        ((SECONDS < deadline)) || fail "$(cat "$work/why")"
        sleep 0.3
    done
}
screen_check() {
    import -display "$DISPLAY" -window root -depth 8 "$work/screen.ppm" &&
        python3 - "$work/screen.ppm" "$work/check.py" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
fields = data.split(maxsplit=4)
width, pixels = int(fields[1]), fields[4]
def band(left, top, bottom):
    return b"".join(pixels[3 * (y * width + left):3 * (y * width + left + 162)]
                    for y in range(top, bottom))
exec(open(sys.argv[2]).read())
PY
}
