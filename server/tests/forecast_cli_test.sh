#!/usr/bin/env bash
# objvenda-server's planning commands from the command line on a real database: regions kept
# and listed, a refusal on stderr with status 1, and the backtest over a store's actual sales.
set -euo pipefail
server=${1:?path to objvenda-server}
dir=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$dir"' EXIT
db="sqlite:$dir/objvenda.db"
fail() { echo "FAIL: $*"; exit 1; }
source "$(dirname "$0")/start_server.sh"

# The schema and the demo chain, by the server itself.
start_server "$dir/log" --db "$db" --init --seed demo --threads 1 || fail "the server did not start"
kill "$pid"; wait "$pid" 2>/dev/null || true; pid=

branches=$(sqlite3 "$dir/objvenda.db" "SELECT CDFILIAL FROM FILIAL ORDER BY CDFILIAL LIMIT 2")
first=$(echo "$branches" | sed -n 1p)
second=$(echo "$branches" | sed -n 2p)
[ -n "$second" ] || fail "the demo chain has fewer than two branches"

"$server" region add SUL --name "Região Sul" --db "$db" >/dev/null || fail "region add"
"$server" region add NORTE --name "Região Norte" --db "$db" >/dev/null || fail "region add"
"$server" region branches SUL --branches "$first;$second" --db "$db" >/dev/null || fail "branches"
if "$server" region branches NORTE --branches "$second" --db "$db" 2>"$dir/err"; then
  fail "a branch in two regions"
fi
grep -qx "Filial $second já pertence a outra região." "$dir/err" || fail "no refusal: $(cat "$dir/err")"
"$server" region remove NORTE --db "$db" >/dev/null || fail "region remove"
[ "$("$server" region list --db "$db")" = "SUL	Região Sul	$first;$second" ] \
  || fail "list: $("$server" region list --db "$db")"

# Events from a file: all or none, then listed.
printf 'filial;loja;início;fim;efeito;descrição\n%s;;2026-06-24;2026-06-24;-100;São João\n' "$first" >"$dir/ev.csv"
printf '%s;;2026-07-01;2026-06-30;10;Ao contrário\n' "$second" >>"$dir/ev.csv"
if "$server" event import "$dir/ev.csv" --db "$db" 2>"$dir/err"; then fail "a reversed event imported"; fi
grep -qx "Linha 3: O último dia do evento é anterior ao primeiro." "$dir/err" || fail "no refusal: $(cat "$dir/err")"
[ -z "$("$server" event list --db "$db")" ] || fail "a refused import left events"
head -2 "$dir/ev.csv" >"$dir/ok.csv"
[ "$("$server" event import "$dir/ok.csv" --db "$db")" = "1 evento(s) importado(s)" ] || fail "import"
"$server" event list --db "$db" | grep -q "	$first	\*	2026-06-24	2026-06-24	-100	São João$" \
  || fail "event list: $("$server" event list --db "$db")"

# The demo chain comes with two years of sales: first a database without any.
sqlite3 "$dir/objvenda.db" "DELETE FROM VNDREALLOJA"
if "$server" backtest --months 1 --db "$db" 2>"$dir/err"; then fail "a backtest without sales"; fi
grep -qx "Nenhuma venda realizada em VNDREALLOJA." "$dir/err" || fail "no refusal: $(cat "$dir/err")"

# Two years and a month of one store at 100 a day, 110 in its last month: a year back by
# weekday is 10 off every day of January 2025 (310 / 3410).
store=$(sqlite3 "$dir/objvenda.db" "SELECT CDLOJA FROM LOJA WHERE CDFILIAL = '$first' ORDER BY CDLOJA LIMIT 1")
sqlite3 "$dir/objvenda.db" "WITH RECURSIVE N(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM N WHERE I < 760)
  INSERT INTO VNDREALLOJA (CDFILIAL, CDLOJA, DTVNDREAL, VRVNDREAL)
  SELECT '$first', '$store', date('2023-01-02', '+' || I || ' days'),
         CASE WHEN date('2023-01-02', '+' || I || ' days') >= '2025-01-01' THEN 110 ELSE 100 END
  FROM N"
"$server" backtest --months 1 --db "$db" >"$dir/out" || fail "backtest: $(cat "$dir/out")"
head -1 "$dir/out" | grep -qx "Backtest de 1 mês(es), 2025-01 a 2025-01: WAPE por método" \
  || fail "heading: $(cat "$dir/out")"
grep -q "^$first/$store	1	9,09 %	9,09 %	" "$dir/out" || fail "store line: $(cat "$dir/out")"
grep -q "^total	1	9,09 %	" "$dir/out" || fail "total line: $(cat "$dir/out")"
echo "ok"
