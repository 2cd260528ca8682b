#!/usr/bin/env bash
# The run command: installs what is missing, builds, and starts the desktop shell on the embedded
# default (an application server in-process over an SQLite file in the user's data folder).
# Without the desktop shell, or without a display to show it on, it runs the headless shell on the
# demo script instead, which walks a planner's session and prints what the person would see.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

if [[ -x build/bin/objvenda && ( -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ||
      -n "${QT_QPA_PLATFORM:-}" ) ]]; then
  exec build/bin/objvenda "$@"
fi
if [[ -x build/bin/objvenda ]]; then
  echo "No display to show the desktop shell on (DISPLAY and WAYLAND_DISPLAY are unset);" \
       "on a virtual one: xvfb-run -a bash scripts/run.sh" >&2
else
  echo "The desktop shell is not built." >&2
fi
echo "Running the headless shell on the demo script instead: build/bin/objvenda-script shell/script/demo.ovs" >&2
echo >&2
exec build/bin/objvenda-script shell/script/demo.ovs
