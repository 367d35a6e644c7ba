# shellcheck shell=bash
# Sourced by the tests that open the real window on a virtual X display.
#
# quorvel_start_xvfb <file>: starts Xvfb on a display it picks itself (written to <file>),
# sets xvfb to its process id and exports DISPLAY once the server accepts connections.
quorvel_start_xvfb() {
    local display_file=$1 display=
    # The file exists before the server starts: the background job opens it for the server
    # only when it gets to run, which may be after the first read below.
    : >"$display_file"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 200); do
        display=$(head -n 1 "$display_file")
        [ -n "$display" ] && break
        kill -0 "$xvfb" 2>/dev/null || break
        sleep 0.05
    done
    [ -n "$display" ] || { echo "Xvfb did not start"; return 1; }
    export DISPLAY=:$display
}
