// The HTTP side of the server: cpp-httplib with the settings that keep loopback calls fast.
#include "objv/server/server.hpp"

#include "dispatcher.hpp"
#include "gatekeeper.hpp"
#include "schema.hpp"
#include "seed.hpp"
#include "storage.hpp"

#include "objv/server/database.hpp"
#include "objv/wire/json.hpp"
#include "objv/wire/sign_in.hpp"

#include <httplib.h>
#include <spdlog/spdlog.h>

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace objv::server {

namespace {

// 16 * 1024 * 1024 is 16,777,216 bytes. The 413 message in configure() spells out this limit as 16
// MiB, so change both together.
constexpr std::size_t max_body_bytes = 16u * 1024 * 1024;
// Debian's library listens with a backlog of 5: at a few dozen connecting clients the queue
// overflows and connections are dropped.
constexpr int listen_backlog = 1024;

// The order matters: the seed text is parsed before any connection is used, the schema is created
// only on request, then it is required, and only then is the seed applied. All database steps
// share one connection.
void prepare_database(Storage& storage, const ServerOptions& o) {
    const SeedPlan plan = parse_seed(o.seed);
    storage.with_connection([&](Connection& c) {
        if (o.init)
            create_schema(c);
        require_schema(c);
        // Logged only when apply_seed reports true, and only if a logger was given.
        if (apply_seed(c, plan) && o.logger)
            o.logger->info("carga \"{}\" aplicada", o.seed);
    });
}

void json_reply(httplib::Response& res, int status, int code, const std::string& message) {
    res.status = status;
    res.set_content(wire::dump_wire(wire::make_error(nullptr, code, message)),
                    std::string(wire::json_content_type));
}

} // namespace

struct Server::Impl {
    ServerOptions options;
    // Members are destroyed in reverse order, so the dispatcher and gatekeeper, both built from
    // *storage, go away before it. Keep storage declared above them.
    std::unique_ptr<Storage> storage;
    std::unique_ptr<Dispatcher> dispatcher;
    std::unique_ptr<Gatekeeper> gatekeeper; // null without sign-in
    httplib::Server http;
    std::thread thread;
    // The port really bound, which differs from options.port when that is 0; -1 after a failed
    // bind.
    int port = 0;
    // Stays -1 until the socket options callback runs during the bind.
    int listen_fd = -1;
    // Set by the first stop(), so that an explicit call followed by the destructor shuts down
    // once.
    std::atomic<bool> stopped{false};

    void configure();
};

// Must run after the gatekeeper is decided, since the sign-in routes are registered only if it
// exists, and before the bind, which uses the socket options set here. The handlers capture this,
// so the Impl must stay at its address; Server holds it by pointer.
void Server::Impl::configure() {
    // Without TCP_NODELAY a keep-alive client waits for delayed ACKs: about 16 calls a second.
    http.set_tcp_nodelay(true);
    // The connection is closed after this many requests, so a high count spares a busy client from
    // reconnecting.
    http.set_keep_alive_max_count(1'000'000);
    // An idle keep-alive connection holds a worker, and stop() waits for it to time out; clients
    // reconnect on their own after a pause.
    http.set_keep_alive_timeout(1);
    http.set_payload_max_length(max_body_bytes);
    const int threads = options.threads;
    // cpp-httplib takes ownership of the queue it gets from this factory.
    http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    // The default options add SO_REUSEPORT, which lets a second server bind the same port and
    // silently take part of its calls; keep only SO_REUSEADDR, and remember the socket so that
    // its backlog can be raised.
    http.set_socket_options([this](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listen_fd = sock;
    });

    http.Post(
        std::string(wire::rpc_path), [this](const httplib::Request& req, httplib::Response& res) {
            // Without sign-in the dispatcher gets no identity at all, which identity.hpp defines
            // as every branch open.
            if (!gatekeeper) {
                res.set_content(dispatcher->handle(req.body), std::string(wire::json_content_type));
                return;
            }
            auto admission = gatekeeper->admit(req.get_header_value("Authorization"));
            // An empty who means refused; status and body then come from the gatekeeper and the
            // dispatcher is never reached.
            if (!admission.who) {
                res.status = admission.refusal.status;
                res.set_content(admission.refusal.body, std::string(wire::json_content_type));
                return;
            }
            // The dispatcher gets a pointer into admission, a local that lives until this handler
            // returns, so the identity must not be kept beyond the call.
            res.set_content(dispatcher->handle(req.body, &*admission.who),
                            std::string(wire::json_content_type));
        });
    // On a server without sign-in these two paths are not registered and end in the 404 below.
    if (gatekeeper) {
        http.Post(std::string(wire::login_path),
                  [this](const httplib::Request& req, httplib::Response& res) {
                      HttpAnswer a = gatekeeper->sign_in(req.body, req.remote_addr);
                      res.status = a.status;
                      res.set_content(a.body, std::string(wire::json_content_type));
                  });
        http.Post(std::string(wire::logout_path),
                  [this](const httplib::Request& req, httplib::Response& res) {
                      HttpAnswer a = gatekeeper->sign_out(req.get_header_value("Authorization"));
                      res.status = a.status;
                      res.set_content(a.body, std::string(wire::json_content_type));
                  });
    }
    http.Get(std::string(wire::rpc_path), [](const httplib::Request&, httplib::Response& res) {
        json_reply(res, 405, wire::rpc_code::invalid_request,
                   "Chamada inválida: use POST com uma chamada JSON-RPC 2.0.");
    });
    // Each handler owns a copy of its body. These come after the routes above, and cpp-httplib
    // takes the first match, so a fixed reply can't replace the RPC path.
    for (const auto& [path, body] : options.fixed_replies)
        http.Post(path, [body = body](const httplib::Request&, httplib::Response& res) {
            res.set_content(body, std::string(wire::json_content_type));
        });
    // Every HTTP-level refusal also carries a JSON-RPC error the client can show.
    http.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        // cpp-httplib also calls this for error statuses set by the handlers. Those that already
        // wrote a body, such as a gatekeeper refusal, must keep it.
        if (!res.body.empty())
            return;
        if (res.status == 413)
            json_reply(res, 413, wire::rpc_code::invalid_request,
                       "Chamada recusada: o corpo passa de 16 MiB.");
        else if (res.status == 404)
            json_reply(res, 404, wire::rpc_code::invalid_request,
                       "Caminho desconhecido: as chamadas vão por POST para " +
                           std::string(wire::rpc_path) + ".");
        else
            json_reply(res, res.status, wire::rpc_code::invalid_request,
                       "Chamada HTTP inválida (" + std::to_string(res.status) + ").");
    });
}

