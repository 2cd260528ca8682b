#!/usr/bin/env bash
# Runs one script session against an objvenda-server of its own, for a session that needs what
# the in-process server does not offer (sign-in). The session's "# server:" lines give that
# server's options; each "# user: NAME OPTIONS..." line adds a user with `objvenda-server user add
# NAME OPTIONS...`. Every user gets the same password, made up for the run and handed to the
# session as OBJV_PASSWORD, so that no password is written in a script. The server works on a
# fresh SQLite file with the demo data, on a free loopback port. The transcript goes to standard
# output; the exit code is objvenda-script's.
#   script_server_session.sh OBJVENDA-SERVER OBJVENDA-SCRIPT NAME.ovs
set -euo pipefail
server=${1:?objvenda-server} script_shell=${2:?objvenda-script} session=${3:?NAME.ovs}
. "$(dirname "$0")/../server/tests/start_server.sh"
dir=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$dir"' EXIT
db="sqlite:$dir/objvenda.db"

read -r -a server_options <<<"$(sed -n 's/^# server://p' "$session" | tr '\n' ' ')"
if ! start_server "$dir/log" --db "$db" --init --seed demo --threads 2 "${server_options[@]}"; then
  echo "the session's server did not start:" >&2
  cat "$dir/log" >&2
  exit 2
fi
password=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
while read -r name options; do
  read -r -a user_options <<<"$options"
  printf '%s\n' "$password" | "$server" user add "$name" "${user_options[@]}" --db "$db" >/dev/null
done < <(sed -n 's/^# user://p' "$session")

OBJV_PASSWORD=$password "$script_shell" --server "127.0.0.1:$port" --db "$db" "$session"
