# Sourced. One Wine session for a whole run: a display (Xvfb when none answers), a persistent
# wineserver and, on request, a keeper process. Without them every Wine process pays about 3 s to
# start the server and its services; with them a test process starts in 0.1-0.2 s.
#
#   qim_session_start [--keeper] [--desktop]   start the session; an EXIT trap ends it
#   qim_session_stop                           end it (idempotent)
#
# --desktop always starts a private Xvfb (1024 x 768) with icewm on it, a desktop with a taskbar
# and a system tray, and waits until the window manager and its tray are up.
#
# The session holds a lock on its prefix, so concurrent runs on one prefix wait for each other.
# Background processes write to logs named after the prefix in $QIM_LOG_DIR, never to our stdout:
# a pipeline such as `scripts/test.sh | tail` would otherwise wait for them.
# shellcheck shell=bash

QIM_XVFB_PID=
QIM_WM_PID=
QIM_KEEPER_PID=
QIM_SESSION_ACTIVE=

qim_session_log() { echo "$QIM_LOG_DIR/$(basename "$WINEPREFIX")-$1.log"; }

qim_display_answers() { timeout 5 xdpyinfo -display "$1" >/dev/null 2>&1; }

qim_display_start() { # qim_display_start [SCREEN]: a given screen size forces a private Xvfb
    local screen=${1:-}
    if [[ -z $screen && -n ${DISPLAY:-} ]] && qim_display_answers "$DISPLAY"; then
        return 0
    fi
    local log number
    log=$(qim_session_log xvfb)
    for number in $(seq 90 140); do
        [[ -e /tmp/.X$number-lock || -e /tmp/.X11-unix/X$number ]] && continue
        Xvfb ":$number" -screen 0 "${screen:-1280x1024x24}" -nolisten tcp >>"$log" 2>&1 9>&- &
        QIM_XVFB_PID=$!
        for _ in $(seq 100); do
            # Ours must still run once the display answers: another run that took the same number
            # a moment earlier answers too, and ours then exits.
            if qim_display_answers ":$number" && sleep 0.2 && kill -0 "$QIM_XVFB_PID" 2>/dev/null
            then
                export DISPLAY=:$number
                return 0
            fi
            kill -0 "$QIM_XVFB_PID" 2>/dev/null || break # lost a race for this number
            sleep 0.1
        done
        kill "$QIM_XVFB_PID" 2>/dev/null || true
        wait "$QIM_XVFB_PID" 2>/dev/null || true
        QIM_XVFB_PID=
    done
    echo "session: cannot start Xvfb, see $log" >&2
    return 1
}

# icewm on $DISPLAY, with no user configuration; up once it owns the tray selection.
qim_desktop_start() {
    local log home
    log=$(qim_session_log icewm)
    home=$QIM_CACHE/icewm-home
    mkdir -p "$home"
    HOME=$home icewm >>"$log" 2>&1 </dev/null 9>&- &
    QIM_WM_PID=$!
    for _ in $(seq 100); do
        if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' &&
            [[ $(xdotool search --name '^SystemTray$' 2>/dev/null) ]]; then
            return 0
        fi
        kill -0 "$QIM_WM_PID" 2>/dev/null || break
        sleep 0.1
    done
    echo "session: icewm did not start, see $log" >&2
    return 1
}

qim_session_start() {
    local keeper='' desktop='' option
    for option in "$@"; do
        case $option in
        --keeper) keeper=1 ;;
        --desktop) desktop=1 ;;
        esac
    done
    [[ -d $WINEPREFIX/drive_c ]] || {
        echo "session: no Wine prefix at $WINEPREFIX; run scripts/setup.sh" >&2
        return 1
    }
    mkdir -p "$QIM_LOG_DIR"
    exec 9>"$WINEPREFIX.lock"
    if ! flock -n 9; then
        echo "session: waiting for another run that uses $WINEPREFIX"
        flock -w 1800 9 || { echo "session: $WINEPREFIX stayed locked" >&2; return 1; }
    fi
    QIM_SESSION_ACTIVE=1
    trap qim_session_stop EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM

    if [[ -n $desktop ]]; then
        qim_display_start 1024x768x24 && qim_desktop_start || return 1
    else
        qim_display_start || return 1
    fi
    local log
    log=$(qim_session_log server)
    : >"$log"
    # With the lock held, a server still running for this prefix is a leftover of a killed run.
    "$QIM_WINESERVER" -k >>"$log" 2>&1 9>&- || true
    "$QIM_WINESERVER" -w >>"$log" 2>&1 9>&- || true
    # Returns once the server listens; it then runs detached until killed.
    "$QIM_WINESERVER" -p >>"$log" 2>&1 9>&- || {
        echo "session: wineserver failed, see $log" >&2
        return 1
    }

    if [[ -n $keeper ]]; then
        local keeper_log
        keeper_log=$(qim_session_log keeper)
        : >"$keeper_log"
        "$QIM_WINE" "$QIM_BIN/qimdrive.exe" keep >"$keeper_log" 2>&1 </dev/null 9>&- &
        QIM_KEEPER_PID=$!
        for _ in $(seq 600); do
            grep -q '^ready' "$keeper_log" && return 0
            kill -0 "$QIM_KEEPER_PID" 2>/dev/null || break
            sleep 0.1
        done
        echo "session: the keeper process did not start, see $keeper_log" >&2
        return 1
    fi
}

qim_session_stop() {
    [[ -n $QIM_SESSION_ACTIVE ]] || return 0
    QIM_SESSION_ACTIVE=
    local log
    log=$(qim_session_log server)
    # Ends every Wine process of this prefix, the keeper and anything a test left behind.
    "$QIM_WINESERVER" -k >>"$log" 2>&1 || true
    "$QIM_WINESERVER" -w >>"$log" 2>&1 || true
    if [[ -n $QIM_KEEPER_PID ]]; then
        wait "$QIM_KEEPER_PID" 2>/dev/null || true
        QIM_KEEPER_PID=
    fi
    if [[ -n $QIM_WM_PID ]]; then
        kill "$QIM_WM_PID" 2>/dev/null || true
        wait "$QIM_WM_PID" 2>/dev/null || true
        QIM_WM_PID=
    fi
    if [[ -n $QIM_XVFB_PID ]]; then
        kill "$QIM_XVFB_PID" 2>/dev/null || true
        wait "$QIM_XVFB_PID" 2>/dev/null || true
        QIM_XVFB_PID=
    fi
    exec 9>&-
}
