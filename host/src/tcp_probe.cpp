// A plain TCP connect with a timeout: how the connection tells that the server is there without
// sending it a call.
#include "tcp_probe.hpp"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace objv::host::detail {

namespace {
struct AddrInfoFree {
    void operator()(addrinfo* a) const { freeaddrinfo(a); }
};

// Owns the descriptor and closes it on each return path of try_connect. Copying is off because two
// owners would close the same number twice.
class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

bool try_connect(const addrinfo& a, int timeout_ms) {
    // Non-blocking, so that poll below sets the limit of the wait; a blocking connect would wait
    // as long as the system does.
    Socket s(::socket(a.ai_family, a.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a.ai_protocol));
    if (s.fd() < 0)
        return false;
    if (::connect(s.fd(), a.ai_addr, a.ai_addrlen) == 0)
        return true;
    // EINPROGRESS means the connection is under way; another error is final for this address.
    if (errno != EINPROGRESS)
        return false;
    pollfd p{s.fd(), POLLOUT, 0};
    if (::poll(&p, 1, timeout_ms) != 1)
        return false;
    // The socket turns writable when the attempt ends, whether it succeeded or failed, so SO_ERROR
    // has to tell which.
    int err = 0;
    socklen_t len = sizeof err;
    return ::getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
}
} // namespace

// The timeout applies to each address, not to the whole call: two silent addresses at 500 ms take
// about a second, and name resolution comes on top.
bool tcp_reachable(const std::string& host, int port, int timeout_ms) {
    addrinfo hints{};
    // AF_UNSPEC asks for IPv4 and IPv6 addresses alike, tried in the order the resolver gives.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return false;
    std::unique_ptr<addrinfo, AddrInfoFree> list(found);
    for (auto* a = list.get(); a; a = a->ai_next)
        if (try_connect(*a, timeout_ms))
            return true;
    return false;
}

} // namespace objv::host::detail
