#!/usr/bin/env bash
# objvenda-server as a process: flags, a call over plain HTTP, the per-address connection limit,
# the log line, a clean stop on SIGTERM.
set -euo pipefail
server=${1:?path to objvenda-server}
dir=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$dir"' EXIT

# An unknown disk-wait setting is refused before anything is opened.
status=0
"$server" --listen 127.0.0.1:0 --db "sqlite:$dir/objvenda.db" --sqlite-synchronous sempre \
  >"$dir/refused" 2>&1 || status=$?
[ "$status" -ne 0 ] || { echo "a bad --sqlite-synchronous was accepted"; exit 1; }
grep -q 'use normal ou full' "$dir/refused" || { echo "unclear refusal:"; cat "$dir/refused"; exit 1; }
[ ! -e "$dir/objvenda.db" ] || { echo "the database was opened despite the refusal"; exit 1; }

"$server" --listen 127.0.0.1:0 --db "sqlite:$dir/objvenda.db" --init --seed demo --threads 2 \
  --sqlite-synchronous full --max-connections-per-address 1 2>"$dir/log" &
pid=$!
port=
for _ in $(seq 1 100); do
  port=$(sed -n 's|.*ouvindo em http://127\.0\.0\.1:\([0-9]*\),.*|\1|p' "$dir/log")
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "the server did not start:"; cat "$dir/log"; exit 1; }

body='{"jsonrpc":"2.0","id":1,"method":"getSugereDia","params":["0001","1","2026-03-01","2026-03-31"]}'
exec 3<>"/dev/tcp/127.0.0.1/$port"
printf 'POST /Vnd06800.rdmObjtVenda HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: %d\r\nConnection: close\r\n\r\n%s' \
  "${#body}" "$body" >&3
reply=$(cat <&3)
exec 3<&-
grep -q '"rows":\[\["2026-03-01"\],\["2026-03-02"\],\["2026-03-03"\],\["2026-03-04"\],\["2026-03-05"\]\]' <<<"$reply" \
  || { echo "unexpected reply: $reply"; exit 1; }

# One connection of this address at a time: while one is sending a body, a second is told why.
# (Until the server has let the call above go, the first of them may be the one refused.)
refused=
for _ in $(seq 1 50); do
  exec 4<>"/dev/tcp/127.0.0.1/$port"
  printf 'POST /Vnd06800.rdmObjtVenda HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{' >&4
  sleep 0.05
  exec 3<>"/dev/tcp/127.0.0.1/$port"
  printf 'POST /Vnd06800.rdmObjtVenda HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: %d\r\nConnection: close\r\n\r\n%s' \
    "${#body}" "$body" >&3
  refused=$(timeout 5 cat <&3 || true)
  exec 3<&- 4<&-
  grep -q '^HTTP/1.1 503' <<<"$refused" && break
done
grep -q 'conexões abertas demais deste endereço' <<<"$refused" \
  || { echo "a second connection of the address was not refused: $refused"; exit 1; }

kill -TERM "$pid"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || { echo "exit status $status"; cat "$dir/log"; exit 1; }
grep -Eq 'getSugereDia [0-9]+\.[0-9]{2} ms ok$' "$dir/log" || { echo "no call line:"; cat "$dir/log"; exit 1; }
grep -q 'parado' "$dir/log" || { echo "no clean stop:"; cat "$dir/log"; exit 1; }
if grep -q '2026-03' "$dir/log"; then echo "arguments reached the log:"; cat "$dir/log"; exit 1; fi

# The database from the environment, where the process list does not show it; the file is the
# owner's only, whatever the umask.
umask 022
OBJV_DB="sqlite:$dir/env.db" "$server" --listen 127.0.0.1:0 --init 2>"$dir/env.log" &
pid=$!
for _ in $(seq 1 100); do
  grep -q 'ouvindo em' "$dir/env.log" && break
  sleep 0.1
done
grep -q "banco sqlite:$dir/env.db" "$dir/env.log" || { echo "OBJV_DB not used:"; cat "$dir/env.log"; exit 1; }
[ "$(stat -c %a "$dir/env.db")" = 600 ] || { echo "database mode $(stat -c %a "$dir/env.db")"; exit 1; }
kill -TERM "$pid"
wait "$pid" || true
if grep -q 'aviso\|warn' "$dir/env.log"; then echo "warned without a password:"; cat "$dir/env.log"; exit 1; fi

# A password on the command line still works, with a warning that never repeats it.
status=0
"$server" export "$dir/x.csv" --db 'postgresql://planner:s3cr3t@127.0.0.1:1/objv' \
  --from 2026-03-01 --to 2026-03-31 >"$dir/pw.out" 2>"$dir/pw.err" || status=$?
[ "$status" -ne 0 ] || { echo "an export from a closed port succeeded"; exit 1; }
grep -q 'aparece na lista de processos' "$dir/pw.err" || { echo "no warning:"; cat "$dir/pw.err"; exit 1; }
if grep -q 's3cr3t' "$dir/pw.err" "$dir/pw.out"; then echo "the password was shown:"; cat "$dir/pw.err"; exit 1; fi
echo "ok"
