#!/usr/bin/env bash
# Runs a test executable on a real (virtual) X display: the X11 platform binds keys the
# offscreen one has none for (Ctrl+K, Ctrl+U). Skipped (77) where Xvfb is not installed.
# Usage: on_x11.sh <test executable> [its arguments ...]
set -euo pipefail
command -v Xvfb >/dev/null || { echo "Xvfb is not installed"; exit 77; }

# shellcheck source=tests/desktop/app/xvfb.sh
source "$(dirname "$0")/../../../app/xvfb.sh"

display_file=$(mktemp)
xvfb=''
trap 'kill $xvfb 2>/dev/null || true; rm -f "$display_file"' EXIT
quorvel_start_xvfb "$display_file"
QT_QPA_PLATFORM=xcb "$@"
