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
python3 - "$work/changes" "$work/frames" <<'PY' || fail "the shown clock's time line was not right from its first frame"
import math, sys

changes = [float(line.split()[1]) for line in open(sys.argv[1]) if line.startswith("change ")]
if not changes:
    sys.exit("no change on the screen: the clock did not show")
shown = changes[0]
second = math.floor(shown) + 1
before = [i for i, t in enumerate(changes) if t < second]
after = [i for i, t in enumerate(changes) if t >= second]
print("changes after the show (s):", " ".join("%.3f" % (t - shown) for t in changes))
# The showing itself may take a frame or two (the window mapped, then painted): a tick that came
# later would be a line that was not right when first shown.
late = [changes[i] - shown for i in before if changes[i] - shown > 0.1]
if late:
    sys.exit("the line changed %.3f s after it was shown, before the next second" % late[0])
if not after or changes[after[0]] - second > 0.1:
    sys.exit("the line did not change after the second that followed the show")
for whole in (second + 1, second + 2):
    if sum(1 for t in changes if whole <= t < whole + 1) != 1:
        sys.exit("the line did not change once after the second %d later" % (whole - second + 1))


def frame(number):
    width, height, stride, bits = map(int, open("%s/%d.txt" % (sys.argv[2], number)).read().split())
    data = open("%s/%d.raw" % (sys.argv[2], number), "rb").read()
    pixel = bits // 8
    rows = [data[y * stride:y * stride + width * pixel] for y in range(height)]
    return width, [[row[x * pixel:(x + 1) * pixel] for x in range(width)] for row in rows]


# The frames are numbered from 1 by change.
width, last = frame(before[-1] + 1)
_, next_ = frame(after[0] + 1)
columns = [x for x in range(width) if any(row[x] != other[x] for row, other in zip(last, next_))]
span = columns[-1] - columns[0] + 1 if columns else 0
print("the frames around the next second differ in columns %s..%s (%d px)" %
      (columns[0] if columns else "-", columns[-1] if columns else "-", span))
# One digit of the time line, with its highlight and shadow, is about 14 pixels wide.
if not 0 < span <= 18:
    sys.exit("more than the seconds' last digit changed at the second after the show")
PY
echo "hidden-clock test: shown again, the time line was right from its first frame"
close_clock
