// The server put together: storage, the JSON-RPC dispatcher and the routes of the HTTP layer.
// New endpoints and the gate in front of them are registered in Server::Server (see http.hpp).
#include "objv/server/server.hpp"

#include "access/access.hpp"
#include "access/client_address.hpp"
#include "methods/dispatcher.hpp"
#include "methods/errors.hpp"
#include "files/file_log.hpp"
#include "access/gatekeeper.hpp"
#include "http/http.hpp"
#include "files/import_route.hpp"
#include "files/memory_given_back.hpp"
#include "files/private_files.hpp"
#include "storage/schema.hpp"
#include "admin/seed.hpp"
#include "storage/storage.hpp"
#include "files/target_stream.hpp"
#include "sales/sales_import_route.hpp"
#include "panel/panel.hpp"

#include "objv/server/database.hpp"
#include "objv/server/sales_files.hpp"
#include "objv/server/target_files.hpp"
#include "objv/wire/json.hpp"
#include "objv/wire/sign_in.hpp"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>

namespace objv::server {

namespace {

// The seed text is parsed before a connection is leased, and the schema is required before any
// seeding, so the seed meets tables that are known to be there. Without init the schema is only
// checked. The log line appears only when apply_seed returns true.
void prepare_database(Storage& storage, const ServerOptions& o) {
    const SeedPlan plan = parse_seed(o.seed);
    storage.with_connection([&](Connection& c) {
        if (o.init)
            create_schema(c);
        require_schema(c);
        if (apply_seed(c, plan) && o.logger)
            o.logger->info("carga \"{}\" aplicada", o.seed);
    });
}

// The names allowed in Host are gathered whatever the listen address, but check_host is on only
// for a loopback listener. A server listening on another address therefore does not depend on
// host_names being complete.
http::Policy policy_of(const ServerOptions& o) {
    http::Policy p;
    p.allowed_origins = o.allowed_origins;
    // A page on some other name that resolves to this machine (DNS rebinding) reaches a loopback
    // server with that name in Host.
    p.check_host = http::is_loopback(o.listen_host);
    p.host_names = {o.listen_host, "localhost", "127.0.0.1", "::1"};
    p.host_names.insert(p.host_names.end(), o.host_names.begin(), o.host_names.end());
    p.own_pages = panel::root;
    return p;
}

// Carries over the status and the body only; the content type and other headers stay as
// http::Response sets them by default.
http::Response answer(const HttpAnswer& a) {
    http::Response res;
    res.status = a.status;
    res.body = a.body;
    return res;
}

// The integrations send the most in one call: a load of actual sales past the body limit is
// told how to split.
std::string sales_split_advice(std::size_t lines_per_call) {
    // Begins with a space because it is advice to follow another sentence. The number is the same
    // sales_lines_per_call that setVendaRealizada checks, so the two messages agree.
    return fmt::format(" Divida as vendas de setVendaRealizada em chamadas de até {} linhas (por "
                       "exemplo, uma por filial ou por semana).",
                       lines_per_call);
}

// Sign-in: its two endpoints outside the gate, and the gate that lets a call through only with
// a live session, handing its identity to the methods.
void add_sign_in(http::Router& router, Gatekeeper& gatekeeper) {
    // Cannot be gated, since the caller has no session yet. The handlers here keep a reference to
    // the gatekeeper, which must therefore outlive the router.
    router.add(std::string(wire::login_path),
               {.handler =
                    [&gatekeeper](const http::Request& req, const http::Identity& who) {
                        return answer(gatekeeper.sign_in(req.body, who.address));
                    },
                .gated = false,
                .max_body_bytes = Gatekeeper::max_body_bytes});
    // Being outside the gate, this handler reads the Authorization header itself. A missing header
    // is passed on as an empty string, and what to answer is left to sign_out.
    router.add(std::string(wire::logout_path),
               {.handler =
                    [&gatekeeper](const http::Request& req, const http::Identity&) {
                        const std::string* auth = req.header("Authorization");
                        return answer(gatekeeper.sign_out(auth ? *auth : std::string()));
                    },
                .gated = false});
    // The gate's result is inverted from what one might expect: a response stops the request and
    // is sent as the refusal, while nullopt lets it through. The identity is filled in only on
    // admission, so a refused request carries no user.
    router.set_gate([&gatekeeper](const http::Request& req,
                                  http::Identity& who) -> std::optional<http::Response> {
        Gatekeeper::Admission a = gatekeeper.admit(panel::authorization_of(req));
        if (!a.who)
            return answer(a.refusal);
        // The name must be copied before the next line moves the identity out of the admission; in
        // the other order it would be read from a moved-from object.
        who.user = a.who->user;
        who.signed_in = std::move(a.who);
        return std::nullopt;
    });
}

// A line for every 401 and 403: who was refused, from where, on what path, and why. Sign-in
// failures have lines of their own (see Gatekeeper::sign_in).
void log_refusals(http::Router& router, std::shared_ptr<spdlog::logger> logger) {
    if (!logger)
        return;
    router.set_refusal_observer([logger](const http::Request& req, const http::Identity& who,
                                         const http::Response& refusal) {
        if (req.path == wire::login_path)
            return;
        // The reason is recovered from the refusal's own JSON-RPC body, and a body without an
        // error is logged as "-". The user's name is set when the gate admits a call, so a refusal
        // by the gate is logged without one, and a later 403 from a handler names the user.
        const wire::RpcResponse r = wire::parse_response_body(refusal.body);
        const std::string why = r.error ? r.error->message : std::string("-");
        if (who.user.empty())
            logger->warn("recusada ({}): {} {} de {}: {}", refusal.status, req.method, req.path,
                         who.address, why);
        else
            logger->warn("recusada ({}): {} {} de {}, usuário {}: {}", refusal.status, req.method,
                         req.path, who.address, who.user, why);
    });
}

// An empty list of branches or stores reads as "todas". A daily CSV of March 2026 with no filters
// gives "csv, diários, filiais todas, lojas todas, de 2026-03-01 a 2026-03-31".
std::string export_details(const ExportRequest& r) {
    return fmt::format("{}{}{}, filiais {}, lojas {}, de {} a {}",
                       r.format == FileFormat::Xlsx ? "xlsx" : "csv", r.daily ? ", diários" : "",
                       r.products ? ", por produto" : "", r.branches.empty() ? "todas" : r.branches,
                       r.stores.empty() ? "todas" : r.stores, wire::format_iso_date(r.first),
                       wire::format_iso_date(r.last));
}

} // namespace

// The order of the members matters, because they are destroyed from the last to the first. The
// listener holds the router, whose handlers refer to the storage, the dispatcher, the gatekeeper
// and the client address, so it must stay declared after all of them.
struct Server::Impl {
    ServerOptions options;
    std::unique_ptr<Storage> storage;
    std::unique_ptr<Dispatcher> dispatcher;
    std::unique_ptr<Gatekeeper> gatekeeper; // null without sign-in
    std::unique_ptr<ClientAddress> client_address;
    std::unique_ptr<http::Listener> listener;
    // Read back from the listener once it has been made; 0 until then.
    int port = 0;
    std::atomic<bool> stopped{false};
};

// Options are checked and completed first, then the database is prepared, then the routes are
// added, and the listener is made last, so no request can arrive before its handler and data are
// ready. If a step throws, ~Server does not run, but impl_ is still destroyed and releases what
// was already built.
Server::Server(ServerOptions options) : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    m.options = std::move(options);
    if (m.options.threads < 1)
        throw std::invalid_argument("O número de threads deve ser pelo menos 1");
    if (m.options.db.empty())
        m.options.db = default_database_url();
    // The text returned is only a warning: it is logged when there is a logger, and the start goes
    // on.
    const std::string warning =
        check_listen_policy(m.options.listen_host, m.options.sign_in, !m.options.tls_cert.empty(),
                            m.options.allow_insecure);
    if (!warning.empty() && m.options.logger)
        m.options.logger->warn("{}", warning);
    // Must come before the clock is copied into the call context, the gatekeeper, the panel and
    // the import routes: calling an empty std::function throws.
    if (!m.options.clock)
        m.options.clock = [] { return std::chrono::system_clock::now(); };
    // Both ends of the range are allowed.
    if (m.options.session_idle < std::chrono::seconds(1) ||
        m.options.session_idle > Sessions::longest_idle)
        throw std::invalid_argument(
            "O limite de inatividade da sessão deve ser de 1 segundo a 30 dias");
    m.client_address = std::make_unique<ClientAddress>(m.options.trusted_proxies);

