// The server's HTTP layer against a plain, tuned cpp-httplib server, in the same run: both answer
// the same constant getObjVenda reply at 1, 8 and 64 keep-alive clients; then getObjVenda itself
// at 64 clients through the server.
//
//   build-rel/bin/server_layer_bench --benchmark_min_time=2
//
// The reference server is cpp-httplib with what makes it fast on loopback: TCP_NODELAY, an
// unlimited keep-alive count, a worker per client (each keep-alive connection holds one) and a
// listen backlog large enough for 64 clients connecting at once.
#include "server_bench_support.hpp"

#include "objv/server/database.hpp"
#include "objv/server/server.hpp"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sys/socket.h>

#include <cstdlib>
#include <memory>
#include <thread>

namespace {

using objv::bench::Poster;
using objv::bench::ScratchDir;

const std::string constant_path = "/Vnd06800.constante";

// cpp-httplib answering `body` on constant_path.
class ReferenceServer {
public:
    explicit ReferenceServer(const std::string& body) {
        http_.set_tcp_nodelay(true);
        http_.set_keep_alive_max_count(1'000'000);
        http_.new_task_queue = [] { return new httplib::ThreadPool(80); };
        http_.set_socket_options([this](socket_t sock) {
            int yes = 1;
            setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
            fd_ = sock;
        });
        http_.Post(constant_path, [body](const httplib::Request&, httplib::Response& res) {
            res.set_content(body, "application/json");
        });
        port_ = http_.bind_to_any_port("127.0.0.1");
        // Debian's library listens with a backlog of 5.
        ::listen(fd_, 1024);
        thread_ = std::thread([this] { http_.listen_after_bind(); });
        while (!http_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ReferenceServer() {
        http_.stop();
        thread_.join();
    }
    int port() const { return port_; }

private:
    httplib::Server http_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

struct World {
    ScratchDir dir;
    std::string url = dir.sqlite_url("layer.db");
    std::string request;
    std::unique_ptr<objv::server::Server> server;
    std::unique_ptr<ReferenceServer> reference;

    World() {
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
        std::string reply;
        {
            objv::server::Server probe(o);
            Poster p(probe.host(), probe.port());
            reply = p.post(std::string(objv::wire::rpc_path), request);
        }
        // The default configuration, as objvenda-server starts, unless OBJV_BENCH_IO_THREADS
        // asks for another number of I/O threads.
        if (const char* io = std::getenv("OBJV_BENCH_IO_THREADS"))
            o.io_threads = std::atoi(io);
        o.fixed_replies[constant_path] = reply;
        server = std::make_unique<objv::server::Server>(o);
        reference = std::make_unique<ReferenceServer>(reply);
    }
};

World& world() {
    static World w;
    return w;
}

void run(benchmark::State& state, int port, const std::string& path) {
    World& w = world();
    Poster poster("127.0.0.1", port);
    for (auto _ : state) {
        std::string body = poster.post(path, w.request);
        benchmark::DoNotOptimize(body);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Layer_constant(benchmark::State& state) {
    run(state, world().server->port(), constant_path);
}
void BM_Httplib_constant(benchmark::State& state) {
    run(state, world().reference->port(), constant_path);
}
void BM_Layer_getObjVenda(benchmark::State& state) {
    run(state, world().server->port(), std::string(objv::wire::rpc_path));
}

BENCHMARK(BM_Layer_constant)->Threads(1)->Threads(8)->Threads(64)->UseRealTime();
BENCHMARK(BM_Httplib_constant)->Threads(1)->Threads(8)->Threads(64)->UseRealTime();
BENCHMARK(BM_Layer_getObjVenda)->Threads(64)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
