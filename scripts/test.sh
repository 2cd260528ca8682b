#!/usr/bin/env bash
# The test command: installs what is missing, builds everything twice (plain, and with address and
# undefined-behaviour sanitizers), brings up a private PostgreSQL and runs every test with CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/install-deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

pgdir=$(mktemp -d /tmp/objv-pg.XXXXXX)
chmod 755 "$pgdir"
cleanup() { bash "$root/scripts/pg-cluster.sh" stop "$pgdir"; }
trap cleanup EXIT
OBJV_TEST_PG=$(bash scripts/pg-cluster.sh start "$pgdir")
export OBJV_TEST_PG
echo "PostgreSQL for the tests: $OBJV_TEST_PG"

status=0
run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 600) || status=1
}

echo "== plain build"
run_suite build
echo "== sanitizer build (address, undefined)"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite build-asan -DOBJV_SANITIZE=ON -DOBJV_WITH_BENCH=OFF
exit $status
