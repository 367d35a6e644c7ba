#!/usr/bin/env bash
# The calculator as a screen reader meets it: the real quorvel on a virtual X display, its
# controls reached through AT-SPI on a D-Bus session of its own, by
# window_through_atspi.py, which ends by closing the window; quorvel must then exit with 0.
# Usage: window_through_atspi.sh <path to quorvel>
# Exits 77 (skipped) when the X server, D-Bus, AT-SPI or pyatspi is not installed.
set -euo pipefail
quorvel=$1
here=$(cd "$(dirname "$0")" && pwd)

skip() {
    echo "skipped: $*"
    exit 77
}
# Debian's pyatspi belongs to the system's interpreter, not to one earlier on PATH.
python=/usr/bin/python3
[ -x "$python" ] || python=$(command -v python3 || true)
[ -n "$python" ] || skip "no python3"
"$python" -c 'import pyatspi' 2>/dev/null || skip "pyatspi is not installed (python3-pyatspi)"
command -v Xvfb >/dev/null || skip "Xvfb is not installed (xvfb)"
command -v dbus-run-session >/dev/null || skip "dbus-run-session is not installed (dbus-daemon)"
command -v dbus-send >/dev/null || skip "dbus-send is not installed (dbus-bin)"
launcher=
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
    [ -x "$candidate" ] && launcher=$candidate && break
done
[ -n "$launcher" ] || skip "at-spi-bus-launcher is not installed (at-spi2-core)"

# Everything below runs on a session bus of its own, which ends with this script, so the
# check neither sees nor disturbs a desktop session the machine may have.
if [ -z "${QUORVEL_ATSPI_PRIVATE_BUS:-}" ]; then
    export QUORVEL_ATSPI_PRIVATE_BUS=1
    exec dbus-run-session -- "$0" "$@"
fi

work=$(mktemp -d)
xvfb='' bus='' app=''
cleanup() {
    local status=$?
    for pid in $app $bus $xvfb; do kill "$pid" 2>/dev/null || true; done
    for pid in $app $bus $xvfb; do wait "$pid" 2>/dev/null || true; done
    if [ "$status" -ne 0 ] && [ -s "$work/quorvel.log" ]; then
        echo "--- quorvel's output:"
        cat "$work/quorvel.log"
    fi
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# Sockets and runtime files stay in the scratch folder; no address from outside is used.
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime
unset AT_SPI_BUS_ADDRESS WAYLAND_DISPLAY

# shellcheck source=tests/desktop/app/xvfb.sh
source "$here/xvfb.sh"
quorvel_start_xvfb "$work/display"

# The accessibility bus, as a desktop session starts it; its registry starts on demand.
"$launcher" --launch-immediately >"$work/bus.log" 2>&1 &
bus=$!
for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null |
        grep -q 'boolean true' && break
    kill -0 "$bus" 2>/dev/null || break
    sleep 0.05
done
kill -0 "$bus" 2>/dev/null || { echo "at-spi-bus-launcher did not start:"; cat "$work/bus.log"; exit 1; }

# X11 explicitly, also where the environment asks every Qt program for another platform
# (QT_QPA_PLATFORM=offscreen, as CI setups often export); accessibility on without a
# desktop setting that enables it.
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 \
    "$quorvel" >"$work/quorvel.log" 2>&1 &
app=$!

timeout 110 "$python" "$here/window_through_atspi.py" "$app"
status=0
wait "$app" || status=$?
app=''
[ "$status" -eq 0 ] || { echo "quorvel exited with $status"; exit 1; }
echo "quorvel exited with 0"
