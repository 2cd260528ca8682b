#!/usr/bin/env bash
# objvenda-script's "config user" against a real objvenda-server with sign-in: the password is
# read from OBJV_PASSWORD or from the file OBJV_PASSWORD_FILE names; a file that cannot be read
# and a wrong password are clear failures. (A whole signed-in session is the script test
# single_branch_user.ovs.)
set -euo pipefail
. "$(dirname "$0")/../../../server/tests/start_server.sh"
server=${1:?objvenda-server} script_shell=${2:?objvenda-script}
dir=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$dir"' EXIT
db="sqlite:$dir/objvenda.db"
fail() { echo "FAIL: $*"; cat "$dir/log"; exit 1; }

start_server "$dir/log" --db "$db" --init --seed demo --sign-in --threads 2 \
  || fail "the server did not start"
printf 'senha-da-ana\n' | "$server" user add ana --role planejador --branches 0002 --db "$db" >/dev/null

printf 'senha-da-ana\n' >"$dir/password"
if printf 'config user ana\n' | OBJV_PASSWORD_FILE="$dir/nothing" "$script_shell" \
     --server "127.0.0.1:$port" --db "$db" - >"$dir/wrong" 2>&1; then
  fail "signed in without a password file"
fi
grep -q "não foi possível ler a senha" "$dir/wrong" || fail "$(cat "$dir/wrong")"
if printf 'config user ana\n' | OBJV_PASSWORD=errada "$script_shell" \
     --server "127.0.0.1:$port" --db "$db" - >"$dir/wrong" 2>&1; then
  fail "signed in with a wrong password"
fi
grep -q "FAIL line 1: config user: Usuário ou senha inválidos." "$dir/wrong" || fail "$(cat "$dir/wrong")"
printf 'config user ana\n' | OBJV_PASSWORD_FILE="$dir/password" "$script_shell" \
  --server "127.0.0.1:$port" --db "$db" - >"$dir/file" 2>&1 || fail "password file: $(cat "$dir/file")"
printf 'config user ana\n' | OBJV_PASSWORD=senha-da-ana "$script_shell" \
  --server "127.0.0.1:$port" --db "$db" - >"$dir/env" 2>&1 || fail "password variable: $(cat "$dir/env")"
echo "ok"
