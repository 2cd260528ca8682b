// A plain cpp-httplib server answering one constant reply, tuned for loopback: the transport's
// limit that the read drivers measure the server against.
#pragma once

#include "objv/wire/json.hpp"

#include <httplib.h>

#include <sys/socket.h>

#include <string>
#include <thread>

namespace objv::bench {

// cpp-httplib with the settings that make it fast on loopback: TCP_NODELAY, no keep-alive
// limit, more workers than clients (each keep-alive connection holds one) and a listen backlog
// that takes 64 connecting clients at once.
class TunedConstantServer {
public:
    // `workers` at least the clients: each keep-alive connection holds one.
    explicit TunedConstantServer(std::string reply, int workers = 96) : reply_(std::move(reply)) {
        http_.set_tcp_nodelay(true);
        http_.set_keep_alive_max_count(1'000'000);
        http_.set_keep_alive_timeout(1);
        http_.new_task_queue = [workers] {
            return new httplib::ThreadPool(static_cast<std::size_t>(workers));
        };
        http_.set_socket_options([this](socket_t sock) {
            int yes = 1;
            setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
            fd_ = sock;
        });
        http_.Post(std::string(objv::wire::rpc_path),
                   [this](const httplib::Request&, httplib::Response& res) {
                       res.set_content(reply_, std::string(objv::wire::json_content_type));
                   });
        port_ = http_.bind_to_any_port("127.0.0.1");
        ::listen(fd_, 1024);
        thread_ = std::thread([this] { http_.listen_after_bind(); });
        while (!http_.is_running())
            std::this_thread::yield();
    }
    ~TunedConstantServer() {
        http_.stop();
        thread_.join();
    }
    int port() const { return port_; }

private:
    std::string reply_;
    httplib::Server http_;
    std::thread thread_;
    int port_ = 0;
    socket_t fd_ = -1;
};

} // namespace objv::bench