    // This number counts twice further down: as the listener's file workers and as extra
    // connections in the storage. With 8 threads and 2 file jobs the storage gets 10 connections.
    if (m.options.file_jobs < 1)
        throw std::invalid_argument("O número de importações e exportações simultâneas deve ser "
                                    "pelo menos 1");
    // Spools of a server killed before it could remove them hold someone's targets.
    if (const int removed = remove_old_spools(); removed > 0 && m.options.logger)
        m.options.logger->info("{} arquivo(s) temporário(s) deixado(s) por servidores parados "
                               "removido(s)",
                               removed);
    create_sqlite_file(m.options.db, m.options.database_group_readable);
    // The file jobs lease connections of their own: a file read for seconds takes none of the
    // calls'.
    m.storage = std::make_unique<Storage>(
        m.options.db, static_cast<std::size_t>(m.options.threads + m.options.file_jobs),
        m.options.sqlite_synchronous);
    prepare_database(*m.storage, m.options);
    // Only settings common to every call go in here. The caller's identity comes with each
    // request, through Dispatcher::handle.
    CallContext context;
    context.clock = m.options.clock;
    context.keep_transfer_batches = m.options.keep_transfer_batches;
    context.sales_lines_per_call = m.options.sales_lines_per_call;
    m.dispatcher = std::make_unique<Dispatcher>(
        *m.storage, m.options.logger, m.options.log_ok_calls, std::move(context),
        ReplyLimits{m.options.reply_limit_bytes, m.options.reply_memory_bytes});

