#!/usr/bin/env bash
# A clock on top steps behind another program's full-screen window and sleeps there, and is back on
# top and ticking when that window closes:
#   clock_covered.sh QIM.EXE
# The other program is `qimdrive cover`, a magenta window that fills the screen in the foreground.
# While it is up, the clock is no longer topmost in the platform's z-order (X's stacking does not
# show that without a window manager), the screen shows magenta where the clock was, and the
# process takes no timer message (Wine's message trace, WINEDEBUG=+msg, read from outside). Runs
# inside the test run's Wine session (scripts/test.sh), as a ctest entry.
exe=$1
# shellcheck source=tests/e2e/e2e-common.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e-common.sh" "covered-clock test"

start_clock_shown "" WINEDEBUG=+msg
timers() { grep -c 'msg 113 (WM_TIMER)' "$work/QIM/trace" || true; }
topmost() { "$QIM_WINE" "$drive" info | tr -d '\r' | sed -n 's/^topmost=//p'; }
# The colour of a pixel of the clock's picture, below its lines.
pixel() { import -window root -crop 1x1+80+105 -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}'; }
sleep 2
(($(timers) > 0)) || fail "the trace shows no timer message of the shown clock"
[[ $(topmost) == 1 ]] || fail "the clock is not on top at start"
[[ $(pixel) != "#FF00FF" ]] || fail "the clock's place is magenta before anything covers it"

"$QIM_WINE" "$drive" cover 9000 >/dev/null 2>&1 </dev/null &
cover=$!
running+=("$cover")
sleep 2
[[ $(topmost) == 0 ]] || fail "the clock stayed on top of a full-screen window"
[[ $(pixel) == "#FF00FF" ]] || fail "the screen does not show the full-screen window at the clock's place"
before=$(timers)
sleep 4
covered=$(($(timers) - before))
((covered == 0)) || fail "the covered clock took $covered timer messages in 4 s"
echo "covered-clock test: behind the full-screen window, no timer message in 4 s"

wait "$cover" || fail "the full-screen window did not close"
ended "$cover"
sleep 1
[[ $(topmost) == 1 ]] || fail "the clock is not on top again after the full-screen window closed"
before=$(timers)
sleep 2
(($(timers) > before)) || fail "the clock does not tick again"
[[ $(pixel) != "#FF00FF" ]] || fail "the clock's place still shows the full-screen window"
echo "covered-clock test: on top and ticking again"
close_clock
