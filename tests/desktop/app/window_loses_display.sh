#!/usr/bin/env bash
# The calculator loses its display while its window is open: the X server ends, or the
# connection is killed as xkill does. quorvel must end with exit code 1 and one line on
# standard error, not with a signal. Usage: window_loses_display.sh <quorvel> <server|connection>
set -euo pipefail
quorvel=$1
how=$2

# shellcheck source=tests/desktop/app/xvfb.sh
source "$(dirname "$0")/xvfb.sh"

work=$(mktemp -d)
xvfb='' app=''
trap 'kill $app $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime
quorvel_start_xvfb "$work/display"
# The X11 plugin, also where the environment asks every Qt program for another platform.
export QT_QPA_PLATFORM=xcb

"$quorvel" >/dev/null 2>"$work/stderr" &
app=$!
window=
# A sanitizer build on a busy machine takes seconds to open its window.
for _ in $(seq 600); do
    window=$(xwininfo -root -tree | awk '/"Quorvel": \("quorvel"/ { print $1; exit }')
    [ -n "$window" ] && break
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
done
[ -n "$window" ] || { echo "no window titled Quorvel appeared"; cat "$work/stderr"; exit 1; }

case $how in
    server) kill "$xvfb" ;;
    connection) xkill -id "$window" >/dev/null ;;
    *) echo "unknown way to lose the display: $how"; exit 2 ;;
esac
status=0
wait "$app" || status=$?
app=''
echo "exit $status"
cat "$work/stderr"