    auto router = std::make_shared<http::Router>();
    router->set_main_path(std::string(wire::rpc_path));
    router->set_policy(policy_of(m.options));
    router->set_client_address([&address = *m.client_address](const http::Request& req) {
        return address.of(req.peer, req.header("X-Forwarded-For"));
    });
    log_refusals(*router, m.options.logger);
    Dispatcher& dispatcher = *m.dispatcher;
    router->add(
        std::string(wire::rpc_path),
        {.handler =
             [&dispatcher](const http::Request& req, const http::Identity& who) {
                 http::Response res;
                 // An empty result means that nothing in the body asked for an answer, so the
                 // client gets a status without a body.
                 if (auto reply = dispatcher.handle(req.body, who)) {
                     // Only the text is moved out; the lease stays in the reply for the test
                     // below. A reply at or under free_bytes gives its lease back as soon as this
                     // handler returns.
                     res.body = std::move(reply->text);
                     // What the reply takes of the server's reply memory stays taken until
                     // the reply has been written: a client that does not read still counts.
                     if (reply->memory.held() > ReplyMemory::free_bytes)
                         res.hold = std::make_shared<ReplyMemory::Lease>(std::move(reply->memory));
                 } else {
                     res.status = 204; // notifications only
                 }
                 return res;
             },
         .too_large_advice = sales_split_advice(m.options.sales_lines_per_call),
         .wrong_method_message = "Chamada inválida: use POST com uma chamada JSON-RPC 2.0."});
    // Without sign-in no gate is set and id.signed_in stays empty, so handlers work with a null
    // identity. The gatekeeper pointer also stays null, which the panel's choice below relies on.
    if (m.options.sign_in) {
        m.gatekeeper = std::make_unique<Gatekeeper>(*m.storage, m.options.session_idle,
                                                    m.options.clock, m.options.logger);
        add_sign_in(*router, *m.gatekeeper);
    }
    // The panel needs sign-in: when it is switched on without a gatekeeper, only the routes of
    // add_unavailable are registered.
    if (m.options.panel && m.gatekeeper)
        panel::add_routes(*router, *m.storage, *m.gatekeeper, m.options.clock);
    else if (m.options.panel)
        panel::add_unavailable(*router);
    // The export streams page by page: a slow reader slows the database reads down instead of
    // filling memory. Gated like the calls, so that sign-in covers it too.
    Storage& storage = *m.storage;
    // The request is parsed, narrowed to what the user may read, logged, and then turned into a
    // stream. The catch clauses cover only work done before the handler returns; a failure while
    // the CSV is being streamed can no longer become a 400 or 403 reply.
    router->add(
        export_path,
        {.handler =
             [&storage, logger = m.options.logger](const http::Request& req,
                                                   const http::Identity& id) {
                 // Declared first so that it is destroyed last, after the request and the export's
                 // other locals have released their memory.
                 const MemoryGivenBack trim;
                 http::Response res;
                 try {
                     ExportRequest r = export_request_from_json(req.body);
                     // A signed-in user exports only the branches that are its own.
                     const Identity* who = id.signed_in ? &*id.signed_in : nullptr;
                     require_method_of_role(who, export_path);
                     // An empty list in the request stands for all branches, but
                     // restrict_branch_list takes that as a separate flag. Afterwards the flag is
                     // turned back into an empty list, because the exports and the log line see
                     // only the request.
                     bool all = r.branches.empty();
                     restrict_branch_list(who, all, r.branches);
                     if (all)
                         r.branches.clear();
                     require_store_keys(who, r.stores);
                     // Logged after the checks, so a refused export leaves no such line and the
                     // branches shown are the ones left after the restriction.
                     log_file_job(logger, "exportação", id, export_details(r));
                     if (r.format == FileFormat::Xlsx) {
                         ExportedFile file = xlsx_export_file(storage, r);
                         // Only the stream is moved out of the file below, so its summary can
                         // still be read for the headers.
                         res.stream = std::move(file.stream);
                         res.content_type = xlsx_content_type;
                         res.headers.emplace_back("Content-Disposition",
                                                  "attachment; filename=\"objetivos.xlsx\"");
                         // The workbook is whole before its first byte: its counts go first.
                         res.headers.emplace_back(export_daily_rows_header,
                                                  std::to_string(file.summary.daily_rows));
                         res.headers.emplace_back(export_product_rows_header,
                                                  std::to_string(file.summary.product_rows));
                         return res;
                     }
                     // The request is handed over to the stream, which goes on reading after this
                     // handler and its locals are gone. It has no row counts to put in headers, as
                     // its rows are not all read yet.
                     res.stream = csv_export_stream(storage, std::move(r));
                 } catch (const std::invalid_argument& e) {
                     return http::error_reply(400, -32602, e.what());
                 } catch (const Refusal& e) {
                     return http::error_reply(403, wire::rpc_code::refused, e.what());
                 }
                 res.content_type = "text/csv; charset=utf-8";
                 res.headers.emplace_back("Content-Disposition",
                                          "attachment; filename=\"objetivos.csv\"");
                 return res;
             },
         .file_work = true});
    router->add(import_path,
                import_route(storage, m.options.clock, m.options.import_budget, m.options.logger));
    router->add(sales_import_path, sales_import_route(storage, m.options.clock,
                                                      m.options.import_budget, m.options.logger));
    // These handlers only copy a string held in the closure, with no database work, so they can
    // run on an I/O thread without holding up other connections or taking a worker.
    for (const auto& [path, body] : m.options.fixed_replies)
        router->add(path, {.handler =
                               [body = body](const http::Request&, const http::Identity&) {
                                   http::Response res;
                                   res.body = body;
                                   return res;
                               },
                           .gated = false,
                           .on_io_thread = true});

