// objvenda-server: the sales-target application server as a process.
#include "admin/admin_cli.hpp"

#include "objv/server/database.hpp"
#include "objv/server/server.hpp"

#include "storage/database_source.hpp"
#include "files/file_commands.hpp"
#include "forecast/forecast_cli.hpp"

#include <CLI/CLI.hpp>
#include <spdlog/async.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <malloc.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <stdexcept>

namespace {

// "HOST:PORT", "[IPV6]:PORT" or ":PORT".
bool parse_listen(const std::string& text, std::string& host, int& port) {
    // The last colon, since an IPv6 host has colons of its own: "[::1]:8211" splits into "[::1]"
    // and "8211", and the brackets are taken off below.
    auto colon = text.rfind(':');
    if (colon == std::string::npos)
        return false;
    host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    // ":8211" therefore means this machine only, not every interface.
    if (host.empty())
        host = "127.0.0.1";
    try {
        std::size_t used = 0;
        port = std::stoi(text.substr(colon + 1), &used);
        // stoi stops at the first character that is not a digit, so `used` must cover the whole
        // text: "80x" uses 2 of 3 and is refused. An empty or oversized number throws and ends up
        // as false too. On false, `host` and `port` may already have been changed.
        return used == text.size() - colon - 1 && port >= 0 && port <= 65535;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

int main(int argc, char** argv) {
    // Blocks from 256 KiB up (a reply of more than a few rows, request bodies, the tables of a
    // file being read) are mapped apart and handed back to the system as soon as they are freed.
    // Left to itself glibc raises that threshold after the first such block is freed, and the
    // arena of each worker thread keeps the memory of the largest ones long after.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    CLI::App app{"objvenda-server: servidor de aplicação das metas de venda (JSON-RPC sobre HTTP)"};
    std::string listen = "127.0.0.1:8211";
    objv::server::ServerOptions options;
    // Tables are created only when --init asks for it.
    options.init = false;
    std::string call_log = "todas";
    bool sign_in = false;
    int idle_minutes = 480;
    app.add_option("--listen", listen, "endereço e porta, HOST:PORTA (padrão 127.0.0.1:8211)");
    app.add_option("--db", options.db,
                   "banco de dados: sqlite:CAMINHO, postgresql://USUARIO@SERVIDOR:PORTA/BANCO ou "
                   "firebird://USUARIO@SERVIDOR:PORTA/CAMINHO (padrão: a variável OBJV_DB, ou "
                   "objvenda.db na pasta de dados do usuário); a senha, fora da linha de "
                   "comando, que todos os usuários veem: em OBJV_DB, --db-password-file ou "
                   "~/.pgpass");
    // Kept apart from options.db, as the password can be put into the URL only after the
    // environment has been consulted.
    std::string db_password_file;
    app.add_option("--db-password-file", db_password_file,
                   "arquivo cuja 1ª linha é a senha do banco (PostgreSQL ou Firebird)");
    app.add_flag("--init", options.init, "cria as tabelas que faltam antes de atender");
    app.add_option("--seed", options.seed,
                   "carga inicial de um banco vazio: demo ou "
                   "scale:stores=N,products=M");
    app.add_option("--threads", options.threads,
                   "threads das chamadas e conexões ao banco (padrão 8)")
        ->check(CLI::Range(1, 1024));
    app.add_option("--file-jobs", options.file_jobs,
                   "importações e exportações por HTTP ao mesmo tempo, em threads e conexões "
                   "próprias; a seguinte recebe 503 (padrão 2)")
        ->check(CLI::Range(1, 64));
    app.add_option("--io-threads", options.io_threads,
                   "threads que leem e escrevem as conexões (padrão: metade dos núcleos, de 2 a 8)")
        ->check(CLI::Range(1, 64));
    app.add_option("--max-connections", options.max_connections,
                   "conexões atendidas ao mesmo tempo; cheias, a que espera há mais tempo pelo "
                   "cliente dá lugar à nova, ou a nova recebe 503 (padrão 512)")
        ->check(CLI::Range(1, 100000));
    app.add_option("--max-connections-per-address", options.max_connections_per_address,
                   "conexões de um mesmo endereço de cliente; 0: sem limite (padrão 64)")
        ->check(CLI::Range(0, 100000));
    app.add_option("--reserved-connections", options.reserved_connections,
                   "conexões guardadas para chamadas com sessão (com --sign-in; no máximo "
                   "metade de --max-connections; padrão 64)")
        ->check(CLI::Range(0, 100000));
    // The options hold bytes and the command line speaks of MiB. 50331648 >> 20 is 48, and the
    // opposite shift after parsing restores it, so an option left out keeps its default as long as
    // that is a whole number of MiB.
    std::size_t reply_limit_mib = options.reply_limit_bytes >> 20;
    std::size_t reply_memory_mib = options.reply_memory_bytes >> 20;
    app.add_option("--reply-limit", reply_limit_mib,
                   "MiB de memória que uma resposta (ou as de um lote juntas) pode ocupar; "
                   "além disso a chamada é recusada com uma mensagem (padrão 48)")
        ->check(CLI::Range(1, 1 << 20));
    app.add_option("--reply-memory", reply_memory_mib,
                   "MiB de memória que as respostas em andamento ocupam juntas, até a última "
                   "ser escrita; além disso as chamadas grandes são recusadas (padrão 128)")
        ->check(CLI::Range(1, 1 << 20));
    app.add_option("--tls-cert", options.tls_cert,
                   "certificado (PEM) para atender só por HTTPS; exige --tls-key");
    app.add_option("--tls-key", options.tls_key, "chave privada (PEM) do certificado");
    app.add_option("--allow-origin", options.allowed_origins,
                   "origem (http://servidor:porta) de páginas que podem chamar; repetível");
    app.add_option("--host-name", options.host_names,
                   "outro nome pelo qual os clientes chamam um servidor em loopback; repetível");
    // Only these two words pass the check, so comparing with "todas" further down is enough to
    // tell them apart.
    app.add_option("--call-log", call_log,
                   "linhas de chamada: todas, ou falhas (as que deram certo só em nível debug)")
        ->check(CLI::IsMember({"todas", "falhas"}));
    app.add_flag("--sign-in", sign_in,
                 "exige entrada de usuário em cada chamada (usuários: objvenda-server user)");
    // The upper bound is 43200 minutes, or 30 days.
    app.add_option("--session-idle", idle_minutes,
                   "minutos sem uso que encerram as sessões abertas por este servidor, em "
                   "qualquer servidor do mesmo banco (padrão 480)")
        ->check(CLI::Range(1, 60 * 24 * 30));
    app.add_option("--trusted-proxy", options.trusted_proxies,
                   "endereço IP de um balanceador ou proxy reverso à frente do servidor; só de um "
                   "deles o endereço do cliente é lido de X-Forwarded-For; repetível");
    std::string sqlite_sync = "normal";
    app.add_option("--sqlite-synchronous", sqlite_sync,
                   "SQLite: normal (padrão; uma queda de energia pode perder os últimos "
                   "registros) ou full (cada registro confirmado espera o disco)")
        ->check([](const std::string& text) {
            // CLI11 takes a non-empty string as the error message and an empty one as success.
            // Checking here reports a bad value with the other usage errors, before the same
            // function is called again to fill in the options.
            try {
                objv::server::parse_sqlite_sync(text);
                return std::string();
            } catch (const std::invalid_argument& e) {
                return std::string(e.what());
            }
        });
    app.add_flag("--db-group-read", options.database_group_readable,
                 "SQLite: um banco criado por este servidor pode ser lido pelo grupo do dono "
                 "(0640); sem esta opção, só pelo dono (0600)");
    bool no_panel = false;
    app.add_flag("--no-panel", no_panel,
                 "não atende o painel das lojas em /painel (com --sign-in, atendido por padrão)");
    app.add_flag("--allow-insecure", options.allow_insecure,
                 "permite escutar fora do loopback sem entrada de usuário e TLS");
    // The command objects add themselves to the app, so they must be built before the parse and
    // live on after it, when they are asked whether they were chosen.
    objv::server::AdminCommands admin(app);
    objv::server::ForecastCommands forecasts(app);
    objv::server::FileCommands files;
    objv::server::add_file_commands(app, files);
    // No subcommand means running the server; two at once are an error.
    app.require_subcommand(0, 1);
    // The macro returns from main on a usage error and after --help, so nothing below runs in
    // those cases.
    CLI11_PARSE(app, argc, argv);
    // These commands end the process here, before any of the server's database settings, signals
    // or logging are prepared.
    if (admin.chosen())
        return admin.run();
    if (forecasts.chosen())
        return forecasts.run();
    // The server's own: the commands' --db are taken by the commands (see file_commands.cpp).
    const std::string password_warning = objv::server::password_on_command_line_warning(options.db);
    if (const std::string w = objv::server::password_on_command_line_warning(files.db); !w.empty())
        std::fprintf(stderr, "objvenda-server: aviso: %s\n", w.c_str());
    options.db = objv::server::database_from_environment(options.db);
    files.db = objv::server::database_from_environment(files.db);
    // Applies to the server's --db or the value from the environment, not to the file commands'
    // database. It is skipped while no database is named, as the default one is chosen only
    // further down.
    if (!db_password_file.empty() && !options.db.empty()) {
        try {
            options.db = objv::server::with_password_from_file(options.db, db_password_file);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 2;
        }
    }
    // Before any thread: it may set the environment. A URL that does not parse is reported
    // where the database is opened.
    try {
        // Both databases are handled, since it is not yet decided here whether a file command or
        // the server will run.
        for (const std::string& db : {options.db, files.db})
            if (!db.empty())
                objv::server::keep_firebird_locks_private(db);
    } catch (const std::invalid_argument&) {
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Pasta de travas do Firebird: %s\n", e.what());
        return 1;
    }
    // The file commands need the database settled above, but return before the signals are blocked
    // and the log thread starts, so neither affects them.
    if (files.export_cmd->parsed())
        return objv::server::run_export(files);
    if (files.import_cmd->parsed())
        return objv::server::run_import(files);
    if (files.import_sales_cmd->parsed())
        return objv::server::run_import_sales(files);

    options.sign_in = sign_in;
    options.panel = !no_panel;
    // Back to bytes: 48 << 20 is 50331648. The largest value allowed, 1 << 20 MiB, becomes 2 to
    // the 40th, which needs a 64-bit size_t.
    options.reply_limit_bytes = reply_limit_mib << 20;
    options.reply_memory_bytes = reply_memory_mib << 20;
    options.sqlite_synchronous = objv::server::parse_sqlite_sync(sqlite_sync);
    options.session_idle = std::chrono::minutes(idle_minutes);

    // Every thread started from here on (the log's included) inherits the blocked signals, so
    // only sigwait below sees SIGINT and SIGTERM, and the server stops from a normal thread.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    // The call lines go through a queue to one writing thread: calls never wait on stderr.
    spdlog::init_thread_pool(8192, 1);
    auto logger = spdlog::create_async<spdlog::sinks::stderr_color_sink_mt>("objvenda-server");
    logger->set_pattern("%Y-%m-%d %H:%M:%S.%e %^%l%$ %v");
    options.logger = logger;
    options.log_ok_calls = call_log == "todas";
    if (!password_warning.empty())
        logger->warn("{}", password_warning);

    // Checked only now so that the error can go through the logger.
    if (!parse_listen(listen, options.listen_host, options.port)) {
        logger->error("--listen deve ser HOST:PORTA, por exemplo 127.0.0.1:8211");
        // Writes out what is still queued; returning without it could lose the message just
        // logged.
        spdlog::shutdown();
        return 2;
    }

    int status = 0;
    try {
        // Reached only when neither --db nor the environment named a database.
        if (options.db.empty())
            options.db = objv::server::default_database_url();
        // Built inside the try, so a failure to start is logged and gives status 1. Its scope also
        // ends before spdlog::shutdown, so the server can still log while it is being destroyed.
        objv::server::Server server(options);
        // The URL may carry a password by now, hence the redaction before it is logged.
        logger->info("ouvindo em {}, banco {}, {} threads", server.base_url(),
                     objv::server::redact_database_url(options.db), options.threads);
        int sig = 0;
        // Blocks the main thread for the life of the server. A signal that came during startup is
        // still pending and is taken here at once.
        sigwait(&stop_signals, &sig);
        logger->info("sinal {} recebido; parando", sig);
        server.stop();
        logger->info("parado");
    } catch (const std::exception& e) {
        logger->error("{}", e.what());
        status = 1;
    }
    spdlog::shutdown();
    // 0 after a stop by signal, 1 when the server failed; bad settings found after the parse have
    // already returned 2.
    return status;
}
