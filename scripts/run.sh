#!/usr/bin/env bash
# The run command: installs what is missing, builds, and starts the desktop shell on the embedded
# default (an application server in-process over an SQLite file in the user's data folder).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
echo "The desktop shell is not built yet; nothing to start." >&2
exit 1
