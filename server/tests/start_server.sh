# Sourced by the process tests. start_server LOG ARGS...: starts "$server" on a free loopback
# port with ARGS, its log in LOG; sets pid, and port once it listens (returns 1 if it never does).
start_server() {
  local log=$1
  shift
  : >"$log" # there before the server writes to it: the first look may come sooner
  "$server" --listen 127.0.0.1:0 "$@" 2>"$log" &
  pid=$!
  port=
  for _ in $(seq 1 100); do
    port=$(sed -n 's|.*ouvindo em https\?://127\.0\.0\.1:\([0-9]*\),.*|\1|p' "$log")
    [ -n "$port" ] && return 0
    sleep 0.1
  done
  return 1
}
