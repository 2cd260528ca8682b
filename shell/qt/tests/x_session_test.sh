#!/usr/bin/env bash
# A planner's session with the real objvenda under an X server of its own (Xvfb), driven by real
# X input (xdotool): branch, store and month typed into the filter, a daily target typed in
# Brazilian form and stored, the delete question answered with Enter (nothing is deleted), the
# screen closed and opened again from the "Telas" menu, where a second target is stored, a third
# typed as "1.800" and a refused "1.8000"; then a transfer to every store, its screen closed, and
# the transfer undone from the batch list (Ctrl+B); then the sheet (Ctrl+K), where a cell is typed
# over and a block pasted from the X clipboard and saved. What is stored is read back from the SQLite
# file the embedded server writes. Every step has a time limit; screenshots go to the folder
# given.
#
# usage: x_session_test.sh OBJVENDA X_SCREENSHOT SCREENSHOT_DIR
set -euo pipefail

objvenda=$1
screenshot=$2
shots=$3
mkdir -p "$shots"

for tool in Xvfb xdotool xclip sqlite3; do
  if ! command -v "$tool" >/dev/null; then
    echo "x_session_test: $tool is not installed (scripts/install-deps.sh installs it)" >&2
    exit 1
  fi
done

work=$(mktemp -d)
xvfb_pid=
app_pid=
clip_pid=
cleanup() {
  local rc=$?
  set +e
  if [[ -n $clip_pid ]]; then
    kill "$clip_pid" 2>/dev/null
    wait "$clip_pid" 2>/dev/null
  fi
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
# Waits until no window of that title is left.
await_gone() {
  for _ in $(seq 100); do
    xdotool search --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "the window '$1' stayed open"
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

# A thousands dot: "1.800" is stored as 1800, never as 1,80. The value's column stays selected
# from the row before.
x key Insert
x type --delay 40 "1.800"
x key Return
await_db "$(value_of 2026-03-18)" 1800.0 "the target of day 18 typed as 1.800"
# A dot that groups no thousands is refused with an error, and nothing is stored.
x key Insert
x type --delay 40 "1.8000"
x key Return
timeout 10 xdotool search --sync --name '^Erro$' >/dev/null || fail "1.8000 was not refused"
shot x-session-refused-number.png
x key Return
await_gone Erro
x key Escape
await_db "$days" 18 "after the refused 1.8000"

# The transfer: March 1-15 of store 12 to May 1-15 of every store of every branch (the
# destination it starts with). The screen's line says how far it reaches before Ctrl+Enter.
stores=$(sqlite3 -readonly "$db" "SELECT COUNT(*) FROM LOJA")
branches=$(sqlite3 -readonly "$db" "SELECT COUNT(DISTINCT CDFILIAL) FROM LOJA")
may="SELECT COUNT(*) FROM METAVNDLOJA WHERE DTMETAVNDLOJ BETWEEN '2026-05-01' AND '2026-05-15'"
x key ctrl+t
x type --delay 40 "1"
x key Tab
x type --delay 40 "12"
x key Tab
x type --delay 40 "01032026"
x key Tab
x type --delay 40 "15032026"
# Past the destination's branch and store choices to the destination period.
x key Tab Tab Tab Tab Tab
x type --delay 40 "01052026"
x key Tab
x type --delay 40 "15052026"
x key Tab
shot x-session-transfer-scope.png
x key ctrl+Return
timeout 20 xdotool search --sync --name '^Confirmação$' >/dev/null ||
  fail "the transfer did not end with its question (stores $stores, branches $branches)"
x key alt+n
await_gone Confirmação
await_db "$may" $((stores * 15)) "May after the transfer to $stores stores"

# The transfer screen is closed; the batch list undoes the transfer: Enter alone keeps it,
# "Sim" removes every row it wrote.
x key ctrl+b
sleep 1
shot x-session-batches.png
x key ctrl+Return
timeout 10 xdotool search --sync --name '^Confirmação$' >/dev/null ||
  fail "the batch list asked nothing before undoing"
x key Return
await_gone Confirmação
await_db "$may" $((stores * 15)) "May after Enter at the undo question"
x key ctrl+Return
timeout 10 xdotool search --sync --name '^Confirmação$' >/dev/null ||
  fail "the batch list asked nothing the second time"
x key alt+s
await_gone Confirmação
await_db "$may" 0 "May after the batch list undid the transfer"
timeout 10 xdotool search --sync --name '^Informação$' >/dev/null ||
  fail "the undo said nothing"
x key Return

# Back on the sales-target screen once the batch list is closed: its activate rule takes the
# shell's branch again (none here), so the filter is typed anew. Then Ctrl+Tab goes to the
# product tab (not to another window); Tab enters its grid, where a product target is typed and
# posted.
x key ctrl+F4
sleep 1
fill_filter
x key ctrl+Tab
x key Tab Insert
x type --delay 40 "0101002"
x key Tab
x type --delay 40 "25"
x key Return
await_db "SELECT QTOBJPRODVENDA FROM METAVNDPRODLOJA WHERE CDFILIAL = '0001' AND CDLOJA = '12' \
AND CDPRODUTO = '0101002'" 25.0 "the product target typed after Ctrl+Tab"
shot x-session-product-tab.png

# The sheet (Ctrl+K) opens on the sales-target screen's month; Ctrl+Enter loads every store, the
# first store's first day takes the keyboard. A value typed over it in Brazilian form, Enter moves
# down; a block pasted from the X clipboard as a spreadsheet puts it there; Ctrl+S saves.
x key ctrl+k
sleep 1
x key ctrl+Return
sleep 1
x type --delay 40 "2.500,5"
x key Return
printf '10\t20\r\n30\t40\r\n' | xclip -selection clipboard -loops 10 &
clip_pid=$!
sleep 0.5
x key ctrl+v
shot x-session-sheet-pasted.png
x key ctrl+s
timeout 20 xdotool search --sync --name '^Informação$' >/dev/null || fail "the sheet was not saved"
x key Return
# The stores in key order: 0001/1, then 0001/10 and 0001/11.
march() {
  echo "SELECT group_concat(CDLOJA || '@' || substr(DTMETAVNDLOJ, 9) || '=' || VRMETAVNDLOJ, ' ') \
FROM (SELECT * FROM METAVNDLOJA WHERE CDFILIAL = '0001' AND ((CDLOJA = '1' \
AND DTMETAVNDLOJ = '2026-03-01') OR (CDLOJA IN ('10', '11') \
AND DTMETAVNDLOJ BETWEEN '2026-03-01' AND '2026-03-02')) ORDER BY CDLOJA, DTMETAVNDLOJ)"
}
await_db "$(march)" "1@01=2500.5 10@01=10.0 10@02=20.0 11@01=30.0 11@02=40.0" \
  "the sheet's typed cell and pasted block"

kill -0 "$app_pid" 2>/dev/null || fail "objvenda is no longer running"
echo "x_session_test: the planner's session held (targets of days 16 to 18 stored, 1.8000 refused, nothing deleted, the transfer undone from the batch list, a product target typed after Ctrl+Tab, a sheet cell typed over and a block pasted and saved)"
