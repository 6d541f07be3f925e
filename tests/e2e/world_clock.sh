#!/usr/bin/env bash
# A world clock of renamed copies: the real QIM.EXE and a copy named London.EXE set to the UK zone
# run side by side in Tokyo; London shows the time that a clock whose system runs on London time
# shows, QIM.EXE shows Tokyo's, and the Internet Time line is the same on all three.
#   world_clock.sh QIM.EXE
# Runs inside the test run's Wine session (scripts/test.sh), as a ctest entry. Wine takes a
# process's zone from TZ in its Unix environment, so each clock is started from here.
exe=$1
# shellcheck source=tests/e2e/e2e-common.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e-common.sh" "world clock test"

launch_clock QIM 0 $'[Clock]\r\nFormat=H:mm\r\n' TZ=Asia/Tokyo
launch_clock London 300 $'[Clock]\r\nFormat=H:mm\r\nTimeZone=GMT Standard Time\r\n' TZ=Asia/Tokyo
launch_clock REFERENCE 600 $'[Clock]\r\nFormat=H:mm\r\n' TZ=Europe/London

# Compared until all three have painted the same minute.
screen_shows <<'PY'
tokyo, london, reference = (band(left, 12, 37) for left in (0, 300, 600))
if len(set(band(left, 0, 122) for left in (0, 300, 600))) < 2:
    sys.exit("the clocks are not up")
if london != reference:
    sys.exit("London does not show the time of a clock that runs on London time")
if london == tokyo:
    sys.exit("London shows Tokyo's time: the zone did not apply")
if len(set(band(left, 39, 64) for left in (0, 300, 600))) != 1:
    sys.exit("the Internet Time lines differ")
PY
echo "world clock test: London.EXE in the UK zone shows London's time beside Tokyo's, one beat"
