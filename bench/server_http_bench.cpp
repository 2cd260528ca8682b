// getObjVenda over HTTP with 8 client threads, against the same server answering a constant
// packet of the same size on another path, in the same run.
//
//   build/bin/server_http_bench
//
// Each client thread holds one keep-alive connection. The constant path measures what the
// transport alone allows; the ratio shows what parsing, the query and the packet cost.
#include "server_bench_support.hpp"

#include "objv/server/database.hpp"
#include "objv/server/server.hpp"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using objv::bench::Poster;
using objv::bench::ScratchDir;

const std::string constant_path = "/Vnd06800.constante";

struct HttpWorld {
    ScratchDir dir;
    std::string url = dir.sqlite_url("http.db");
    std::string request;
    std::unique_ptr<objv::server::Server> server;

    HttpWorld() {
        objv::server::init_database(url, "demo");
        {
            // A full month for store "12" of branch 0001 (the demo holds its first 15 days).
            auto sql = objv::server::open_session(url);
            std::vector<std::string> dates;
            std::vector<double> values;
            for (int d = 16; d <= 31; ++d) {
                dates.push_back("2026-03-" + std::to_string(d));
                values.push_back(1500.0 + d);
            }
            *sql << "INSERT INTO METAVNDLOJA (CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ)"
                    " VALUES ('0001', '12', :D, :V)",
                soci::use(dates), soci::use(values);
        }
        request = objv::wire::dump_wire(
            objv::wire::make_request(7, "getObjVenda", {"0001", "12", "2026-03-01", "2026-03-31"}));

        objv::server::ServerOptions o;
        o.db = url;
        o.init = false;
        o.threads = 16; // more workers than keep-alive clients
        std::string reply;
        {
            objv::server::Server probe(o);
            Poster p(probe.host(), probe.port());
            reply = p.post(std::string(objv::wire::rpc_path), request);
        }
        o.fixed_replies[constant_path] = reply;
        server = std::make_unique<objv::server::Server>(o);
    }
};

HttpWorld& world() {
    static HttpWorld w;
    return w;
}

void run(benchmark::State& state, const std::string& path) {
    HttpWorld& w = world();
    Poster poster(w.server->host(), w.server->port());
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string body = poster.post(path, w.request);
        bytes = body.size();
        benchmark::DoNotOptimize(body);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["reply_bytes"] = static_cast<double>(bytes);
}

void BM_Http_getObjVenda(benchmark::State& state) {
    run(state, std::string(objv::wire::rpc_path));
}
void BM_Http_constantPacket(benchmark::State& state) {
    run(state, constant_path);
}

BENCHMARK(BM_Http_getObjVenda)->Threads(8)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_Http_constantPacket)->Threads(8)->UseRealTime()->MinTime(3.0);

} // namespace

BENCHMARK_MAIN();
