#!/bin/sh
# A program's --help fits an 80-column terminal: no line wider than 79 columns, as wc -L
# measures them in a UTF-8 locale (a Chinese character takes two columns, a tab goes on to the
# next multiple of 8). Usage: help_width.sh PROGRAM LOCALE...; the help is printed in each
# LOCALE (LC_ALL) in turn, and each one's width is printed.
program=$1
shift
status=0
for locale; do
    help=$(LC_ALL=$locale "$program" --help) || { echo "$locale: --help failed"; status=1; }
    width=$(printf '%s\n' "$help" | LC_ALL=C.UTF-8 wc -L)
    echo "$locale: $width columns"
    if [ "$width" -gt 79 ]; then
        printf '%s\n' "$help" | while IFS= read -r line; do
            [ "$(printf '%s\n' "$line" | LC_ALL=C.UTF-8 wc -L)" -gt 79 ] && echo "  too wide: $line"
        done
        status=1
    fi
done
exit $status
