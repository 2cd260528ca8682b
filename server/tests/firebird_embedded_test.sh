#!/usr/bin/env bash
# A Firebird file opened without a Firebird server serves one process at a time: a second
# objvenda-server on the same file is refused with a message that says what to do instead, and
# the first goes on serving.
set -euo pipefail
server=${1:?path to objvenda-server}
dir=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$dir"' EXIT
export FIREBIRD_LOCK=$dir/lock
mkdir -p "$FIREBIRD_LOCK"

"$server" --listen 127.0.0.1:0 --db "firebird:$dir/metas.fdb" --init --threads 1 2>"$dir/first" &
pid=$!
port=
for _ in $(seq 1 200); do
  port=$(sed -n 's|.*ouvindo em http://127\.0\.0\.1:\([0-9]*\),.*|\1|p' "$dir/first")
  [ -n "$port" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$port" ] || { echo "the first server did not start:"; cat "$dir/first"; exit 1; }

status=0
timeout 60 "$server" --listen 127.0.0.1:0 --db "firebird:$dir/metas.fdb" --threads 1 \
  >"$dir/second" 2>&1 || status=$?
[ "$status" -ne 0 ] && [ "$status" -ne 124 ] || { echo "the second server was not refused ($status):"; cat "$dir/second"; exit 1; }
grep -q 'já está aberto por outro processo' "$dir/second" &&
  grep -q 'use um servidor Firebird' "$dir/second" ||
  { echo "unclear refusal:"; cat "$dir/second"; exit 1; }

body='{"jsonrpc":"2.0","id":1,"method":"getSugereDia","params":["0001","1","2026-03-01","2026-03-31"]}'
exec 3<>"/dev/tcp/127.0.0.1/$port"
printf 'POST /Vnd06800.rdmObjtVenda HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: %d\r\nConnection: close\r\n\r\n%s' \
  "${#body}" "$body" >&3
reply=$(cat <&3)
exec 3<&-
grep -q '"result"' <<<"$reply" || { echo "the first server stopped answering: $reply"; exit 1; }
echo "ok"
