// The sales-target application server, in-process.
//
// A Server listens on construction and stops in its destructor. It answers JSON-RPC 2.0 calls
// (objv/wire/json.hpp) on POST /Vnd06800.rdmObjtVenda with the eleven methods of the
// sales-target module, over a pool of database connections. The shells run one on a free
// loopback port for their embedded default; objvenda-server runs one as a process.
#pragma once

#include "objv/server/database.hpp"
#include "objv/sheets/daily_import.hpp"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace spdlog {
class logger;
}

namespace objv::server {

struct ServerOptions {
    // "sqlite:PATH" or "postgresql://..."; empty means default_database_url().
    std::string db;
    // Loopback unless told otherwise. Any other address needs sign-in and TLS, or
    // allow_insecure (see check_listen_policy).
    std::string listen_host = "127.0.0.1";
    // 0 lets the kernel choose a free port; port() tells which.
    int port = 0;
    // Workers for the calls, and as many database connections. Connections waiting between
    // calls hold none of them.
    int threads = 8;
    // Threads that read and write the sockets of every connection; 0: half the machine's cores,
    // from 2 to 8.
    int io_threads = 0;
    // Open connections served at once. When all are taken, the one that has waited longest for
    // its client makes room for a new one; with none waiting, the new one is answered 503.
    std::size_t max_connections = 512;
    // Of those, from one client address (0: no limit; behind a proxy every client has the
    // proxy's address).
    std::size_t max_connections_per_address = 64;
    // Of those (at most half), kept for calls with a live session: with sign-in, a signed-in
    // user gets in while anonymous connections hold the rest.
    std::size_t reserved_connections = 64;
    // Imports and exports over HTTP run at most this many at once, on workers and database
    // connections of their own besides `threads`; one more is answered 503.
    int file_jobs = 2;
    // What reading one imported file may cost (see FileBudget).
    sheets::FileBudget import_budget;
    // The memory one reply (or a batch's replies together) may take, and all the replies held
    // at once, from their first row until their last byte is written (see reply_memory.hpp in
    // the server's sources): a call past either gets a JSON-RPC error with a message instead.
    std::size_t reply_limit_bytes = 48u * 1024 * 1024;
    std::size_t reply_memory_bytes = 128u * 1024 * 1024;
    // PEM files of the certificate chain and of its private key: both or neither. With them
    // the server speaks HTTPS only.
    std::string tls_cert;
    std::string tls_key;
    // Origins ("http://host:port") whose pages may call; a call from any other page is refused.
    std::vector<std::string> allowed_origins;
    // Names besides the listen address and localhost that callers may use in Host: checked only
    // when listening on loopback, where another name means a page that tricked the browser.
    std::vector<std::string> host_names;
    // Create the schema when missing (see init_database). Without it a database without the
    // schema is refused.
    bool init = true;
    // "", "demo" or "scale:stores=N,products=M" (see init_database).
    std::string seed;
    // One line per call (method, milliseconds, outcome); null logs nothing.
    std::shared_ptr<spdlog::logger> logger;
    // false: calls that succeed are logged at debug level, refusals and errors always.
    bool log_ok_calls = true;
    // Extra POST paths answered with a fixed JSON body, without touching the database. The
    // benchmarks use it to measure the transport alone on the same server.
    std::map<std::string, std::string> fixed_replies;

    // Every JSON-RPC call needs a session (objv/wire/sign_in.hpp); users come from the database
    // (objv/server/admin.hpp). Off: every caller may read and write every branch.
    bool sign_in = false;
    // A session opened here and not used for this long ends, on whichever server it is used
    // (each session keeps the limit it was opened with). From 1 second to 30 days.
    std::chrono::seconds session_idle = std::chrono::hours(8);
    // Addresses of the load balancers or reverse proxies in front of this server. Only a
    // request from one of them has its client taken from X-Forwarded-For (for the sign-in
    // throttle and the log); from anyone else the header is ignored.
    std::vector<std::string> trusted_proxies;
    // The stores' web panel at /painel (with sign-in only; see docs/panel-api.md).
    bool panel = true;
    // Listen on a non-loopback address without sign-in and TLS; the server warns at every start.
    bool allow_insecure = false;
    // Server time for sessions, the sign-in throttle and the audit trail; tests move it.
    std::function<std::chrono::system_clock::time_point()> clock;
    // Off only to measure what keeping a transfer's batch (for undoing it) costs.
    bool keep_transfer_batches = true;
    // Lines (store-days and product-months together) one call of setVendaRealizada may carry;
    // past it the call is refused with a message that says how to split it.
    std::size_t sales_lines_per_call = 50'000;
    // On SQLite: a database file created by this server is readable by its owner only (0600),
    // or by its group too (0640) with this; an existing file keeps its mode.
    bool database_group_readable = false;
    // On SQLite: whether every commit waits for the disk (see SqliteSync in database.hpp).
    SqliteSync sqlite_synchronous = SqliteSync::Normal;
};

// Throws std::invalid_argument, with a message for the operator, when `host` is not a loopback
// address and the server would listen without both sign-in and TLS, unless `allow_insecure`.
// Returns the warning to log at start ("" when none).
std::string check_listen_policy(const std::string& host, bool sign_in, bool tls,
                                bool allow_insecure);

class Server {
public:
    // Opens the database, prepares it as the options say, binds and starts listening; returns
    // when the server accepts calls. Throws std::runtime_error (or std::invalid_argument for a
    // bad option) with a message for the user.
    explicit Server(ServerOptions options);
    // Stops listening and waits for the calls in progress; idle keep-alive connections are
    // closed at once.
    ~Server();

    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    const std::string& host() const;
    int port() const;
    // "http://HOST:PORT", or https with TLS
    std::string base_url() const;

    // Idempotent; the destructor calls it.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Creates the schema when missing (idempotent; tables FILIAL, LOJA, PRODUTO, METAVNDLOJA,
// METAVNDPRODLOJA, a schema version table and, on PostgreSQL, the functions NVL and INSTR) and
// then applies the seed: "" nothing, "demo" a small chain of branches, stores, products and
// targets, "scale:stores=N,products=M" a large one for benchmarks. Seeds only add rows that are
// missing, so running one twice changes nothing. Throws std::invalid_argument for an unknown
// seed and soci::soci_error for database failures.
void init_database(const std::string& db, const std::string& seed);

} // namespace objv::server
