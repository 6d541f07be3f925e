#!/usr/bin/env bash
# The clock wakes only when a line it shows changes, counted from outside in Wine's message trace
# (WINEDEBUG=+msg) of the real QIM.EXE:
#   clock_wakeups.sh QIM.EXE
# With the time line in "H:mm" and the Internet Time line hidden, 61 s bring one or two timer
# messages (each minute), not one a second. With the Internet Time line to the centibeat, 20 s
# hold 23 or 24 centibeats (each 0.864 s), more than the 20 or 21 seconds; a timer that came a
# little early wakes once more for the change it came before.
# Runs inside the test run's Wine session (scripts/test.sh), as a ctest entry.
exe=$1
# shellcheck source=tests/e2e/e2e-common.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e-common.sh" "wake-up test"

# Starts the clock with the given [IT] keys, sets wakeups to its timer messages over SECONDS and
# stops it. Not in a subshell, so that a clock left by a failure is ended with the script.
timers() { grep -c 'msg 113 (WM_TIMER)' "$work/QIM/trace" || true; }
count_wakeups() { # SECONDS IT-KEYS
    start_clock_shown $'[Clock]\r\nFormat=H:mm\r\n[IT]\r\n'"$2"$'\r\n' WINEDEBUG=+msg
    sleep 2
    local before
    before=$(timers)
    sleep "$1"
    wakeups=$(($(timers) - before))
    kill_clock
}

count_wakeups 61 'Visible=0'
((wakeups >= 1 && wakeups <= 2)) || fail "$wakeups timer messages in 61 s for a line in minutes"
echo "wake-up test: $wakeups timer messages in 61 s for a line in minutes"

count_wakeups 20 'Decimals=2'
((wakeups >= 22 && wakeups <= 32)) ||
    fail "$wakeups timer messages in 20 s for centibeats (23 expected)"
echo "wake-up test: $wakeups timer messages in 20 s for centibeats"
