#!/bin/sh
# Renders the manual pages as man shows them in a terminal and fails on any formatter warning,
# or where a page does not show a text it should. Each argument after the pages' folder is one
# row: LOCALE|PAGE|TEXT, where TEXT (may be empty) must appear in the page as rendered in that
# locale. A UTF-8 locale renders in UTF-8; the C locale in plain ASCII, as a terminal without
# one gets it. Exits 77 (skipped) where man is not installed.
command -v man >/dev/null || exit 77
pages=$1
shift
status=0
for row; do
    locale=${row%%|*}
    rest=${row#*|}
    page=${rest%%|*}
    text=${rest#*|}
    encoding=
    case $locale in *UTF-8 | *utf8) encoding="-E UTF-8" ;; esac
    # man prints the formatter's warnings on standard error and still succeeds.
    warnings=$(LC_ALL=$locale MANROFFSEQ= MANWIDTH=80 \
               man --warnings $encoding -l "$pages/$page" 2>&1 >/dev/null)
    if [ -n "$warnings" ]; then
        echo "$page in $locale: $warnings"
        status=1
    fi
    # Wide enough that no line break falls inside the text looked for.
    if [ -n "$text" ] && ! LC_ALL=$locale MANROFFSEQ= MANWIDTH=250 \
            man $encoding -l "$pages/$page" 2>/dev/null | grep -qF -- "$text"; then
        echo "$page in $locale does not show: $text"
        status=1
    fi
done
exit $status
