/*
 * Opens a blocking TCP socket to loopback, sends raw bytes and reads replies under a time limit,
 * with small helpers that build a POST and pick a raw reply apart. Both constructors go through
 * open(), and the destructor closes the descriptor. The reading methods share pending_:
 * read_until() leaves there what came after its end mark, and read_all(), read_up_to() and the
 * next read_until() take it from there before they turn to the socket.
 */
#include "support/raw_socket.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace objv::server::testing {

RawSocket::RawSocket(int port, const char* from) {
    open(port, from, 0);
}

RawSocket::RawSocket(int port, int receive_buffer) {
    open(port, nullptr, receive_buffer);
}

void RawSocket::open(int port, const char* from, int receive_buffer) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd_ < 0)
        throw std::runtime_error("socket failed");
    // Set before connect(), because TCP settles its window scaling during the handshake; 0 keeps
    // the kernel's default.
    if (receive_buffer > 0)
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    // Binding has to precede connect(), which would otherwise choose the source address itself.
    // The port stays 0, so the kernel picks a free one.
    if (from) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        // inet_pton returns 1 only for a well-formed address. The descriptor is closed by hand on
        // failure because a constructor that throws never reaches the destructor.
        if (::inet_pton(AF_INET, from, &local.sin_addr) != 1 ||
            ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            ::close(fd_);
            throw std::runtime_error(std::string("bind to ") + from + " failed");
        }
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd_);
        throw std::runtime_error("connect failed");
    }
}

RawSocket::~RawSocket() {
    ::close(fd_);
}

// The kernel may take only part of the bytes, so the loop drops what went and sends the rest. True
// means the kernel accepted everything, not that the peer has read it. MSG_NOSIGNAL turns a write
// to a closed connection into an error instead of SIGPIPE.
bool RawSocket::send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

namespace {

// One read of what is there, waiting at most until `deadline`; false at end of stream,
// error or deadline.
bool read_some(int fd, std::string& out, std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // The cast cuts fractions, so less than one millisecond left counts as expired. It also keeps
    // a negative value from poll(), which would wait without limit.
    if (left.count() <= 0)
        return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
        return false;
    char buf[65536];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0)
        return false;
    out.append(buf, static_cast<std::size_t>(n));
    return true;
}

} // namespace

std::string RawSocket::read_all(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string out = std::move(pending_);
    // A moved-from string has an unspecified value; clearing it keeps old bytes from being
    // returned twice.
    pending_.clear();
    while (read_some(fd_, out, deadline)) {
    }
    return out;
}

// Kept bytes are served first, without touching the socket: with "abcdef" pending and max 4 it
// returns "abcd" and keeps "ef".
std::string RawSocket::read_up_to(std::size_t max, std::chrono::milliseconds timeout) {
    std::string out;
    if (!pending_.empty()) {
        out = pending_.substr(0, max);
        pending_.erase(0, out.size());
        return out;
    }
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0)
        return out;
    out.resize(max);
    const ssize_t n = ::recv(fd_, out.data(), max, 0);
    out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return out;
}

// The whole text is searched after each read, so an end mark split over two reads is still found.
// With end "\r\n\r\n" and "H\r\n\r\nBODY" received, it returns "H\r\n\r\n" and keeps "BODY". On
// timeout or close it returns what came, without the mark, and keeps nothing.
std::string RawSocket::read_until(std::string_view end, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string out = std::move(pending_);
    pending_.clear();
    while (out.find(end) == std::string::npos && read_some(fd_, out, deadline)) {
    }
    const auto at = out.find(end);
    if (at != std::string::npos) {
        pending_ = out.substr(at + end.size());
        out.resize(at + end.size());
    }
    return out;
}

// End of stream shows only after the bytes sent before it, so those are read and dropped. A
// receive error such as a reset counts as closed too.
bool RawSocket::closed_by_peer(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return false;
        char buf[4096];
        const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n <= 0)
            return true;
    }
}

std::string http_post(std::string_view path, std::string_view body, std::string_view content_type,
                      std::string_view extra_headers) {
    std::string r = "POST " + std::string(path) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!content_type.empty())
        r += "Content-Type: " + std::string(content_type) + "\r\n";
    // Inserted as it stands, so each extra header must bring its own "\r\n".
    r += extra_headers;
    r += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    r += body;
    return r;
}

// In "HTTP/1.1 200 OK" the code is the three characters from index 9, hence the minimum length of
// 12. Anything but digits there gives 0.
int status_of(std::string_view raw) {
    if (raw.rfind("HTTP/1.", 0) != 0 || raw.size() < 12)
        return 0;
    return std::atoi(std::string(raw.substr(9, 3)).c_str());
}

std::string body_of(std::string_view raw) {
    const auto at = raw.find("\r\n\r\n");
    return at == std::string_view::npos ? std::string() : std::string(raw.substr(at + 4));
}

} // namespace objv::server::testing
