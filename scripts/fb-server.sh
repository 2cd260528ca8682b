#!/usr/bin/env bash
# A private Firebird server for the tests: start DIR prints a connection URL, stop DIR ends it.
#
# The server listens on 127.0.0.1 only, on a port nobody listens on, set through its configuration
# (the command line's -p would listen on every address). Its configuration, security database,
# lock folder and databases all live under DIR, so it shares nothing with a system server. It runs
# as the 'firebird' user when started as root; that user owns DIR/data, where the databases go.
# The SYSDBA password is generated for each run and travels in the URL only.
#
# The URL printed is firebird://SYSDBA:PASSWORD@127.0.0.1:PORT/DIR/data: the folder that holds
# the databases; a database in it is named by appending "/NAME.fdb". FB_CACHE_PAGES sets the
# page cache of each database (8 KiB pages; 2048, 16 MiB, unless told: tests open many small
# databases at once; benchmarks want their tables and indexes to fit).
set -euo pipefail

cmd=${1:?start|stop}
dir=${2:?directory}
fbroot=$(ls -d /usr/lib/*/firebird/3.0 2>/dev/null | head -n 1)
[ -x /usr/sbin/firebird ] && [ -n "$fbroot" ] ||
  { echo "Firebird server not found (bash scripts/install-deps.sh installs it)" >&2; exit 1; }

as_fb() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u firebird -- "$@"
  else
    "$@"
  fi
}

port_free() {
  ! (exec 3<>/dev/tcp/127.0.0.1/"$1") 2>/dev/null
}

# The environment that points the server and the embedded tools at DIR's configuration.
fb_env() {
  env FIREBIRD="$dir/root" FIREBIRD_LOCK="$dir/lock" FIREBIRD_TMP="$dir/tmp" "$@"
}

write_conf() {
  cat >"$dir/root/firebird.conf" <<EOF
ServerMode = Super
RemoteServicePort = $1
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $dir/security3.fdb
DatabaseAccess = Restrict $dir/data
UdfAccess = None
TempDirectories = $dir/tmp
DefaultDbCachePages = ${FB_CACHE_PAGES:-2048}
EOF
}

case "$cmd" in
start)
  dir=$(mkdir -p "$dir" && cd "$dir" && pwd)
  mkdir -p "$dir/root" "$dir/lock" "$dir/tmp" "$dir/data"
  # Everything of the installed root but the configuration, which is ours.
  for item in plugins intl lib UDF firebird.msg plugins.conf fbtrace.conf; do
    [ -e "$fbroot/$item" ] && ln -sfn "$fbroot/$item" "$dir/root/$item"
  done
  cat >"$dir/root/databases.conf" <<EOF
security.db = $dir/security3.fdb
{
	RemoteAccess = false
}
EOF
  # The security database must be named before the embedded engine opens it below.
  write_conf 0
  cp /var/lib/firebird/3.0/system/security3.fdb "$dir/security3.fdb"
  password=$(head -c 18 /dev/urandom | od -An -tx1 | tr -d ' \n')
  # The copied security database has the installer's SYSDBA password; the embedded engine opens
  # it without one and sets this run's.
  printf "CREATE OR ALTER USER SYSDBA PASSWORD '%s' USING PLUGIN Srp;\nCOMMIT;\n" "$password" |
    fb_env isql-fb -q -user SYSDBA "$dir/security3.fdb" >"$dir/isql.log" 2>&1 ||
    { cat "$dir/isql.log" >&2; exit 1; }
  if [ "$(id -u)" -eq 0 ]; then
    chown -R firebird:firebird "$dir"
  fi
  chmod 755 "$dir"
  for _ in $(seq 1 50); do
    port=$((20000 + RANDOM % 30000))
    port_free "$port" || continue
    write_conf "$port"
    rm -f "$dir/server.pid"
    # The shell records its own process number, then becomes the server.
    as_fb setsid sh -c 'echo $$ >"$1/server.pid"; exec env FIREBIRD="$1/root" \
      FIREBIRD_LOCK="$1/lock" FIREBIRD_TMP="$1/tmp" /usr/sbin/firebird' sh "$dir" \
      >"$dir/server.log" 2>&1 </dev/null &
    for _ in $(seq 1 50); do
      [ -s "$dir/server.pid" ] && break
      sleep 0.05
    done
    for _ in $(seq 1 100); do
      if ! port_free "$port"; then
        echo "firebird://SYSDBA:$password@127.0.0.1:$port$dir/data"
        exit 0
      fi
      kill -0 "$(cat "$dir/server.pid")" 2>/dev/null || break
      sleep 0.1
    done
    kill "$(cat "$dir/server.pid")" 2>/dev/null || true
  done
  echo "could not start Firebird" >&2
  cat "$dir/server.log" >&2 || true
  exit 1
  ;;
stop)
  if [ -f "$dir/server.pid" ]; then
    pid=$(cat "$dir/server.pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
  fi
  rm -rf "$dir"
  ;;
*)
  echo "usage: $0 start|stop DIR" >&2
  exit 2
  ;;
esac
