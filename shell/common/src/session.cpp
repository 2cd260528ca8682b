// The session: database, embedded server, shared session, services and loader, in that order.
#include "objv/shell/session.hpp"

#include "objv/host/functions.hpp"
#include "objv/host/query.hpp"
#include "objv/host/sign_in.hpp"
#include "objv/server/database.hpp"
#include "objv/server/server.hpp"
#include "objv/toolkit/application.hpp"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>

#include <unistd.h>

namespace objv::shell {

namespace {

std::string joined(const std::vector<std::string>& tables) {
    std::string out;
    for (const auto& t : tables)
        out += (out.empty() ? "" : ", ") + t;
    return out;
}

} // namespace

Session::Session(SessionOptions options) : logger_(std::move(options.logger)) {
    if (!logger_)
        logger_ = std::make_shared<spdlog::logger>(
            "objvenda", std::make_shared<spdlog::sinks::stderr_sink_mt>());
    host::ShellConfig config = options.config;
    database_url_ = config.database.empty() ? server::default_database_url() : config.database;
    const auto url = server::parse_database_url(database_url_);
    config.database = database_url_;
    // A configuration built without the settings may name the standard text on any engine:
    // it follows the engine. A dialect of its own must run there.
    const bool standard_text =
        config.dialect == host::Dialect::SQLite || config.dialect == host::Dialect::PostgreSQL;
    config.dialect = host::dialect_on_engine(
        standard_text ? std::nullopt : std::optional<host::Dialect>(config.dialect), url.engine);

    server::keep_firebird_locks_private(database_url_);

    try {
        if (config.server_port == 0) {
            // A file made now gets the seed; an existing one is used as it is (the schema step
            // is idempotent and adds nothing to a database that has it).
            std::error_code ec;
            const bool new_file = url.engine == server::EngineKind::SQLite &&
                                  !std::filesystem::exists(url.target, ec);
            server::ServerOptions server_options;
            server_options.db = database_url_;
            server_options.listen_host = "127.0.0.1";
            server_options.port = 0;
            server_options.threads = options.server_threads;
            server_options.init = true;
            server_options.seed = new_file ? options.seed_for_new_database : "";
            server_ = std::make_unique<server::Server>(server_options);
            config.server_host = server_->host();
            config.server_port = server_->port();
            logger_->debug("application server in-process on {} over {}", server_->base_url(),
                           server::redact_database_url(database_url_));
        }

        scope_.emplace();
        scope_->attach_database(server::open_session(database_url_), config.dialect);
        scope_->set_config(config);

        host::ShellServices services;
        services.load_module = [this](const std::string& name) { open(name); };
        services.refresh_local_cache = [this](const std::vector<std::string>& t) {
            // This shell holds no local copies: the lookups read the database itself.
            logger_->info("local cache refresh asked for: {}", joined(t));
        };
        scope_->set_services(std::move(services));
        loader_ = std::make_unique<host::ModuleLoader>(options.module_path);
    } catch (...) {
        teardown();
        throw;
    }
}

Session::~Session() {
    teardown();
}

void Session::teardown() noexcept {
    // Forms hold code of the modules: they go before the modules are unloaded.
    try {
        tk::app().reset();
    } catch (...) {
    }
    loader_.reset();
    try {
        host::server_sign_in().sign_out();
    } catch (...) {
    }
    host::server_sign_in().ask = nullptr;
    server_.reset();
    scope_.reset();
}

const host::ShellConfig& Session::config() const {
    return host::shell_config();
}

host::LoadedModule& Session::load(const std::string& name) {
    return loader_->load(name);
}

void Session::open(const std::string& name) {
    load(name).IniProc();
}

} // namespace objv::shell