// Does everything up to a running server: options are settled first, then the database, the
// routes, the bind and the thread. A caller that gets the object back can connect at once; any
// failure throws.
Server::Server(ServerOptions options) : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    m.options = std::move(options);
    if (m.options.threads < 1)
        throw std::invalid_argument("O número de threads deve ser pelo menos 1");
    if (m.options.db.empty())
        m.options.db = default_database_url();
    // A non-empty result is only a warning, and is dropped if there is no logger.
    const std::string warning = check_listen_policy(m.options.listen_host, m.options.sign_in,
                                                    /*tls=*/false, m.options.allow_insecure);
    if (!warning.empty() && m.options.logger)
        m.options.logger->warn("{}", warning);
    if (!m.options.clock)
        m.options.clock = [] { return std::chrono::system_clock::now(); };

    m.storage =
        std::make_unique<Storage>(m.options.db, static_cast<std::size_t>(m.options.threads));
    prepare_database(*m.storage, m.options);
    // context.who stays null here because this context is shared by the whole server; the identity
    // of a signed-in caller is passed with each call to handle().
    CallContext context;
    context.clock = m.options.clock;
    context.keep_transfer_batches = m.options.keep_transfer_batches;
    m.dispatcher = std::make_unique<Dispatcher>(*m.storage, m.options.logger, context);
    if (m.options.sign_in)
        m.gatekeeper =
            std::make_unique<Gatekeeper>(*m.storage, m.options.session_idle, m.options.clock);
    m.configure();

    // Port 0 asks the system for a free port, and the number it picks is what port() and
    // base_url() report.
    if (m.options.port == 0) {
        m.port = m.http.bind_to_any_port(m.options.listen_host);
    } else if (m.http.bind_to_port(m.options.listen_host, m.options.port)) {
        m.port = m.options.port;
    } else {
        m.port = -1;
    }
    // Covers both branches, as bind_to_any_port also gives a negative value on failure.
    if (m.port <= 0)
        throw std::runtime_error("Não foi possível escutar em " + m.options.listen_host + ":" +
                                 std::to_string(m.options.port));
    // The library has already called listen during the bind; calling it again on the same socket
    // replaces the backlog of 5 with ours.
    if (m.listen_fd >= 0)
        ::listen(m.listen_fd, listen_backlog);

    // The socket is bound already, so a port in use is reported by the constructor and not lost in
    // this thread.
    m.thread = std::thread([&m] { m.http.listen_after_bind(); });
    // cpp-httplib 0.11 has no wait_until_ready.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!m.http.is_running()) {
        if (std::chrono::steady_clock::now() > deadline) {
            // The destructor doesn't run for an object whose constructor throws, so the thread
            // must be joined here: destroying a joinable std::thread terminates the process.
            stop();
            throw std::runtime_error("O servidor HTTP não começou a escutar");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

Server::~Server() {
    stop();
}

void Server::stop() {
    // exchange lets exactly one caller through. A second concurrent call returns at once, perhaps
    // before the first has finished joining.
    if (impl_->stopped.exchange(true))
        return;
    // Stopping comes before the join, because it is what makes listen_after_bind return and the
    // thread end.
    impl_->http.stop();
    if (impl_->thread.joinable())
        impl_->thread.join();
}

const std::string& Server::host() const {
    return impl_->options.listen_host;
}
int Server::port() const {
    return impl_->port;
}
std::string Server::base_url() const {
    const std::string& h = impl_->options.listen_host;
    // An IPv6 address goes in brackets in a URL.
    const std::string host = h.find(':') == std::string::npos ? h : "[" + h + "]";
    return "http://" + host + ":" + std::to_string(impl_->port);
}

// Prepares a database without starting a server. Unlike prepare_database it always creates the
// schema and ignores whether the seed was applied. An empty db selects the default URL, as in the
// constructor.
void init_database(const std::string& db, const std::string& seed) {
    const SeedPlan plan = parse_seed(seed);
    Storage storage(db.empty() ? default_database_url() : db, 1);
    storage.with_connection([&](Connection& c) {
        create_schema(c);
        apply_seed(c, plan);
    });
}

} // namespace objv::server
