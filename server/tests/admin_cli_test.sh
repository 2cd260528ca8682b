#!/usr/bin/env bash
# objvenda-server's administration from the command line, against a real server with sign-in:
# user add|passwd|disable|list (passwords from standard input), audit, undo, approve and reopen;
# and the refusal to listen beyond loopback in the clear.
set -euo pipefail
. "$(dirname "$0")/start_server.sh"
server=${1:?path to objvenda-server}
dir=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$dir"' EXIT
db="sqlite:$dir/objvenda.db"
fail() { echo "FAIL: $*"; [ -f "$dir/log" ] && cat "$dir/log"; exit 1; }

# Beyond loopback: refused without sign-in and TLS, allowed with a warning when forced.
if "$server" --listen 0.0.0.0:0 --db "$db" --init 2>"$dir/refused"; then fail "listened on 0.0.0.0"; fi
grep -q "Recusado escutar em 0.0.0.0 sem entrada de usuários e sem TLS" "$dir/refused" \
  || fail "no refusal: $(cat "$dir/refused")"

start_server "$dir/log" --db "$db" --init --seed demo --sign-in --threads 2 \
  || fail "the server did not start"

# POST PATH BODY [TOKEN]: the whole HTTP reply.
post() {
  local auth=
  [ -n "${3:-}" ] && auth="Authorization: Bearer $3"$'\r\n'
  exec 3<>"/dev/tcp/127.0.0.1/$port"
  printf 'POST %s HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n%sContent-Length: %d\r\nConnection: close\r\n\r\n%s' \
    "$1" "$auth" "${#2}" "$2" >&3
  cat <&3
  exec 3<&-
}
token_of() { sed -n 's/.*"token":"\([^"]*\)".*/\1/p'; }
rpc() { printf '{"jsonrpc":"2.0","id":1,"method":"%s","params":%s}' "$1" "$2"; }

printf 'segredo-1\n' | "$server" user add ana --role planejador --branches '0001;0002' --db "$db" >/dev/null
printf 'segredo-2\n' | "$server" user add rui --role leitura --branches 0001 --db "$db" >/dev/null
if printf 'segredo-x\n' | "$server" user add ana --role leitura --db "$db" 2>"$dir/err"; then fail "added ana twice"; fi
grep -q "Usuário já cadastrado: ana." "$dir/err" || fail "no duplicate message: $(cat "$dir/err")"
if printf 'segredo-x\n' | "$server" user add eva --role chefe --db "$db" 2>"$dir/err"; then fail "unknown role"; fi
# Passwords of fewer than 8 characters are refused, on adding a user as on changing one.
if printf '1234567\n' | "$server" user add eva --role leitura --db "$db" 2>"$dir/err"; then fail "short password"; fi
grep -q "A senha deve ter de 8 a 256 caracteres." "$dir/err" || fail "no password message: $(cat "$dir/err")"
if printf 'x\n' | "$server" user passwd rui --db "$db" 2>"$dir/err"; then fail "short new password"; fi
grep -q "A senha deve ter de 8 a 256 caracteres." "$dir/err" || fail "no password message: $(cat "$dir/err")"
list=$("$server" user list --db "$db")
[ "$list" = $'ana\tplanejador\tativo\t0001;0002\nrui\tleitura\tativo\t0001' ] || fail "list: $list"
# The password never reaches the command line or the database in clear.
if grep -aq "segredo-1" "$dir/objvenda.db"*; then fail "a password is stored in clear"; fi

token=$(post /login '{"usuario":"ana","senha":"segredo-1"}' | token_of)
[ -n "$token" ] || fail "ana could not sign in"
reply=$(post /Vnd06800.rdmObjtVenda "$(rpc getSugereDia '["0001","1","2026-03-01","2026-03-31"]')")
grep -q "HTTP/1.1 401" <<<"$reply" || fail "a call without a token was not refused: $reply"
reply=$(post /Vnd06800.rdmObjtVenda "$(rpc getConfMetaVndLoja '["2026-04-01","2026-04-05","0002","F","","1","T","2026-03-01","2026-03-05","0001"]')" "$token")
batch=$(sed -n 's/.*"rows":\[\[60,"\([0-9a-f]*\)"\]\].*/\1/p' <<<"$reply")
[ -n "$batch" ] || fail "no transfer batch: $reply"

