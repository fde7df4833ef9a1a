#!/bin/sh
# The student's browser as far as the MTN payment goes, put on the PATH as the system's URL
# opener: it fetches the page it is given (trusting the stand-in's authority), takes the "qiro:"
# link the page shows once the payment went through, and opens it, which starts the program with
# the link. QIRO_TEST_BROWSER_CA, QIRO_TEST_BROWSER_LOG and QIRO_TEST_PROGRAM come from the test.
page=$(curl --silent --show-error --fail --cacert "$QIRO_TEST_BROWSER_CA" "$1") || exit 1
link=$(printf '%s' "$page" | grep -o 'qiro://[^"<> ]*' | head -n 1)
[ -n "$link" ] || exit 1
printf '%s\n' "$1" >>"$QIRO_TEST_BROWSER_LOG"
exec "$QIRO_TEST_PROGRAM" "$link"
