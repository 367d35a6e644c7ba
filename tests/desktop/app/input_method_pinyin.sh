#!/usr/bin/env bash
# The input box with a real Chinese input method: fcitx5's pinyin engine, through its Qt 6
# plugin (QT_IM_MODULE=fcitx), on a virtual X display and a D-Bus session of its own.
# input_method_pinyin.py types digits, Enter and the pinyin "nihao" with the keyboard
# (XTest), and reads the box, the count label and the box after Ctrl+Z through AT-SPI.
# Usage: input_method_pinyin.sh <path to quorvel>
# Needs fcitx5 fcitx5-pinyin fcitx5-frontend-qt6 xdotool, and what window_through_atspi.sh
# needs; exits 77 (skipped) when one is missing.
set -euo pipefail
quorvel=$1
here=$(cd "$(dirname "$0")" && pwd)

source "$here/atspi_session.sh"
quorvel_find_atspi
for tool in Xvfb fcitx5 fcitx5-remote xdotool; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
qt_plugins=$(ls /usr/lib/*/qt6/plugins/platforminputcontexts/libfcitx5platforminputcontextplugin.so \
    2>/dev/null || true)
[ -n "$qt_plugins" ] || skip "fcitx5's Qt 6 plugin is not installed (fcitx5-frontend-qt6)"
[ -f /usr/share/fcitx5/inputmethod/pinyin.conf ] || skip "fcitx5-pinyin is not installed"

if [ -z "${QUORVEL_IM_PRIVATE_BUS:-}" ]; then
    export QUORVEL_IM_PRIVATE_BUS=1
    exec dbus-run-session -- "$0" "$@"
fi

work=$(mktemp -d)
xvfb='' bus='' im='' app=''
cleanup() {
    local status=$?
    for pid in $app $im $bus $xvfb; do kill "$pid" 2>/dev/null || true; done
    for pid in $app $im $bus $xvfb; do wait "$pid" 2>/dev/null || true; done
    if [ "$status" -ne 0 ]; then
        for log in quorvel fcitx5; do
            [ -s "$work/$log.log" ] && { echo "--- $log's output:"; tail -n 40 "$work/$log.log"; }
        done
    fi
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime HOME=$work XDG_CONFIG_HOME=$work/config
export XDG_DATA_HOME=$work/data
unset AT_SPI_BUS_ADDRESS WAYLAND_DISPLAY

# One group of two input methods, the keyboard and pinyin, pinyin the one switched to.
mkdir -p "$XDG_CONFIG_HOME/fcitx5"
cat >"$XDG_CONFIG_HOME/fcitx5/profile" <<'PROFILE'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=pinyin

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=pinyin
Layout=

[GroupOrder]
0=Default
PROFILE

# shellcheck source=tests/desktop/app/xvfb.sh
source "$here/xvfb.sh"
quorvel_start_xvfb "$work/display"

"$launcher" --launch-immediately >"$work/bus.log" 2>&1 &
bus=$!
fcitx5 --disable=cloudpinyin,notificationitem,wayland,waylandim,xim >"$work/fcitx5.log" 2>&1 &
im=$!
# Asked for by name before it owns it, the bus would start another fcitx5 of its own.
has_fcitx5() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.fcitx.Fcitx5 2>/dev/null |
        grep -q 'boolean true'
}
for _ in $(seq 400); do
    has_fcitx5 && break
    kill -0 "$im" 2>/dev/null || break
    sleep 0.05
done
has_fcitx5 || { echo "fcitx5 did not start"; exit 1; }

QT_QPA_PLATFORM=xcb QT_IM_MODULE=fcitx QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 \
    "$quorvel" >"$work/quorvel.log" 2>&1 &
app=$!

timeout 110 "$python" "$here/input_method_pinyin.py" "$app"
