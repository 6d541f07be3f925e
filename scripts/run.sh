#!/usr/bin/env bash
# Installs what is missing, builds QIM.EXE and runs it under Wine from build/run/.
# With a display that answers, the clock runs there until it is closed. Without one, the clock
# runs in a private Xvfb: once its window is up a screenshot is saved, then the clock is closed.
set -euo pipefail
# shellcheck source=scripts/env.sh
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
# Exported as QIM_WINEPREFIX too, so that wine-exec and the other scripts agree.
export QIM_WINEPREFIX=$QIM_RUN_PREFIX WINEPREFIX=$QIM_RUN_PREFIX
# shellcheck source=scripts/wine-session.sh
source "$QIM_ROOT/scripts/wine-session.sh"

WINDOW_TIMEOUT_S=30
SCREENSHOT=$QIM_RUN_DIR/screenshot.png

"$QIM_ROOT/scripts/setup.sh" --run
qim_use_locale
"$QIM_ROOT/scripts/build.sh" clock

# The run folder keeps its INI file between runs, like an installed copy.
mkdir -p "$QIM_RUN_DIR"
cp "$QIM_BIN/QIM.EXE" "$QIM_RUN_DIR/"
[[ -f $QIM_BIN/QIM.html ]] && cp "$QIM_BIN/QIM.html" "$QIM_RUN_DIR/"
# The default picture, as a newer release unpacked over an old folder would replace it.
cp "$QIM_BIN/QIM.BMP" "$QIM_RUN_DIR/"
cd "$QIM_RUN_DIR"

qim_session_start
if [[ -z $QIM_XVFB_PID ]]; then
    echo "run: QIM.EXE on $DISPLAY until it is closed"
    status=0
    "$QIM_WINE" QIM.EXE 9>&- || status=$?
    echo "run: QIM.EXE exited with $status"
    exit "$status"
fi

echo "run: no display; QIM.EXE on Xvfb $DISPLAY"
drive() { "$QIM_WINE" "$QIM_BIN/qimdrive.exe" "$@" 9>&- </dev/null; }
"$QIM_WINE" QIM.EXE >"$(qim_session_log qim)" 2>&1 </dev/null 9>&- &
qim_pid=$!

# Short waits in a loop, so that a program that ends early is noticed at once.
deadline=$((SECONDS + WINDOW_TIMEOUT_S))
until drive wait 500; do
    if ! kill -0 "$qim_pid" 2>/dev/null; then
        status=0
        wait "$qim_pid" || status=$?
        echo "run: QIM.EXE exited with $status before its window appeared" >&2
        exit 1
    fi
    if ((SECONDS >= deadline)); then
        echo "run: no \"QIM\" window within $WINDOW_TIMEOUT_S s" >&2
        exit 1
    fi
done
sleep 1.5
import -window root "$SCREENSHOT"
drive info | sed 's/^/run: window /'
drive close 10000 || echo "run: the clock did not close within 10 s" >&2
status=0
timeout 10 tail --pid="$qim_pid" -f /dev/null || echo "run: QIM.EXE is still running" >&2
wait "$qim_pid" 2>/dev/null || status=$?
echo "run: QIM.EXE exited with $status"
echo "run: screenshot saved to $SCREENSHOT"