    http::ListenerOptions lo;
    lo.host = m.options.listen_host;
    lo.port = m.options.port;
    // Without a setting, half the hardware threads, kept between 2 and 8: 12 threads give 6, 32
    // give 8, and 2 give 2. An unknown count is reported as 0 and also gives 2.
    lo.io_threads =
        m.options.io_threads > 0
            ? m.options.io_threads
            : std::clamp(static_cast<int>(std::thread::hardware_concurrency()) / 2, 2, 8);
    // The workers and file workers add up to the storage's connections, so each of them can hold
    // one at the same time.
    lo.workers = m.options.threads;
    lo.file_workers = m.options.file_jobs;
    lo.limits.max_connections = m.options.max_connections;
    lo.limits.max_connections_per_address = m.options.max_connections_per_address;
    lo.limits.reserved_for_signed_in = m.options.reserved_connections;
    lo.tls_cert = m.options.tls_cert;
    lo.tls_key = m.options.tls_key;
    // The router is moved into the listener, so every route and setting must be in place by now;
    // the local pointer is null afterwards.
    m.listener = std::make_unique<http::Listener>(lo, std::move(router));
    m.port = m.listener->port();
}

Server::~Server() {
    stop();
}

// May be called more than once, also from several threads: exchange lets only the first caller
// stop the listener. A second caller returns at once, perhaps before the first has finished.
void Server::stop() {
    if (impl_->stopped.exchange(true))
        return;
    impl_->listener->stop();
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
    const char* scheme = impl_->options.tls_cert.empty() ? "http://" : "https://";
    return scheme + host + ":" + std::to_string(impl_->port);
}

// Unlike prepare_database, this creates the schema without being asked by an option, and reports
// nothing about the seed. It runs on a storage with a single connection that closes on return; an
// empty db means the default URL.
void init_database(const std::string& db, const std::string& seed) {
    const SeedPlan plan = parse_seed(seed);
    Storage storage(db.empty() ? default_database_url() : db, 1);
    storage.with_connection([&](Connection& c) {
        create_schema(c);
        apply_seed(c, plan);
    });
}

} // namespace objv::server
