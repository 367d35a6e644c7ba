#!/usr/bin/env bash
# The calculator on a real (virtual) X display: one window titled "Quorvel" whose outer
# size, frame included, is 284 x 258. Usage: window_on_x11.sh <path to quorvel>
set -euo pipefail
quorvel=$1

# Xvfb picks a free display itself and names it once it accepts connections.
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb=$!
app=
trap 'kill $app $xvfb 2>/dev/null || true; rm -f "$display_file"' EXIT
display=
for _ in $(seq 200); do
    display=$(head -n 1 "$display_file")
    [ -n "$display" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.05
done
[ -n "$display" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=:$display
# The X11 plugin, also where the environment asks every Qt program for another platform
# (QT_QPA_PLATFORM=offscreen, as CI setups often export).
export QT_QPA_PLATFORM=xcb

"$quorvel" >/dev/null 2>&1 &
app=$!
info=
# A sanitizer build on a busy machine takes seconds to open its window.
for _ in $(seq 600); do
    info=$(xwininfo -root -tree | grep '"Quorvel": ("quorvel"' || true)
    [ -n "$info" ] && break
    sleep 0.1
done
echo "window: $info"
[ -n "$info" ] || { echo "no window titled Quorvel appeared"; exit 1; }
[ "$(echo "$info" | wc -l)" -eq 1 ] || { echo "more than one Quorvel window"; exit 1; }
echo "$info" | grep -q ' 284x258+' || { echo "outer size is not 284x258"; exit 1; }
echo "$info" | grep -q '+370+255' || { echo "not centred on the 1024x768 screen"; exit 1; }
