#!/bin/sh
# Checks the manual pages with mandoc's linter, a second formatter beside groff: any warning or
# error fails. groff's Chinese settings (.mso zh.tmac, read by groff alone) are a request that
# mandoc skips by design, and are not counted. Exits 77 (skipped) where mandoc is not installed.
command -v mandoc >/dev/null || exit 77
status=0
for page; do
    messages=$(mandoc -T lint -W warning "$page" 2>&1 | grep -v 'skipping insecure request: mso$')
    if [ -n "$messages" ]; then
        echo "$messages"
        status=1
    fi
done
exit $status