audit=$("$server" audit --branch 0002 --store 3 --from 2026-04-01 --to 2026-04-30 --db "$db")
[ "$(wc -l <<<"$audit")" -eq 5 ] || fail "audit: $audit"
grep -q $'\tana\tgetConfMetaVndLoja\tT\t2026-04-01\t-\t-\t800\t'"$batch" <<<"$audit" || fail "audit line: $audit"

undo=$("$server" undo "$batch" --db "$db")
[ "$undo" = "lote $batch desfeito: 60 registros" ] || fail "undo: $undo"
if "$server" undo "$batch" --db "$db" 2>"$dir/err"; then fail "undone twice"; fi
grep -q "Transferência já desfeita." "$dir/err" || fail "second undo: $(cat "$dir/err")"
grep -q $'\tsistema:[^\t]*\tobjvenda-server undo\tD\t2026-04-05' \
  <<<"$("$server" audit --branch 0002 --store 3 --from 2026-04-01 --to 2026-04-30 --db "$db")" \
  || fail "the undo is not audited"

# A month approved from the command line locks it for every caller; reopened with a reason.
approve=$("$server" approve --branch 0002 --month 04/2026 --db "$db")
[ "$approve" = "mês 04/2026 da filial 0002 aprovado" ] || fail "approve: $approve"
if "$server" approve --branch 0002 --month 04/2026 --db "$db" 2>"$dir/err"; then fail "approved twice"; fi
grep -q "Mês 04/2026 da filial 0002 já está aprovado." "$dir/err" || fail "second approve: $(cat "$dir/err")"
if "$server" approve --branch 0002 --month 13/2026 --db "$db" 2>"$dir/err"; then fail "month 13"; fi
grep -q "Mês inválido (esperado MM/AAAA): 13/2026" "$dir/err" || fail "bad month: $(cat "$dir/err")"
transfer=$(rpc getConfMetaVndLoja '["2026-04-01","2026-04-05","0002","F","","1","T","2026-03-01","2026-03-05","0001"]')
grep -q "Mês 04/2026 da filial 0002 aprovado: alterações bloqueadas." \
  <<<"$(post /Vnd06800.rdmObjtVenda "$transfer" "$token")" || fail "a transfer went into an approved month"
if "$server" reopen --branch 0002 --month 04/2026 --db "$db" 2>/dev/null; then fail "reopened without a reason"; fi
reopen=$("$server" reopen --branch 0002 --month 04/2026 --reason "loja 3 reaberta" --db "$db")
[ "$reopen" = "mês 04/2026 da filial 0002 reaberto" ] || fail "reopen: $reopen"
grep -q '"rows":\[\[60,' <<<"$(post /Vnd06800.rdmObjtVenda "$transfer" "$token")" \
  || fail "no transfer after reopening"

printf 'segredo-3\n' | "$server" user passwd ana --db "$db" >/dev/null
grep -q "HTTP/1.1 401" <<<"$(post /Vnd06800.rdmObjtVenda "$(rpc getSugereDia '["0001","1","2026-03-01","2026-03-31"]')" "$token")" \
  || fail "the old session outlived the new password"
[ -n "$(post /login '{"usuario":"ana","senha":"segredo-3"}' | token_of)" ] || fail "new password"
"$server" user disable ana --db "$db" >/dev/null
[ -z "$(post /login '{"usuario":"ana","senha":"segredo-3"}' | token_of)" ] || fail "disabled ana signed in"
grep -q $'ana\tplanejador\tdesativado' <<<"$("$server" user list --db "$db")" || fail "list after disable"
echo "ok"
