"""Judges when a watched line of the screen changed, from screen_watch's output.

    changes.py time FILE FROM TO       one change within 20 ms after each whole second in FROM..TO
    changes.py centibeat FILE FROM TO  one change within 20 ms after the start of each centibeat
                                       that begins from second FROM to second TO (screen_watch
                                       measured with SCREEN_WATCH_PERIOD=864,3600)
    changes.py beat FILE SECOND FROM   one change from FROM on, within 20 ms after SECOND
    changes.py lags FILE FROM TO [centibeat]
                                       the median and worst lag after the start of the second (or
                                       the centibeat), in ms, and the number of changes

Exit status of time, centibeat and beat: 0 on time; 1 late (a change came late, none came, or came
twice, while the machine let every process involved run); 3 disturbed (each fault is explained by
the time the watched processes or the watcher itself waited for a processor: the start is worth
another try, but proves nothing).
"""
import statistics
import sys

BUDGET = 0.020  # seconds after the start of the second or centibeat
# A start with more seconds or centibeats than this lost to a busy machine proves too little and
# is tried again.
MOST_DISTURBED = 3


class Periods:
    """The moments at which a line may change: every PERIOD ms from SHIFT ms before the epoch.
    Counted in whole microseconds, so that a centibeat's start is exact."""

    def __init__(self, period, shift):
        self.period, self.shift = period * 1000, shift * 1000

    def of(self, time):
        return (round(time * 1e6) + self.shift) // self.period

    def start(self, number):
        return (number * self.period - self.shift) / 1e6

    def within(self, first, last):
        """The periods that begin from the whole second first to the whole second last."""
        begin = -((-first * 10**6 - self.shift) // self.period)
        end = (last * 10**6 + self.shift) // self.period + 1
        return range(begin, end)


SECONDS = Periods(1000, 0)
# Internet Time's day begins at midnight of UTC+1 and holds exactly 100000 centibeats.
CENTIBEATS = Periods(864, 3_600_000)


class Change:
    def __init__(self, line, periods):
        _, time, previous, gap, wait = line.split()
        self.time, self.previous = float(time), float(previous)
        # How long the machine held up the processes involved since the period began.
        self.held = (float(gap) + float(wait)) / 1000
        self.period = periods.of(self.time)
        self.began = periods.start(self.period)
        self.lag = self.time - self.began


def read(path, periods):
    with open(path) as file:
        return [Change(line, periods) for line in file if line.startswith("change ")]


def judge(numbers, changes, expected, periods):
    """`expected`: period number -> whether the line should change just after its start. Returns
    the exit status and one line per period that was not on time."""
    by_period = {}
    for change in changes:
        by_period.setdefault(change.period, []).append(change)
    late, disturbed, notes = 0, 0, []
    for number in numbers:
        found = by_period.get(number, [])
        wanted = expected(number)
        if len(found) == (1 if wanted else 0) and all(c.lag <= BUDGET for c in found):
            continue
        # Late by more than the machine held the processes up: the program's own lag.
        excuse = max([c.held for c in found] +
                     [c.held for c in by_period.get(number + 1, [])] + [0])
        worst = max([c.previous - c.began for c in found] + [0])
        if found and not wanted or len(found) > 1:
            what = "%d changes" % len(found)
            real = excuse < 0.005
        elif not found:
            what = "no change"
            real = excuse < 0.5
        else:
            what = "late by %.1f ms" % (found[0].lag * 1000)
            real = worst - BUDGET > excuse
        notes.append("%s: %s (processes held up %.1f ms)" % (
            name(number, periods), what, excuse * 1000))
        if real:
            late += 1
        else:
            disturbed += 1
    status = 1 if late else 3 if disturbed > MOST_DISTURBED else 0
    return status, notes


def name(number, periods):
    if periods is SECONDS:
        return "second %d" % number
    return "centibeat @%06.2f from %.3f" % (number % 100_000 / 100, periods.start(number))


def main():
    mode, path = sys.argv[1], sys.argv[2]
    periods = CENTIBEATS if mode == "centibeat" or sys.argv[5:] == ["centibeat"] else SECONDS
    changes = read(path, periods)
    if mode == "lags":
        first, last = int(sys.argv[3]), int(sys.argv[4])
        numbers = periods.within(first, last)
        lags = [c.lag * 1000 for c in changes if c.period in numbers]
        if not lags:
            sys.exit("no change seen")
        print("%.1f %.1f %d" % (statistics.median(lags), max(lags), len(lags)))
        return
    if mode in ("time", "centibeat"):
        first, last = int(sys.argv[3]), int(sys.argv[4])
        status, notes = judge(periods.within(first, last), changes, lambda number: True, periods)
    else:
        beat, first = int(sys.argv[3]), int(sys.argv[4])
        seconds = sorted({c.period for c in changes if c.period >= first} | {beat})
        status, notes = judge(seconds, changes, lambda second: second == beat, periods)
    for change in changes:
        print("  change at +%.1f ms after %s" % (change.lag * 1000, name(change.period, periods)))
    for note in notes:
        print("  " + note)
    sys.exit(status)


main()
