#!/usr/bin/env bash
# The calculator as a screen reader meets it: the real quorvel on a virtual X display, its
# controls reached through AT-SPI on a D-Bus session of its own, by
# window_through_atspi.py, which ends by closing the window; quorvel must then exit with 0.
#
# With "wayland", the same computation in a Wayland session without X: quorvel chooses
# Qt's Wayland platform by itself in a headless weston, and its window's app id (read from
# the protocol log of WAYLAND_DEBUG) must be the desktop entry's id, so that the compositor
# ties the window to the entry's name and icon. The window is then ended by a signal, as no
# key can be typed into a headless compositor from outside.
#
# Usage: window_through_atspi.sh <path to quorvel> [wayland <the desktop entry>]
# Exits 77 (skipped) when the display server, Qt's platform plugin for it, D-Bus, AT-SPI or
# pyatspi is not installed.
set -euo pipefail
quorvel=$1
session=${2:-x11}
desktop_entry=${3:-}
here=$(cd "$(dirname "$0")" && pwd)

source "$here/atspi_session.sh"
quorvel_find_atspi
case $session in
    x11) command -v Xvfb >/dev/null || skip "Xvfb is not installed (xvfb)" ;;
    wayland)
        command -v weston >/dev/null || skip "weston is not installed (weston)"
        plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null ||
                  echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
        [ -e "$plugins/platforms/libqwayland-generic.so" ] ||
            skip "Qt's Wayland platform plugin is not installed (qt6-wayland)"
        [ -f "$desktop_entry" ] || { echo "no desktop entry at '$desktop_entry'"; exit 1; }
        ;;
    *) echo "unknown session '$session'"; exit 2 ;;
esac

# Everything below runs on a session bus of its own, which ends with this script, so the
# check neither sees nor disturbs a desktop session the machine may have.
if [ -z "${QUORVEL_ATSPI_PRIVATE_BUS:-}" ]; then
    export QUORVEL_ATSPI_PRIVATE_BUS=1
    exec dbus-run-session -- "$0" "$@"
fi

work=$(mktemp -d)
xvfb='' weston='' bus='' app=''
cleanup() {
    local status=$?
    for pid in $app $bus $weston $xvfb; do kill "$pid" 2>/dev/null || true; done
    for pid in $app $bus $weston $xvfb; do wait "$pid" 2>/dev/null || true; done
    if [ "$status" -ne 0 ] && [ -s "$work/quorvel.log" ]; then
        echo "--- quorvel's output:"
        grep -v '^\[ *[0-9.]*\] ' "$work/quorvel.log" || true  # without the protocol log
    fi
    if [ "$status" -ne 0 ] && [ -s "$work/weston.log" ]; then
        echo "--- weston's log:"
        cat "$work/weston.log"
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

if [ "$session" = x11 ]; then
    # shellcheck source=tests/desktop/app/xvfb.sh
    source "$here/xvfb.sh"
    quorvel_start_xvfb "$work/display"
else
    unset DISPLAY
    weston --backend=headless-backend.so --socket=quorvel-test --idle-time=0 \
        --log="$work/weston.log" >/dev/null 2>&1 &
    weston=$!
    for _ in $(seq 200); do
        [ -S "$XDG_RUNTIME_DIR/quorvel-test" ] && break
        kill -0 "$weston" 2>/dev/null || break
        sleep 0.05
    done
    [ -S "$XDG_RUNTIME_DIR/quorvel-test" ] || { echo "weston did not start"; exit 1; }
fi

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

# Accessibility on without a desktop setting that enables it.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
if [ "$session" = x11 ]; then
    # X11 explicitly, also where the environment asks every Qt program for another
    # platform (QT_QPA_PLATFORM=offscreen, as CI setups often export).
    QT_QPA_PLATFORM=xcb "$quorvel" >"$work/quorvel.log" 2>&1 &
    app=$!
else
    # A Wayland session as a desktop sets it up; Qt picks its platform from it.
    env -u QT_QPA_PLATFORM XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=quorvel-test \
        WAYLAND_DEBUG=client "$quorvel" >"$work/quorvel.log" 2>&1 &
    app=$!
    timeout 110 "$python" "$here/window_through_atspi.py" "$app" --leave-open
    app_id=$(sed -n 's/.*xdg_toplevel@[0-9]*\.set_app_id("\(.*\)")$/\1/p' "$work/quorvel.log")
    entry_id=$(basename "$desktop_entry" .desktop)
    echo "app id on Wayland: ${app_id:-(none)}; desktop entry: $entry_id"
    [ "$app_id" = "$entry_id" ] || { echo "the app id is not the desktop entry's id"; exit 1; }
    exit 0
fi

timeout 110 "$python" "$here/window_through_atspi.py" "$app"
status=0
wait "$app" || status=$?
app=''
[ "$status" -eq 0 ] || { echo "quorvel exited with $status"; exit 1; }
echo "quorvel exited with 0"
