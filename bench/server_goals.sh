#!/usr/bin/env bash
# Runs every server speed and memory benchmark once, one after another, each paired with its
# reference in the same run, and prints the lines that carry the figures.
#
#   OBJV_TEST_PG=postgresql://... bash bench/server_goals.sh [BUILD_DIR]
#   SPIN=6 OBJV_TEST_PG=... bash bench/server_goals.sh   # with 6 niced busy loops running
#
# SPIN=N keeps N busy loops at the lowest priority for the length of the run: on a virtual
# machine an idle CPU can be slow to wake, which costs the calls that cross threads and
# processes more than their single-connection references; the loops keep the CPUs awake
# while taking almost no time from the benchmark itself.
set -uo pipefail
B=${1:-build}/bin
[ -n "${OBJV_TEST_PG:-}" ] || { echo "OBJV_TEST_PG is not set (bash scripts/pg-cluster.sh start DIR)" >&2; exit 2; }
pids=()
for ((i = 0; i < ${SPIN:-0}; i++)); do
    nice -n 19 sh -c 'while :; do :; done' &
    pids+=($!)
done
trap '[ ${#pids[@]} -eq 0 ] || kill "${pids[@]}"' EXIT
load() { echo "== $1 ($(date -u +%T), load average $(cut -d' ' -f1-3 /proc/loadavg))"; }
load "getObjVenda over HTTP"
"$B/server_http_bench" --benchmark_filter='getObjVenda|tuned' --benchmark_repetitions=3 \
    --benchmark_enable_random_interleaving=true --benchmark_min_time=1 \
    --benchmark_report_aggregates_only=true 2>&1 | grep median
load "SetObjVenda, SQLite, synchronous=normal"
"$B/server_insert_load" --backend sqlite --synchronous normal --rounds 2 --bound --audited 2>&1 | grep -E 'backend|stored'
load "SetObjVenda, SQLite, synchronous=full"
"$B/server_insert_load" --backend sqlite --synchronous full --calls 1000 --rounds 2 --bound --audited 2>&1 | grep -E 'backend|stored'
load "SetObjVenda, PostgreSQL"
"$B/server_insert_load" --backend postgresql --rounds 2 2>&1 | grep -E 'backend|stored'
load "getObjVenda on PostgreSQL, 1,000 and 1,000,000 rows"
"$B/server_pg_growth_load" --rounds 2 --seconds 3 2>&1 | grep round=
load "GetProduto"
"$B/server_product_bench" 2>&1 | grep BM_
load "transfer"
"$B/server_transfer_bench" 2>&1 | grep BM_
load "soak, 64 clients"
"$B/server_soak" --seconds 20 --server "$B/objvenda-server" 2>&1 | tail -4
load "objvenda-server from outside: SetObjVenda, SQLite normal, 8 clients"
"$B/server_outside_load" --call insert --backend sqlite --rounds 2 2>&1 | grep -E 'call=|stored'
load "objvenda-server from outside: SetObjVenda, PostgreSQL, 8 and 64 clients"
"$B/server_outside_load" --call insert --backend postgresql --rounds 2 2>&1 | grep -E 'call=|stored'
"$B/server_outside_load" --call insert --backend postgresql --clients 64 --rounds 2 2>&1 | grep -E 'call=|stored'
load "objvenda-server from outside: getObjVenda, 8 and 64 clients"
"$B/server_outside_load" --call read --rounds 2 2>&1 | grep -E 'call='
"$B/server_outside_load" --call read --clients 64 --rounds 2 2>&1 | grep -E 'call='
load "memory of a distributed plan (100,000 stores) and an import (1,000,000 lines)"
"$B/server_bulk_memory_load" 2>&1 | grep -E '^(plan|import):'
