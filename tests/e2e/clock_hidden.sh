#!/usr/bin/env bash
# A clock hidden to the notification area sleeps, and shows the right time the moment it is shown:
#   clock_hidden.sh QIM.EXE
# Hidden by a real double click on its tray icon for 30 s, the process takes no timer message
# (Wine's message trace, WINEDEBUG=+pid,+msg, read from outside). The trace also holds the
# processes that the clock starts, such as the desktop process with the notification area when
# none ran yet: the tooltip of the icon under the pointer checks ten times a second whether the
# pointer left it. Only the clock's own process counts. Shown again by a double click while
# the screen is watched (tests/e2e/watch/screen_watch.c, every 2 ms, with its frames): the time line
# does not change between its first frame and the next whole second, the frames on either side of
# that second differ only in the seconds' last digit (a line left from the moment it was hidden,
# 30 s before, would differ in the tens too), and the line changes after each second again.
# Runs inside the test run's Wine session (scripts/test.sh), as a ctest entry.
exe=$1
# shellcheck source=tests/e2e/e2e-common.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e-common.sh" "hidden-clock test"
build_watcher

mkdir "$work/frames"
start_clock_shown "" WINEDEBUG=+pid,+msg
process=$("$QIM_WINE" "$drive" info | tr -d '\r' | sed -n 's/^process=//p')
[[ -n $process ]] || fail "the clock's process is not known"
# Each line of the trace begins with the process ID and the thread ID, in hexadecimal.
process=$(printf '%04x' "$process")
timers() { grep -c "^$process:[0-9a-f]*:trace:msg:.*msg 113 (WM_TIMER)" "$work/QIM/trace" || true; }
sleep 3
(($(timers) > 0)) || fail "the trace shows no timer message of the shown clock"

"$QIM_WINE" "$drive" tray 10000 >/dev/null || fail "a double click on the tray icon did not hide the clock"
# A message already on its way when the clock hid is not counted.
sleep 1
before=$(timers)
sleep 30
hidden=$(($(timers) - before))
((hidden == 0)) || fail "the hidden clock took $hidden timer messages in 30 s"
echo "hidden-clock test: no timer message in 30 s hidden"

# Shown early in a second whose last digit is at most 5: the second after it and the one after that
# leave the tens alone.
until python3 -c 'import sys, time; t = time.time(); sys.exit(0 if int(t) % 10 <= 5 and t % 1 < 0.1 else 1)'; do
    sleep 0.02
done
SCREEN_WATCH_FRAMES=$work/frames "$work/screen_watch" 4 0 12 162 25 >"$work/changes" &
watcher=$!
"$QIM_WINE" "$drive" tray 10000 >/dev/null || fail "a double click on the tray icon did not show the clock"
wait "$watcher"
python3 "$here/watch/shown.py" "$work/changes" "$work/frames" ||
    fail "the shown clock's time line was not right from its first frame"
echo "hidden-clock test: shown again, the time line was right from its first frame"
close_clock
