#!/usr/bin/env bash
# A private PostgreSQL cluster for the tests: start DIR prints a connection URL, stop DIR ends it.
# It runs as the 'postgres' user when started as root (initdb refuses root) on 127.0.0.1 and a
# port nobody listens on.
set -euo pipefail

cmd=${1:?start|stop}
dir=${2:?directory}
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bindir/initdb" ] || { echo "PostgreSQL server binaries not found" >&2; exit 1; }

as_pg() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

port_free() {
  ! (exec 3<>/dev/tcp/127.0.0.1/"$1") 2>/dev/null
}

case "$cmd" in
start)
  mkdir -p "$dir"
  [ "$(id -u)" -eq 0 ] && chown postgres:postgres "$dir"
  as_pg "$bindir/initdb" -D "$dir/data" -U objv --auth=trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1
  for _ in $(seq 1 50); do
    port=$((20000 + RANDOM % 30000))
    port_free "$port" || continue
    if as_pg "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
         -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c max_connections=300 -c fsync=off" start >/dev/null; then
      echo "postgresql://objv@127.0.0.1:$port/postgres"
      exit 0
    fi
  done
  echo "could not start PostgreSQL" >&2
  exit 1
  ;;
stop)
  [ -d "$dir/data" ] && as_pg "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
  rm -rf "$dir"
  ;;
*)
  echo "usage: $0 start|stop DIR" >&2
  exit 2
  ;;
esac
