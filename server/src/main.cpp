// objvenda-server: the sales-target application server as a process.
#include "admin_cli.hpp"

#include "objv/server/database.hpp"
#include "objv/server/server.hpp"

#include "file_commands.hpp"

#include <CLI/CLI.hpp>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <csignal>
#include <cstdlib>
#include <pthread.h>

namespace {

// "HOST:PORT", "[IPV6]:PORT" or ":PORT".
bool parse_listen(const std::string& text, std::string& host, int& port) {
    auto colon = text.rfind(':');
    if (colon == std::string::npos)
        return false;
    host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    if (host.empty())
        host = "127.0.0.1";
    try {
        std::size_t used = 0;
        port = std::stoi(text.substr(colon + 1), &used);
        return used == text.size() - colon - 1 && port >= 0 && port <= 65535;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"objvenda-server: servidor de aplicação das metas de venda (JSON-RPC sobre HTTP)"};
    std::string listen = "127.0.0.1:8211";
    std::string db;
    bool init = false;
    std::string seed;
    int threads = 8;
    bool sign_in = false;
    bool allow_insecure = false;
    int idle_minutes = 480;
    app.add_option("--listen", listen, "endereço e porta, HOST:PORTA (padrão 127.0.0.1:8211)");
    app.add_option("--db", db,
                   "banco de dados: sqlite:CAMINHO ou postgresql://USUARIO@SERVIDOR:PORTA/BANCO "
                   "(padrão: objvenda.db na pasta de dados do usuário)");
    app.add_flag("--init", init, "cria as tabelas que faltam antes de atender");
    app.add_option("--seed", seed,
                   "carga inicial de um banco vazio: demo ou "
                   "scale:stores=N,products=M");
    app.add_option("--threads", threads, "threads de atendimento e conexões ao banco (padrão 8)")
        ->check(CLI::Range(1, 1024));
    app.add_flag("--sign-in", sign_in,
                 "exige entrada de usuário em cada chamada (usuários: objvenda-server user)");
    app.add_option("--session-idle", idle_minutes,
                   "minutos sem uso que encerram uma sessão (padrão 480)")
        ->check(CLI::Range(1, 60 * 24 * 30));
    app.add_flag("--allow-insecure", allow_insecure,
                 "permite escutar fora do loopback sem entrada de usuário e TLS");
    objv::server::AdminCommands admin(app);
    objv::server::FileCommands files;
    objv::server::add_file_commands(app, files);
    app.require_subcommand(0, 1);
    CLI11_PARSE(app, argc, argv);
    if (admin.chosen())
        return admin.run();
    if (files.export_cmd->parsed())
        return objv::server::run_export(files);
    if (files.import_cmd->parsed())
        return objv::server::run_import(files);

    auto logger = spdlog::stderr_color_mt("objvenda-server");
    logger->set_pattern("%Y-%m-%d %H:%M:%S.%e %^%l%$ %v");

    objv::server::ServerOptions options;
    if (!parse_listen(listen, options.listen_host, options.port)) {
        logger->error("--listen deve ser HOST:PORTA, por exemplo 127.0.0.1:8211");
        return 2;
    }
    options.db = db;
    options.init = init;
    options.seed = seed;
    options.threads = threads;
    options.sign_in = sign_in;
    options.allow_insecure = allow_insecure;
    options.session_idle = std::chrono::minutes(idle_minutes);
    options.logger = logger;

    // Every thread started from here on inherits the blocked signals, so only sigwait below
    // sees SIGINT and SIGTERM, and the server stops from a normal thread.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    try {
        if (options.db.empty())
            options.db = objv::server::default_database_url();
        objv::server::Server server(options);
        logger->info("ouvindo em {}, banco {}, {} threads", server.base_url(),
                     objv::server::redact_database_url(options.db), threads);
        int sig = 0;
        sigwait(&stop_signals, &sig);
        logger->info("sinal {} recebido; parando", sig);
        server.stop();
    } catch (const std::exception& e) {
        logger->error("{}", e.what());
        return 1;
    }
    logger->info("parado");
    return 0;
}
