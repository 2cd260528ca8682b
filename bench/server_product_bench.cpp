// GetProduto over 100,000 products, with a tree prefix that keeps 10,000 of them and with none,
// against the same rows read by a bare query on the same index, in the same run.
//
//   build/bin/server_product_bench
//
// The call goes over HTTP through the in-process server and includes writing the packet; the
// reference reads the same three columns of the same rows with SQLite's own API, straight from
// the file. With OBJV_TEST_PG set, the same pair also runs on a PostgreSQL database of its own,
// the reference then through libpq.
#include "server_bench_support.hpp"

#include "objv/server/database.hpp"
#include "objv/server/server.hpp"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include <memory>

namespace {

using objv::bench::Poster;
using objv::bench::ScratchDir;

constexpr int product_count = 100'000;
// The scale seed's tree codes are "9" and nine digits of the product number: this prefix keeps
// products 10,000 to 19,999.
const std::string prefix = "900001";
const std::string range_text =
    "SELECT CDARVPROD, CDPRODUTO, NMPRODUTO FROM PRODUTO"
    " WHERE CDARVPROD >= '900001' AND CDARVPROD < '900002' ORDER BY CDARVPROD, CDPRODUTO";
// On PostgreSQL the search compares codes by code point, as on SQLite.
const std::string pg_range_text =
    "SELECT CDARVPROD, CDPRODUTO, NMPRODUTO FROM PRODUTO WHERE CDARVPROD COLLATE \"C\" >= '900001'"
    " AND CDARVPROD COLLATE \"C\" < '900002'"
    " ORDER BY CDARVPROD COLLATE \"C\", CDPRODUTO COLLATE \"C\"";
const std::string all_text =
    "SELECT CDARVPROD, CDPRODUTO, NMPRODUTO FROM PRODUTO ORDER BY CDARVPROD, CDPRODUTO";

struct World {
    std::string url;
    std::unique_ptr<objv::server::Server> server;

    explicit World(std::string db) : url(std::move(db)) {
        objv::server::init_database(url,
                                    "scale:stores=10,products=" + std::to_string(product_count));
        objv::server::ServerOptions o;
        o.db = url;
        o.init = false;
        o.threads = 2;
        server = std::make_unique<objv::server::Server>(o);
    }
};

World& sqlite_world() {
    static ScratchDir dir;
    static World w(dir.sqlite_url("products.db"));
    return w;
}

// A database of its own on the cluster named by OBJV_TEST_PG, dropped at exit.
struct PgWorld {
    std::unique_ptr<objv::bench::PgDatabase> db;
    std::unique_ptr<World> world;
    PgWorld() {
        const char* env = std::getenv("OBJV_TEST_PG");
        if (!env)
            return;
        db = std::make_unique<objv::bench::PgDatabase>(env, "objv_products");
        world = std::make_unique<World>(db->url());
        // Index-only scans need the visibility map.
        *objv::server::open_session(world->url) << "VACUUM ANALYZE PRODUTO";
    }
};

PgWorld& pg_world() {
    static PgWorld w;
    return w;
}

void call(benchmark::State& state, World& w, const std::string& tree_prefix, std::size_t rows) {
    Poster poster(w.server->host(), w.server->port());
    const std::string request = objv::wire::dump_wire(
        objv::wire::make_request(1, "GetProduto", {"", "T", tree_prefix, "T", "0001"}));
    const objv::wire::DataPacket first = objv::wire::packet_from_json(
        objv::wire::parse_response_body(poster.post(std::string(objv::wire::rpc_path), request))
            .result);
    if (first.rows.size() != rows)
        state.SkipWithError("GetProduto did not answer the expected rows");
    for (auto _ : state)
        benchmark::DoNotOptimize(poster.post(std::string(objv::wire::rpc_path), request));
    state.counters["rows"] = static_cast<double>(rows);
}

void bare_sqlite(benchmark::State& state, const std::string& text, std::size_t rows) {
    using namespace sqlite_api;
    const std::string url = sqlite_world().url;
    sqlite3* db = nullptr;
    sqlite3_open(url.substr(std::string("sqlite:").size()).c_str(), &db);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> guard(db, sqlite3_close);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, text.c_str(), -1, &st, nullptr);
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> st_guard(st, sqlite3_finalize);
    for (auto _ : state) {
        std::vector<std::array<std::string, 3>> out;
        while (sqlite3_step(st) == SQLITE_ROW) {
            auto& row = out.emplace_back();
            for (int c = 0; c < 3; ++c)
                row[static_cast<std::size_t>(c)].assign(
                    reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                    static_cast<std::size_t>(sqlite3_column_bytes(st, c)));
        }
        sqlite3_reset(st);
        if (out.size() != rows)
            state.SkipWithError("the bare query read other rows");
        benchmark::DoNotOptimize(out);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void bare_postgresql(benchmark::State& state, const std::string& text, std::size_t rows) {
    PgWorld& pg = pg_world();
    if (!pg.world) {
        state.SkipWithError("OBJV_TEST_PG is not set");
        return;
    }
    std::unique_ptr<PGconn, void (*)(PGconn*)> conn(
        PQconnectdb(objv::server::postgresql_conninfo(pg.world->url).c_str()), PQfinish);
    PQclear(PQprepare(conn.get(), "q", text.c_str(), 0, nullptr));
    for (auto _ : state) {
        std::unique_ptr<PGresult, void (*)(PGresult*)> r(
            PQexecPrepared(conn.get(), "q", 0, nullptr, nullptr, nullptr, 0), PQclear);
        std::vector<std::array<std::string, 3>> out;
        const int n = PQntuples(r.get());
        for (int i = 0; i < n; ++i) {
            auto& row = out.emplace_back();
            for (int c = 0; c < 3; ++c)
                row[static_cast<std::size_t>(c)] = PQgetvalue(r.get(), i, c);
        }
        if (out.size() != rows)
            state.SkipWithError("the bare query read other rows");
        benchmark::DoNotOptimize(out);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_Sqlite_GetProduto_prefix(benchmark::State& s) {
    call(s, sqlite_world(), prefix, 10'000);
}
void BM_Sqlite_bareRange_prefix(benchmark::State& s) {
    bare_sqlite(s, range_text, 10'000);
}
void BM_Sqlite_GetProduto_all(benchmark::State& s) {
    call(s, sqlite_world(), "", product_count);
}
void BM_Sqlite_bareScan_all(benchmark::State& s) {
    bare_sqlite(s, all_text, product_count);
}
void BM_Postgresql_GetProduto_prefix(benchmark::State& s) {
    if (!pg_world().world)
        return s.SkipWithError("OBJV_TEST_PG is not set");
    call(s, *pg_world().world, prefix, 10'000);
}
void BM_Postgresql_bareRange_prefix(benchmark::State& s) {
    bare_postgresql(s, pg_range_text, 10'000);
}

BENCHMARK(BM_Sqlite_GetProduto_prefix)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sqlite_bareRange_prefix)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sqlite_GetProduto_all)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sqlite_bareScan_all)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Postgresql_GetProduto_prefix)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Postgresql_bareRange_prefix)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
