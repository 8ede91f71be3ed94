#!/usr/bin/env bash
# Records the engine's transcript fixtures: every debugging scenario over the
# test debuggees, with Debian's gdb and with our LLDB front end.
#   testsupport/micapture/record.sh [build-dir]
# Writes debugger/nativedebugengine/tests/fixtures/{gdb,lldb}/<scenario>.mi.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/ci}"
bin="$build/bin"
src="$root/testsupport/debuggees"
out="$root/debugger/nativedebugengine/tests/fixtures"
mkdir -p "$out/gdb" "$out/lldb"
for s in threads throwcatch pascal loop crash; do
  prog="$s"; [ "$s" = pascal ] && prog=hello
  "$bin/micapture" "$s" gdb /usr/bin/gdb "$bin/debuggee_$prog" "$src" "$out/gdb/$s.mi"
  "$bin/micapture" "$s" lldb "$root/testsupport/lldbmi/lldbmi.py" "$bin/debuggee_$prog" "$src" "$out/lldb/$s.mi"
done
