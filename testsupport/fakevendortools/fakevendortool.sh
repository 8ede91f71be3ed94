#!/bin/sh
# A stand-in for a database vendor's client tool: the tests copy it under
# the tool's program name into the folder where the tool is looked for.
# Started, it appends one line to the file $KX_FAKEVENDOR_LOG: its working
# folder, its own path and each argument, separated by tabs, and exits as
# a tool the user closes at once would.
log="${KX_FAKEVENDOR_LOG:-}"
[ -n "$log" ] || exit 2
line="$(pwd -P)	$0"
for a in "$@"; do line="$line	$a"; done
printf '%s\n' "$line" >> "$log"
