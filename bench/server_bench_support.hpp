// Shared pieces of the server benchmarks: a scratch folder, a PostgreSQL database of their own,
// and a keep-alive JSON-RPC poster.
#pragma once

#include "objv/server/database.hpp"
#include "objv/wire/json.hpp"

#include <httplib.h>

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace objv::bench {

// A temporary folder removed with the object.
class ScratchDir {
public:
    ScratchDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("objv-bench-" + std::to_string(::getpid()) + "-" + std::to_string(rd() % 100000));
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string sqlite_url(const std::string& name) const {
        return "sqlite:" + (path_ / name).string();
    }

private:
    std::filesystem::path path_;
};

// A database made for this run on the PostgreSQL cluster of `admin_url`, dropped at the end.
class PgDatabase {
public:
    PgDatabase(const std::string& admin_url, const std::string& prefix) : admin_(admin_url) {
        name_ = prefix + "_" + std::to_string(::getpid());
        *objv::server::open_session(admin_) << "CREATE DATABASE " + name_;
        auto slash = admin_.find('/', admin_.find("://") + 3);
        url_ = admin_.substr(0, slash) + "/" + name_;
    }
    ~PgDatabase() {
        try {
            *objv::server::open_session(admin_)
                << "DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)";
        } catch (const std::exception&) {
            // Left behind: it is named after the process id and can be dropped by hand.
        }
    }
    PgDatabase(const PgDatabase&) = delete;
    PgDatabase& operator=(const PgDatabase&) = delete;
    const std::string& url() const { return url_; }

private:
    std::string admin_, name_, url_;
};

// One keep-alive connection, with TCP_NODELAY: without it every call waits about 40 ms.
class Poster {
public:
    Poster(const std::string& host, int port) : http_(host, port) {
        http_.set_tcp_nodelay(true);
        http_.set_keep_alive(true);
        http_.set_read_timeout(600, 0);
    }

    std::string post(const std::string& path, const std::string& body) {
        auto res = http_.Post(path, body, std::string(wire::json_content_type));
        if (!res || res->status != 200)
            throw std::runtime_error("HTTP call failed");
        return res->body;
    }

    // Calls a method and throws with the server's message when it fails.
    nlohmann::json call(std::string_view method, nlohmann::json params) {
        const std::string body = post(std::string(wire::rpc_path),
                                      wire::dump_wire(wire::make_request(1, method, params)));
        wire::RpcResponse r = wire::parse_response_body(body);
        if (!r.ok())
            throw std::runtime_error(std::string(method) + ": " + r.error->message);
        return r.result;
    }

private:
    httplib::Client http_;
};

} // namespace objv::bench
