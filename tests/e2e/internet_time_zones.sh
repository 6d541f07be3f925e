#!/usr/bin/env bash
# Internet Time is one time for the whole world: the real QIM.EXE started at once in Tokyo and in
# New York shows different local times but the same beat.
#   internet_time_zones.sh QIM.EXE
# Runs inside the test run's Wine session (scripts/test.sh), as a ctest entry. Wine takes a
# process's zone from TZ in its Unix environment, so each clock is started from here.
exe=$1
# shellcheck source=tests/e2e/e2e-common.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e-common.sh" "zones test"

# Two copies under two names (the single-instance guard goes by the file name), side by side.
launch_clock TOKYO 0 "" TZ=Asia/Tokyo
launch_clock NEWYORK 300 "" TZ=America/New_York

# Compared until both clocks have painted the same tick.
screen_shows <<'PY'
if band(0, 0, 122) == band(300, 0, 122) or band(0, 12, 122) == b"\0" * len(band(0, 12, 122)):
    sys.exit("the clocks are not up, or they show the same local time")
if band(0, 12, 37) == band(300, 12, 37):
    sys.exit("both clocks show the same local time: the zones did not apply")
if band(0, 39, 64) != band(300, 39, 64):
    sys.exit("the Internet Time lines differ")
PY
echo "zones test: Tokyo and New York show their own times and one beat"
