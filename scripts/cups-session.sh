# Sourced. A real printer for the Windows tests: a CUPS daemon (started here when none runs) and a
# raw queue that prints nowhere, made the server's default unless a running daemon already has
# one. Wine's printing picks it up in every process that starts while it exists, so the font
# catalogue's printer pass runs against it.
#
#   qim_cups_start   start cupsd if needed, make sure the queue exists and a default is set
#   qim_cups_stop    stop cupsd if qim_cups_start started it (idempotent)
#
# A hung cupsd would stall every Wine process that loads the printing code, so every CUPS command
# runs under a timeout. Without cupsd installed the tests run with no printer.
# shellcheck shell=bash

QIM_PRINTER=QIM_Test_Printer
QIM_CUPSD_PID=

qim_cups_running() {
    qim_host timeout 5 lpstat -r 2>/dev/null | grep -q 'scheduler is running'
}

qim_cups_start() {
    if [[ ! -x /usr/sbin/cupsd ]] || ! command -v lpadmin >/dev/null; then
        echo "cups: not installed; the tests run without a printer" >&2
        return 0
    fi
    if ! qim_cups_running; then
        local log=$QIM_LOG_DIR/cupsd.log
        mkdir -p /run/cups
        # Not through qim_host: $! must be the daemon itself, for qim_cups_stop.
        env -u LOCPATH LANG=C.UTF-8 /usr/sbin/cupsd -f >>"$log" 2>&1 </dev/null 9>&- &
        QIM_CUPSD_PID=$!
        local _
        for _ in $(seq 100); do
            qim_cups_running && break
            kill -0 "$QIM_CUPSD_PID" 2>/dev/null || break
            sleep 0.1
        done
        if ! qim_cups_running; then
            echo "cups: cupsd did not start, see $log" >&2
            qim_cups_stop
            return 1
        fi
    fi
    # A raw queue needs no driver; the file device /dev/null sends nothing anywhere.
    if ! qim_host timeout 10 lpstat -p "$QIM_PRINTER" >/dev/null 2>&1; then
        qim_host timeout 10 lpadmin -p "$QIM_PRINTER" -E -v file:///dev/null >/dev/null 2>&1 || {
            echo "cups: cannot make the queue $QIM_PRINTER" >&2
            return 1
        }
    fi
    # A daemon that was running already keeps the default printer it has, if any.
    if [[ -z $QIM_CUPSD_PID ]] &&
        qim_host timeout 10 lpstat -d 2>/dev/null | grep -q 'system default destination:'; then
        return 0
    fi
    qim_host timeout 10 lpadmin -d "$QIM_PRINTER" >/dev/null 2>&1 || {
        echo "cups: cannot make $QIM_PRINTER the default printer" >&2
        return 1
    }
}

qim_cups_stop() {
    [[ -n $QIM_CUPSD_PID ]] || return 0
    kill "$QIM_CUPSD_PID" 2>/dev/null || true
    wait "$QIM_CUPSD_PID" 2>/dev/null || true
    QIM_CUPSD_PID=
}
