#!/usr/bin/env bash
# Installs what is needed, builds, and starts the host with every built
# package loaded.  Without a display it prints the host's report; with
# KX_XVFB=1 it opens the window under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh ci kx_runtime
bash scripts/install-vevizeriv-defaults.sh
exec build/ci/bin/kpxhost --packages build/ci/bin/packages "$@"
