#!/usr/bin/env bash
# Mirrors a tree of 30,000 small files and 4 large files from the stand-in
# agent with the agent client, and pulls the same tree with "rsync -a" from
# an rsync daemon on 127.0.0.1 started here; prints both times (first
# mirror and a mirror with nothing changed), their ratios and the goals.
#   bench/mirror/run.sh [BUILD_DIR] [WORK_DIR] [SMALL_FILES] [LARGE_FILES] [LARGE_MIB]
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build/ci}"
work="${2:-${TMPDIR:-/tmp}/bench-mirror}"
small="${3:-30000}"
large="${4:-4}"
mib="${5:-256}"
cmake --build "$build" --target bench_mirror standinagent >/dev/null
mkdir -p "$work"
work="$(cd "$work" && pwd)"

# The rsync daemon serves the source tree read-only on loopback.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')
conf="$work/rsyncd.conf"
cat > "$conf" <<CONF
use chroot = no
uid = $(id -u)
gid = $(id -g)
pid file = $work/rsyncd.pid
log file = $work/rsyncd.log
[src]
  path = $work/src
  read only = yes
CONF
mkdir -p "$work/src"
rsync --daemon --no-detach --address 127.0.0.1 --port "$port" --config "$conf" &
daemon=$!
trap 'kill "$daemon" 2>/dev/null || true; wait "$daemon" 2>/dev/null || true' EXIT
sleep 0.3
"$build/bin/bench_mirror" "$work" "$build/bin/standinagent" "$port" "$small" "$large" "$mib"
