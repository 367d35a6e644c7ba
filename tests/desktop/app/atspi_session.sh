# Sourced by the checks that drive quorvel through AT-SPI: finds what every such check needs,
# or ends the check as skipped (exit 77) naming the package that is missing. Sets $python
# (the interpreter that has pyatspi) and $launcher (AT-SPI's bus launcher).

skip() {
    echo "skipped: $*"
    exit 77
}

quorvel_find_atspi() {
    # Debian's pyatspi belongs to the system's interpreter, not to one earlier on PATH.
    python=/usr/bin/python3
    [ -x "$python" ] || python=$(command -v python3 || true)
    [ -n "$python" ] || skip "no python3"
    "$python" -c 'import pyatspi' 2>/dev/null || skip "pyatspi is not installed (python3-pyatspi)"
    command -v dbus-run-session >/dev/null || skip "dbus-run-session is not installed (dbus-daemon)"
    command -v dbus-send >/dev/null || skip "dbus-send is not installed (dbus-bin)"
    launcher=
    for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
        [ -x "$candidate" ] && launcher=$candidate && break
    done
    [ -n "$launcher" ] || skip "at-spi-bus-launcher is not installed (at-spi2-core)"
}
