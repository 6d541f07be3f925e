"""Judges a time line that was just shown, from screen_watch's changes and frames.

    shown.py CHANGES FRAMES

The first change is the line coming into view (a clock shown, or uncovered). It must not change
again before the next whole second, must change once just after it and once after each of the two
seconds that follow, and the frames on either side of that next second must differ only in the
seconds' last digit: a line left over from some seconds before would differ in the tens too.
The caller shows the line early in a second whose last digit is low, so that the tens stay.
Exits 0 if so, with the reason on stderr otherwise.
"""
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
