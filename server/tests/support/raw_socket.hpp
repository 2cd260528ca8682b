// A bare TCP connection to a server on loopback, for the tests that must send what no HTTP
// client library would: a header byte by byte, a lying Content-Length, nothing at all.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace objv::server::testing {

class RawSocket {
public:
    // Connects to 127.0.0.1:port, from `from` when given (any 127.x.x.x address stands for a
    // client of its own); throws std::runtime_error when it cannot.
    explicit RawSocket(int port, const char* from = nullptr);
    // The same with the socket's receive buffer fixed at `receive_buffer` bytes instead of
    // letting the kernel grow it, so that a reader that does not read soon holds the sender back.
    RawSocket(int port, int receive_buffer);
    ~RawSocket();
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;

    // false when the peer is gone.
    bool send(std::string_view bytes);
    // What arrives until the peer closes or `timeout` passes.
    std::string read_all(std::chrono::milliseconds timeout);
    // Up to `max` bytes of what is there, waiting up to `timeout` for the first; empty when the
    // peer is gone or nothing came.
    std::string read_up_to(std::size_t max, std::chrono::milliseconds timeout);
    // What arrives until `end` has been seen (included), the peer closes or `timeout` passes.
    std::string read_until(std::string_view end, std::chrono::milliseconds timeout);
    // Waits up to `timeout` for the peer to close; true when it did.
    bool closed_by_peer(std::chrono::milliseconds timeout);
    int fd() const { return fd_; }

private:
    void open(int port, const char* from, int receive_buffer);

    int fd_ = -1;
    std::string pending_;
};

// "POST PATH HTTP/1.1" with Host, Content-Type and Content-Length set for `body`.
std::string http_post(std::string_view path, std::string_view body,
                      std::string_view content_type = "application/json",
                      std::string_view extra_headers = "");

// The status code of the first reply in `raw`, or 0.
int status_of(std::string_view raw);
// The body after the first blank line.
std::string body_of(std::string_view raw);

} // namespace objv::server::testing
