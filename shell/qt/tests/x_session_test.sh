#!/usr/bin/env bash
# A planner's session with the real objvenda under an X server of its own (Xvfb), driven by real
# X input (xdotool): branch, store and month typed into the filter, a daily target typed in
# Brazilian form and stored, the delete question answered with Enter (nothing is deleted), the
# screen closed and opened again from the "Telas" menu, where a second target is stored. What is
# stored is read back from the SQLite file the embedded server writes. Every step has a time
# limit; screenshots go to the folder given.
#
# usage: x_session_test.sh OBJVENDA X_SCREENSHOT SCREENSHOT_DIR
set -euo pipefail

objvenda=$1
screenshot=$2
shots=$3
mkdir -p "$shots"

for tool in Xvfb xdotool sqlite3; do
  if ! command -v "$tool" >/dev/null; then
    echo "x_session_test: $tool is not installed (scripts/install-deps.sh installs it)" >&2
    exit 1
  fi
done

work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
  local rc=$?
  set +e
  if [[ -n $app_pid ]]; then
    kill "$app_pid" 2>/dev/null
    wait "$app_pid" 2>/dev/null
  fi
  if [[ -n $xvfb_pid ]]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$work"
  exit "$rc"
}
trap cleanup EXIT

fail() {
  echo "x_session_test: $*" >&2
  if [[ -f $work/app.err ]]; then
    echo "--- objvenda's standard error:" >&2
    cat "$work/app.err" >&2
  fi
  "$screenshot" "$shots/x-session-failure.png" 2>/dev/null || true
  exit 1
}

# The server picks a free display and writes its number to the pipe.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display=$(timeout 20 head -n1 "$work/display") || fail "Xvfb did not start"
export DISPLAY=":$display"
export QT_QPA_PLATFORM=xcb
# A home of its own: a fresh database with the demo data, and no configuration of the user's.
export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p -m 700 "$HOME" "$XDG_RUNTIME_DIR"
unset OBJV_SERVER OBJV_DB OBJV_BRANCH OBJV_BRANCH_NAME OBJV_SINGLE_BRANCH OBJV_CONFIG
db=$XDG_DATA_HOME/objvenda/objvenda.db

"$objvenda" >"$work/app.out" 2>"$work/app.err" &
app_pid=$!

wid=$(timeout 30 xdotool search --sync --name '^objvenda$' | head -n1) ||
  fail "the main window did not appear"
timeout 10 xdotool windowfocus --sync "$wid" || fail "the main window did not take the focus"

x() { timeout 10 xdotool "$@" || fail "xdotool $* did not finish"; }
shot() { timeout 20 "$screenshot" "$shots/$1" || fail "no screenshot $1"; }
# Waits until the query on the database gives the expected answer.
await_db() {
  local query=$1 expected=$2 what=$3 got=
  for _ in $(seq 100); do
    got=$(sqlite3 -readonly "$db" "$query" 2>/dev/null || true)
    [[ $got == "$expected" ]] && return 0
    sleep 0.1
  done
  fail "$what: the database holds '$got', not '$expected'"
}
days="SELECT COUNT(*) FROM METAVNDLOJA WHERE CDFILIAL = '0001' AND CDLOJA = '12'"
value_of() {
  echo "SELECT VRMETAVNDLOJ FROM METAVNDLOJA WHERE CDFILIAL = '0001' AND CDLOJA = '12' \
AND DTMETAVNDLOJ = '$1'"
}

# The demo database is written on the first start: fifteen days of March for store 12.
await_db "$days" 15 "the demo data"

# The filter, moving on with Enter; then Tab to the tab page and into the daily grid.
fill_filter() {
  x type --delay 40 "1"
  x key Return
  x type --delay 40 "12"
  x key Return
  x type --delay 40 "032026"
  x key Return Tab
}
fill_filter
# A new row: the suggested day, then the value typed in Brazilian form and posted with Enter.
x key Insert Tab
x type --delay 40 "1.725,50"
x key Return
await_db "$(value_of 2026-03-16)" 1725.5 "the target of day 16"
shot x-session-daily.png

# The delete question answered with Enter: its default is "Não", nothing is deleted.
x key ctrl+Delete
question=$(timeout 10 xdotool search --sync --name '^Confirmação$' | head -n1) ||
  fail "the delete question did not appear"
shot x-session-delete-question.png
x key Return
for _ in $(seq 100); do
  xdotool search --name '^Confirmação$' >/dev/null 2>&1 || break
  sleep 0.1
done
xdotool search --name '^Confirmação$' >/dev/null 2>&1 && fail "Enter did not answer the question"
await_db "$days" 16 "after the delete question"

# Closed, then opened again from the "Telas" menu; the screen works as before.
x key ctrl+F4
x key alt+t 1
fill_filter
x key Insert Tab
x type --delay 40 "1800"
x key Return
await_db "$(value_of 2026-03-17)" 1800.0 "the target of day 17 on the reopened screen"
await_db "$days" 17 "after the reopened screen's target"
shot x-session-reopened.png

# Ctrl+Tab goes to the product tab (not to another window); Tab enters its grid, where a
# product target is typed and posted.
x key ctrl+Tab
x key Tab Insert
x type --delay 40 "0101002"
x key Tab
x type --delay 40 "25"
x key Return
await_db "SELECT QTOBJPRODVENDA FROM METAVNDPRODLOJA WHERE CDFILIAL = '0001' AND CDLOJA = '12' \
AND CDPRODUTO = '0101002'" 25.0 "the product target typed after Ctrl+Tab"
shot x-session-product-tab.png

kill -0 "$app_pid" 2>/dev/null || fail "objvenda is no longer running"
echo "x_session_test: the planner's session held (targets of days 16 and 17 stored, nothing deleted, a product target typed after Ctrl+Tab)"
