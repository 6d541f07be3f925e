#!/usr/bin/env bash
# The clock's lines change on the screen when their values change, seen from outside against the
# system clock (tests/e2e/watch/screen_watch.c polls the screen every 2 ms):
#   clock_on_time.sh time QIM.EXE   the time line changes within 20 ms after each whole second,
#                                   once a second, over 15 s, on each of several starts
#   clock_on_time.sh beat QIM.EXE   with the clock moved on (libfaketime, the same offset for the
#                                   clock and the watcher) so that a beat begins during the watch,
#                                   the Internet Time line changes within 20 ms after that second
#   clock_on_time.sh centibeat QIM.EXE
#                                   with the Internet Time line to the centibeat, it changes
#                                   within 20 ms after each centibeat begins (every 864 ms from
#                                   midnight of UTC+1), once a centibeat, over 15 s, on each of
#                                   several starts
# A start that a busy machine held up is tried again (watch/changes.py tells the two apart); a
# start that came late while every process involved could run fails at once.
# Runs inside the test run's Wine session (scripts/test.sh), as a ctest entry.
mode=$1 exe=$2
# shellcheck source=tests/e2e/e2e-common.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e-common.sh" "on-time test"
build_watcher

# The processes whose waiting for a processor can hold up a change on the screen: the X server
# (its lock file holds its pid) and this prefix's wineserver (it works in a folder named after the
# prefix's device and inode); the clock itself is added per start.
helpers=()
display=${DISPLAY#:}
[[ -r /tmp/.X${display%%.*}-lock ]] && helpers+=("$(tr -d ' ' </tmp/.X"${display%%.*}"-lock)")
server_dir=$(printf 'server-%x-%x' "$(stat -c %d "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
for pid in $(pgrep -x wineserver64 || pgrep -x wineserver || true); do
    cwd=$(readlink "/proc/$pid/cwd" 2>/dev/null || true)
    [[ ${cwd##*/} == "$server_dir" ]] && helpers+=("$pid")
done

# faketime's offset for the clock and the watcher: none, or whole seconds (the clock's phase
# within the second stays the real one); fakes holds the environment that sets it.
offset=0
fakes=()
fake_offset() {
    offset=$1
    fakes=(LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 FAKETIME="+$offset"
        FAKETIME_DONT_FAKE_MONOTONIC=1)
}
faked() { env "${fakes[@]}" "$@"; }

start=0
start_clock() { # [SETTINGS]: more lines for QIM.INI
    start=$((start + 1))
    start_clock_shown "${1:-}" "${fakes[@]}"
}

# watch SECONDS TOP: the band of a line (the window's top left is at 0,0; the bands lie below the
# sizing frame: the time line at client top 10, the Internet Time line at 36). The watcher's
# measure of a busy machine starts again with each second, or each centibeat in that mode.
period=
[[ $mode == centibeat ]] && period=864,3600
watch() {
    SCREEN_WATCH_PERIOD=$period faked "$work/screen_watch" "$1" 0 "$2" 162 25 "$clock" \
        "${helpers[@]}" >"$work/changes"
}

# judge LINE time|centibeat FROM TO | judge LINE beat SECOND FROM: changes.py's verdict on this
# start's watch: a pass is counted, a start held up by a busy machine is shown and left for another
# try, a late one fails the test.
judge() {
    local line=$1 mode=$2 status=0
    python3 "$here/watch/changes.py" "$mode" "$work/changes" "$3" "$4" >"$work/verdict" ||
        status=$?
    local last=$4 unit=second
    [[ $mode == beat ]] && last=$3
    [[ $mode == centibeat ]] && unit=centibeat
    printf 'start %d: lag after the %s, median, worst (ms) and changes: %s\n' "$start" "$unit" \
        "$(python3 "$here/watch/changes.py" lags "$work/changes" "$3" "$last" "$unit" || true)"
    case $status in
    0) passed=$((passed + 1)) ;;
    3) cat "$work/verdict"; echo "start $start: held up by a busy machine, tried again" ;;
    *) cat "$work/verdict"; fail "start $start: the $line did not change on time" ;;
    esac
}

deadline=$((SECONDS + 105))
passed=0
# each_change WANTED LINE MODE TOP [SETTINGS]: on WANTED starts, the line in the band at TOP must
# change just after each second or centibeat (MODE) of a 15 s watch.
each_change() {
    local wanted=$1
    while ((passed < wanted)); do
        ((SECONDS + 22 < deadline)) || fail "only $passed of $wanted starts were measured undisturbed in time"
        start_clock "${5:-}"
        # Judged from the second after next: the watcher takes a few milliseconds to start, and a
        # change just after the next second could come before its first look.
        from=$(($(date +%s) + 2))
        watch 16.5 "$4"
        close_clock
        judge "$2" "$3" "$from" $((from + 14))
    done
}
case $mode in
time)
    each_change 3 "time line" time 12
    echo "on-time test: the time line changed within 20 ms after each second on $passed starts"
    ;;
beat)
    wanted=2
    while ((passed < wanted)); do
        ((SECONDS + 20 < deadline)) || fail "only $passed of $wanted starts were measured undisturbed in time"
        # A beat begins 8 s from now on the faked clock: beat k begins at the first whole
        # second not before k * 86.4 s after midnight of UTC+1.
        read -r ahead beat < <(python3 -c '
import time
now = int(time.time())
day = (now + 3600) // 86400 * 86400 - 3600
k = ((now + 8 - day) * 10 + 863) // 864
beat = day + (864 * k + 9) // 10
print(beat - (now + 8), beat)')
        fake_offset "$ahead"
        start_clock
        # The change must come while the watch runs, after a second for the new window to
        # settle.
        now=$(($(date +%s) + offset))
        if ((now + 2 >= beat)); then
            echo "start $start: the clock came up after the beat, tried again"
            close_clock
            continue
        fi
        watch $((beat + 3 - now)) 39
        close_clock
        judge "Internet Time line" beat "$beat" $((now + 2))
    done
    echo "on-time test: the Internet Time line changed within 20 ms after its beat's second on $passed starts"
    ;;
centibeat)
    each_change 2 "Internet Time line" centibeat 39 $'[IT]\r\nDecimals=2\r\n'
    echo "on-time test: the Internet Time line changed within 20 ms after each centibeat began on $passed starts"
    ;;
*) fail "unknown mode $mode" ;;
esac
