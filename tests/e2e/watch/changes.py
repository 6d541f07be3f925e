"""Judges when a watched line of the screen changed, from screen_watch's output.

    changes.py time FILE FROM TO      one change within 20 ms after each whole second in FROM..TO
    changes.py beat FILE SECOND FROM  one change from FROM on, within 20 ms after SECOND
    changes.py lags FILE FROM TO      the median and worst lag after the whole second, in ms

Exit status of time and beat: 0 on time; 1 late (a change came late, none came, or came twice,
while the machine let every process involved run); 3 disturbed (each fault is explained by the
time the watched processes or the watcher itself waited for a processor: the start is worth
another try, but proves nothing).
"""
import math
import statistics
import sys

BUDGET = 0.020  # seconds after the whole second
# A start with more seconds than this lost to a busy machine proves too little and is tried again.
MOST_DISTURBED = 3


class Change:
    def __init__(self, line):
        _, time, previous, gap, wait = line.split()
        self.time, self.previous = float(time), float(previous)
        # How long the machine held up the processes involved since the whole second.
        self.held = (float(gap) + float(wait)) / 1000
        self.second = math.floor(self.time)
        self.lag = self.time - self.second


def read(path):
    with open(path) as file:
        return [Change(line) for line in file if line.startswith("change ")]


def judge(seconds, changes, expected):
    """`expected`: whole second -> whether the line should change just after it. Returns the exit
    status and one line per second that was not on time."""
    by_second = {}
    for change in changes:
        by_second.setdefault(change.second, []).append(change)
    late, disturbed, notes = 0, 0, []
    for second in seconds:
        found = by_second.get(second, [])
        wanted = expected(second)
        if len(found) == (1 if wanted else 0) and all(c.lag <= BUDGET for c in found):
            continue
        # Late by more than the machine held the processes up: the program's own lag.
        excuse = max([c.held for c in found] +
                     [c.held for c in by_second.get(second + 1, [])] + [0])
        worst = max([c.previous - second for c in found] + [0])
        if found and not wanted or len(found) > 1:
            what = "%d changes" % len(found)
            real = excuse < 0.005
        elif not found:
            what = "no change"
            real = excuse < 0.5
        else:
            what = "late by %.1f ms" % (found[0].lag * 1000)
            real = worst - BUDGET > excuse
        notes.append("second %d: %s (processes held up %.1f ms)" % (second, what, excuse * 1000))
        if real:
            late += 1
        else:
            disturbed += 1
    status = 1 if late else 3 if disturbed > MOST_DISTURBED else 0
    return status, notes


def main():
    mode, path = sys.argv[1], sys.argv[2]
    changes = read(path)
    if mode == "lags":
        first, last = int(sys.argv[3]), int(sys.argv[4])
        lags = [c.lag * 1000 for c in changes if first <= c.second <= last]
        if not lags:
            sys.exit("no change seen")
        print("%.1f %.1f %d" % (statistics.median(lags), max(lags), len(lags)))
        return
    if mode == "time":
        first, last = int(sys.argv[3]), int(sys.argv[4])
        status, notes = judge(range(first, last + 1), changes, lambda second: True)
    else:
        beat, first = int(sys.argv[3]), int(sys.argv[4])
        seconds = sorted({c.second for c in changes if c.second >= first} | {beat})
        status, notes = judge(seconds, changes, lambda second: second == beat)
    for change in changes:
        print("  change at +%.1f ms after %d" % (change.lag * 1000, change.second))
    for note in notes:
        print("  " + note)
    sys.exit(status)


main()
