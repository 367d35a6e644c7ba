#!/usr/bin/env bash
# The calculator on a real (virtual) X display: one window titled "Quorvel" whose outer
# size, frame included, is 284 x 258, and whose window class (WM_CLASS, read with xprop)
# is the one the desktop entry names in StartupWMClass, so that a dock ties the running
# window to the entry's icon and groups it with its launcher.
# Usage: window_on_x11.sh <path to quorvel> <the desktop entry>
set -euo pipefail
quorvel=$1
desktop_entry=$2

# shellcheck source=tests/desktop/app/xvfb.sh
source "$(dirname "$0")/xvfb.sh"

display_file=$(mktemp)
xvfb='' app=''
trap 'kill $app $xvfb 2>/dev/null || true; rm -f "$display_file"' EXIT
quorvel_start_xvfb "$display_file"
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

# WM_CLASS(STRING) = "quorvel", "Quorvel": the instance, then the class.
window_id=$(echo "$info" | awk '{print $1}')
wm_class=$(xprop -id "$window_id" WM_CLASS)
echo "$wm_class"
class=$(echo "$wm_class" | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p')
startup_class=$(sed -n 's/^StartupWMClass=//p' "$desktop_entry")
echo "StartupWMClass of $(basename "$desktop_entry"): ${startup_class:-(none)}"
[ -n "$class" ] || { echo "the window has no WM_CLASS"; exit 1; }
[ "$class" = "$startup_class" ] || {
    echo "the window's class $class is not the desktop entry's StartupWMClass"
    exit 1
}
