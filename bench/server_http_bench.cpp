// getObjVenda over HTTP with 8 and 64 client threads, against a plain cpp-httplib server tuned
// for loopback that answers the same reply as a constant, and against the same server answering
// that reply on another path, in the same run.
//
//   build/bin/server_http_bench
//
// Each client thread holds one keep-alive connection. The tuned constant server is the
// machine's limit for this transport and reply size (goal: getObjVenda at least 0.7 of it); the
// constant path of our server shows what our HTTP layer alone costs.
#include "server_bench_support.hpp"
#include "tuned_constant_server.hpp"

#include "objv/server/database.hpp"
#include "objv/server/server.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <thread>

namespace {

using objv::bench::Poster;
using objv::bench::ScratchDir;
using objv::bench::TunedConstantServer;

const std::string constant_path = "/Vnd06800.constante";

struct HttpWorld {
    ScratchDir dir;
    std::string url = dir.sqlite_url("http.db");
    std::string request;
    std::unique_ptr<objv::server::Server> server;
    std::unique_ptr<TunedConstantServer> tuned;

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
        o.threads = 72; // more workers than keep-alive clients
        std::string reply;
        {
            objv::server::Server probe(o);
            Poster p(probe.host(), probe.port());
            reply = p.post(std::string(objv::wire::rpc_path), request);
        }
        o.fixed_replies[constant_path] = reply;
        server = std::make_unique<objv::server::Server>(o);
        tuned = std::make_unique<TunedConstantServer>(reply);
    }
};

HttpWorld& world() {
    static HttpWorld w;
    return w;
}

void run(benchmark::State& state, const std::string& path, int port) {
    HttpWorld& w = world();
    Poster poster(w.server->host(), port);
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string body = poster.post(path, w.request);
        bytes = body.size();
        benchmark::DoNotOptimize(body);
    }
    state.SetItemsProcessed(state.iterations());
    // Every thread reports the same size; a plain counter would be their sum.
    state.counters["reply_bytes"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgThreads);
}

void BM_Http_getObjVenda(benchmark::State& state) {
    run(state, std::string(objv::wire::rpc_path), world().server->port());
}
void BM_Http_tunedConstantServer(benchmark::State& state) {
    run(state, std::string(objv::wire::rpc_path), world().tuned->port());
}
void BM_Http_constantPath(benchmark::State& state) {
    run(state, constant_path, world().server->port());
}

BENCHMARK(BM_Http_getObjVenda)->Threads(8)->Threads(64)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_Http_tunedConstantServer)->Threads(8)->Threads(64)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_Http_constantPath)->Threads(8)->Threads(64)->UseRealTime()->MinTime(3.0);

} // namespace

BENCHMARK_MAIN();
