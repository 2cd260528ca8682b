#!/usr/bin/env bash
# The test command: installs what is missing, builds everything twice (plain, and with address and
# undefined-behaviour sanitizers), brings up a private PostgreSQL and a private Firebird server and
# runs every test with CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/install-deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

pgdir=$(mktemp -d /tmp/objv-pg.XXXXXX)
fbdir=$(mktemp -d /tmp/objv-fb.XXXXXX)
chmod 755 "$pgdir"
cleanup() {
  bash "$root/scripts/pg-cluster.sh" stop "$pgdir"
  bash "$root/scripts/fb-server.sh" stop "$fbdir"
}
trap cleanup EXIT
OBJV_TEST_PG=$(bash scripts/pg-cluster.sh start "$pgdir")
export OBJV_TEST_PG
echo "PostgreSQL for the tests: $OBJV_TEST_PG"
OBJV_TEST_FB=$(bash scripts/fb-server.sh start "$fbdir")
export OBJV_TEST_FB
echo "Firebird for the tests: ${OBJV_TEST_FB%%:*}://…@${OBJV_TEST_FB#*@}"

status=0
build_tree() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}
run_tests() {
  local dir=$1; shift
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 600 "$@") || status=1
}

echo "== plain build"
build_tree build
run_tests build
echo "== sanitizer build (address, undefined)"
# Without the Qt shell, whose compilation costs more than its own code is worth checking twice
# on a 2-core machine: its tests run in the plain tree.
build_tree build-asan -DOBJV_SANITIZE=ON -DOBJV_WITH_BENCH=OFF -DOBJV_WITH_QT=OFF
export UBSAN_OPTIONS=print_stacktrace=1
# The font and text libraries keep caches they never free (scripts/lsan.supp). Tests that load
# and unload the report module leave those libraries' allocations with no module to name, so
# suppressions cannot match them: those tests run with every address and undefined-behaviour
# check but without the leak check.
unloads_fonts='report_session|context_from_the_filter|CtrlPDoesWhatThePrintButtonDoes|ReportPreviewWindow|LayoutAtScaleFactor'
ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp \
  run_tests build-asan -E "$unloads_fonts"
ASAN_OPTIONS=detect_leaks=0 run_tests build-asan -R "$unloads_fonts"
# libFuzzer needs clang; the installer brings clang-16 (Debian's clang 14 cannot read
# libstdc++ 12's <ranges>). Each target runs for a bounded time from its checked-in seeds.
if command -v clang++-16 >/dev/null; then
  echo "== fuzzing (clang-16, libFuzzer, address and undefined sanitizers)"
  cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-16 \
    -DOBJV_FUZZ=ON -DOBJV_WITH_QT=OFF -DOBJV_WITH_BENCH=OFF >/dev/null
  cmake --build build-fuzz -j "$jobs" --target wire_reply_fuzz wire_request_fuzz server_request_fuzz \
    sheet_reader_fuzz
  (cd build-fuzz && ctest --output-on-failure -L fuzz) || status=1
else
  echo "== fuzzing skipped: clang++-16 not found"
fi
exit $status
