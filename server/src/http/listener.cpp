// The sockets of the HTTP layer: Boost.Beast over Asio, plain or TLS.
//
// A few I/O threads run every connection, each on the thread it was accepted on; a connection never
// holds a thread while it waits (but for a worker's short wait for the next request, see
// next_request_here). A request's handler runs on the worker pool; a plain reply is written by
// that worker itself, any other on the connection's thread. The only file that includes Beast: it
// costs ~0.8 GB and most of a minute to compile.
#include "http/http.hpp"
#include "http/slots.hpp"

#include "objv/wire/json.hpp"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>

namespace objv::server::http {

namespace {

namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = boost::asio::ip::tcp;

using wire::rpc_code::invalid_request;

// Connections past the limit still get their 503 read and written, up to this many at once
// (and of one address); beyond that they are closed unanswered.
constexpr std::size_t max_refusing = 64;
constexpr std::size_t max_refusing_per_address = 4;
// A refused request's body is read and dropped for this long (up to the body limit), so that
// the client is not reset before it reads the refusal.
constexpr auto linger_time = std::chrono::seconds(2);
constexpr std::size_t drain_margin = 64 * 1024;

class SessionBase;

SlotLimits slot_limits(const Limits& l, bool gated) {
    return {.total = l.max_connections,
            .per_address = l.max_connections_per_address,
            // Without a gate no request carries a session.
            .reserved = gated ? l.reserved_for_signed_in : 0,
            .refusing = max_refusing,
            .refusing_per_address = max_refusing_per_address};
}

// What the listener and its connections share.
struct Shared {
    Shared(ListenerOptions o, std::shared_ptr<const Router> r)
        : options(std::move(o)), router(std::move(r)), workers(std::max(1, options.workers)),
          file_workers(std::max(1, options.file_workers)),
          slots(slot_limits(options.limits, router->has_gate())) {
        for (int i = 0; i < std::max(1, options.io_threads); ++i)
            contexts.push_back(std::make_unique<net::io_context>(1));
    }

    ListenerOptions options;
    std::shared_ptr<const Router> router;
    // One per I/O thread: the thread that waits for a connection's events also runs its
    // handlers, with no hand-over to another thread (on a busy machine each hand-over waits for
    // the scheduler). A connection stays on the context it was accepted on.
    std::vector<std::unique_ptr<net::io_context>> contexts;
    std::size_t next_context = 0; // the acceptor's thread only
    net::thread_pool workers;
    // The routes with `file_work`, apart: a file takes seconds where a call takes milliseconds.
    net::thread_pool file_workers;
    std::atomic<int> file_jobs{0}; // replies of file routes not yet written whole
    std::optional<ssl::context> tls;

    std::atomic<bool> stopping{false};
    // Jobs posted to `workers` and not yet started, and jobs running.
    std::atomic<int> queued{0};
    std::atomic<int> running{0};
    struct Running {
        explicit Running(Shared& s) : shared(s) {
            ++shared.running;
            --shared.queued;
        }
        ~Running() { --shared.running; }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
        Shared& shared;
    };
    // Whether every job waiting has a free worker to run it.
    bool workers_to_spare() const {
        return queued.load() + running.load() <= std::max(1, options.workers);
    }
    std::mutex mutex;
    std::condition_variable all_closed;
    std::unordered_map<const SessionBase*, std::weak_ptr<SessionBase>> live;
    SlotTable slots; // of the sessions in `live`
};

// One of the places of the file routes, from the request until its reply is written (or the
// connection ends).
class FileSlot {
public:
    explicit FileSlot(Shared& shared) : shared_(shared) {}
    ~FileSlot() { --shared_.file_jobs; }
    FileSlot(const FileSlot&) = delete;
    FileSlot& operator=(const FileSlot&) = delete;

    // Whether a place is free now (another request may take it first).
    static bool free(const Shared& shared) {
        return shared.file_jobs.load() < std::max(1, shared.options.file_workers);
    }

    // A place, or nothing when every one is taken.
    static std::unique_ptr<FileSlot> take(Shared& shared) {
        if (++shared.file_jobs > std::max(1, shared.options.file_workers)) {
            --shared.file_jobs;
            return nullptr;
        }
        return std::make_unique<FileSlot>(shared);
    }

private:
    Shared& shared_;
};

class SessionBase : public Occupant, public std::enable_shared_from_this<SessionBase> {
public:
    explicit SessionBase(Shared& shared) : shared_(shared) {}
    ~SessionBase() override {
        std::lock_guard lock(shared_.mutex);
        shared_.live.erase(this);
        shared_.slots.leave(*this);
        if (shared_.live.empty())
            shared_.all_closed.notify_all();
    }
    SessionBase(const SessionBase&) = delete;
    SessionBase& operator=(const SessionBase&) = delete;

    // From any thread: closes the connection unless a call is being answered on it.
    virtual void on_stop() = 0;

    // Registers the session (the caller holds the shared mutex) and starts it on its I/O thread.
    virtual void start() = 0;

protected:
    Shared& shared_;
};

std::string mib(std::size_t bytes) {
    return std::to_string(bytes / (1024 * 1024)) + " MiB";
}

template <class Stream> class Session : public SessionBase {
public:
    static constexpr bool is_tls = !std::is_same_v<Stream, beast::tcp_stream>;

    Session(Shared& shared, tcp::socket socket)
        : SessionBase(shared), stream_(make_stream(shared, std::move(socket))) {
        beast::error_code ec;
        const auto remote = lowest().socket().remote_endpoint(ec);
        if (!ec)
            peer_ = remote.address().to_string();
    }

    void start() override {
        shared_.live.emplace(this, weak_from_this());
        net::dispatch(stream_.get_executor(), [self = self()] {
            if constexpr (is_tls) {
                self->lowest().expires_after(self->limits().head_timeout);
                self->stream_.async_handshake(ssl::stream_base::server,
                                              [self](beast::error_code ec) {
                                                  if (ec)
                                                      return self->close();
                                                  self->wait_for_request();
                                              });
            } else {
                self->wait_for_request();
            }
        });
    }

    void on_stop() override {
        net::post(stream_.get_executor(), [self = self()] {
            // A worker may be answering on the socket right now (see answer_from_worker).
            std::lock_guard lock(self->drive_);
            // A request being read is not yet a call in progress; one being answered finishes.
            if (self->phase_ == Phase::Idle || self->phase_ == Phase::Head ||
                self->phase_ == Phase::Body)
                self->close();
        });
    }

    void shed() override {
        net::post(stream_.get_executor(), [self = self()] {
            std::lock_guard lock(self->drive_);
            self->shed_ = true;
            // A request that arrived meanwhile is answered, on a connection that then closes.
            self->keep_alive_ = false;
            if (self->phase_ == Phase::Idle || self->phase_ == Phase::Head)
                self->close();
        });
    }

private:
    enum class Phase { Idle, Head, Body, Busy, Writing, Closed };

    static Stream make_stream(Shared& shared, tcp::socket socket) {
        if constexpr (is_tls)
            return Stream(std::move(socket), *shared.tls);
        else
            return Stream(std::move(socket));
    }

    std::shared_ptr<Session> self() {
        return std::static_pointer_cast<Session>(shared_from_this());
    }
    beast::tcp_stream& lowest() { return beast::get_lowest_layer(stream_); }
    const Limits& limits() const { return shared_.options.limits; }

    // The idle deadline runs until the first byte of a request, the head deadline from there.
    void wait_for_request() {
        if (shared_.stopping || shed_)
            return close();
        new_parser();
        waiting();
        if (buffer_.size() > 0)
            return parse_buffered();
        phase_ = Phase::Idle;
        // A connection that is only told to come back later has no use for a long wait.
        lowest().expires_after(
            refusing() ? std::min<std::chrono::milliseconds>(limits().idle_timeout, linger_time)
                       : limits().idle_timeout);
        stream_.async_read_some(buffer_.prepare(4096),
                                [self = self()](beast::error_code ec, std::size_t n) {
                                    self->buffer_.commit(n);
                                    if (ec)
                                        return self->close();
                                    self->parse_buffered();
                                });
    }

    void new_parser() {
        parser_.emplace();
        parser_->body_limit(limits().max_body_bytes);
        body_limit_ = limits().max_body_bytes;
        parser_->header_limit(static_cast<std::uint32_t>(limits().max_header_bytes));
        parser_->eager(true);
    }

    // Most requests arrive whole in one read: what is buffered is parsed here, and only a
    // request still incomplete goes on to the reads below, head and body each with its deadline.
    void parse_buffered() {
        phase_ = Phase::Head;
        if (put_buffered())
            go_on_parsed();
    }

    // Feeds what is buffered to the parser; false when it is refused (the refusal is on its way).
    bool put_buffered() {
        beast::error_code ec;
        while (buffer_.size() > 0 && !parser_->is_done()) {
            const std::size_t used = parser_->put(buffer_.data(), ec);
            buffer_.consume(used);
            if (ec == bhttp::error::need_more)
                break;
            if (ec) {
                on_read_error(ec);
                return false;
            }
            if (used == 0)
                break;
        }
        return true;
    }

    void go_on_parsed() {
        if (!parser_->is_header_done())
            return read_head();
        if (!head_accepted())
            return;
        if (parser_->is_done())
            return dispatch_request();
        read_body();
    }

    void read_head() {
        phase_ = Phase::Head;
        lowest().expires_after(limits().head_timeout);
        bhttp::async_read_header(stream_, buffer_, *parser_,
                                 [self = self()](beast::error_code ec, std::size_t) {
                                     if (ec)
                                         return self->on_read_error(ec);
                                     self->on_head();
                                 });
    }

    void on_head() {
        if (head_accepted())
            read_body();
    }

    // False when the head is refused (the refusal is then on its way).
    bool head_accepted() {
        const auto& head = parser_->get();
        if (static_cast<std::size_t>(std::distance(head.begin(), head.end())) >
            limits().max_header_fields) {
            refuse(error_reply(431, invalid_request, "Chamada recusada: cabeçalhos HTTP demais."));
            return false;
        }
        if (!framed_plainly(head)) {
            refuse(error_reply(400, invalid_request,
                               "Chamada HTTP inválida: o corpo vai com Content-Length ou com "
                               "Transfer-Encoding: chunked, sem outra codificação."));
            return false;
        }
        if (refusing()) {
            refuse(busy_reply(refusal()));
            return false;
        }
        const std::string target(head.target());
        const Route* route = shared_.router->find(target.substr(0, target.find('?')));
        too_large_advice_ = route ? route->too_large_advice : std::string();
        // A file while every place is taken is refused before its body is read: the bodies of
        // files waiting for their turn would fill memory.
        if (route && route->file_work && !FileSlot::free(shared_)) {
            refuse(files_busy_reply());
            return false;
        }
        // A route that takes only small bodies refuses a larger one before it is read.
        if (route && route->max_body_bytes != 0 &&
            route->max_body_bytes < limits().max_body_bytes) {
            body_limit_ = route->max_body_bytes;
            parser_->body_limit(body_limit_);
            const auto length = parser_->content_length();
            if (length && *length > body_limit_) {
                refuse(body_too_large());
                return false;
            }
        }
        return true;
    }

    // A body framed by "Transfer-Encoding: chunked" alone or by a length. Anything else (a list
    // of codings, an unknown one, both headers) a proxy in front may frame otherwise than this
    // parser does, and a second request could hide inside the first.
    template <class Head> static bool framed_plainly(const Head& head) {
        std::size_t codings = 0;
        bool chunked = false;
        for (const auto& field : head) {
            if (field.name() != bhttp::field::transfer_encoding)
                continue;
            ++codings;
            beast::string_view value = field.value();
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
                value.remove_prefix(1);
            while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
                value.remove_suffix(1);
            chunked = beast::iequals(value, "chunked");
        }
        return codings == 0 ||
               (codings == 1 && chunked && head.find(bhttp::field::content_length) == head.end());
    }

    void read_body() {
        phase_ = Phase::Body;
        working();
        lowest().expires_after(limits().body_timeout);
        bhttp::async_read(stream_, buffer_, *parser_,
                          [self = self()](beast::error_code ec, std::size_t) {
                              if (ec)
                                  return self->on_read_error(ec);
                              self->dispatch_request();
                          });
    }

    void on_read_error(beast::error_code ec) {
        if (ec == bhttp::error::body_limit)
            return refuse(body_too_large());
        if (ec == bhttp::error::header_limit)
            return refuse(error_reply(431, invalid_request,
                                      "Chamada recusada: cabeçalhos HTTP grandes demais."));
        if (ec.category() == beast::error_code(bhttp::error::body_limit).category() &&
            ec != bhttp::error::end_of_stream && ec != bhttp::error::partial_message)
            return refuse(error_reply(400, invalid_request, "Chamada HTTP inválida."));
        // A deadline, a reset or the client closing: nobody is left to answer.
        close();
    }

    static Response files_busy_reply() {
        Response r = error_reply(503, invalid_request,
                                 "Servidor ocupado: importações e exportações demais em "
                                 "andamento; tente de novo em instantes.");
        r.headers.emplace_back("Retry-After", "1");
        return r;
    }

    Response body_too_large() const {
        // A route's own limit is in KiB and names the path: the server's is in MiB.
        return error_reply(
            413, invalid_request,
            body_limit_ == limits().max_body_bytes
                ? "Chamada recusada: o corpo passa de " + mib(body_limit_) + "." + too_large_advice_
                : "Chamada recusada: o corpo passa de " + std::to_string(body_limit_ / 1024) +
                      " KiB neste caminho." + too_large_advice_);
    }

    bool refusing() const { return kind() == SlotKind::Refusing; }

    static Response busy_reply(SlotRefusal why) {
        Response r = error_reply(503, invalid_request,
                                 why == SlotRefusal::Address
                                     ? "Servidor ocupado: conexões abertas demais deste "
                                       "endereço; tente de novo em instantes."
                                     : "Servidor ocupado: conexões abertas demais; tente de novo "
                                       "em instantes.");
        r.headers.emplace_back("Retry-After", "1");
        return r;
    }

    // The call of a request, on the thread that runs it. A slot kept for signed-in callers
    // serves only requests with a live session: any other moves the connection to an ordinary
    // slot, or, with none free, is answered 503 on a connection that then closes.
    Response answer_call(const Request& req) {
        const Router& router = *shared_.router;
        Caller caller;
        caller.session_required = kind() == SlotKind::Reserved;
        Response res = router.handle(req, caller);
        if (!caller.turned_away && (!caller.gate_ran || caller.signed_in == signed_in()))
            return res;
        bool placed = false;
        {
            std::lock_guard lock(shared_.mutex);
            placed = shared_.slots.requested(*this, caller.signed_in);
        }
        if (!caller.turned_away)
            return res;
        if (!placed) {
            keep_alive_ = false;
            return busy_reply(SlotRefusal::Full);
        }
        Caller anyone;
        return router.handle(req, anyone);
    }

    void dispatch_request() {
        phase_ = Phase::Busy;
        working();
        auto message = parser_->release();
        keep_alive_ = message.keep_alive() && !shed_;
        Request req;
        req.method = std::string(message.method_string());
        req.target = std::string(message.target());
        req.path = req.target.substr(0, req.target.find('?'));
        for (const auto& field : message)
            req.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
        req.body = std::move(message.body());
        req.peer = peer_;
        req.secure = is_tls;

        const Router& router = *shared_.router;
        const Route* route = router.find(req.path);
        if (route && route->file_work)
            return dispatch_file_work(std::move(req));
        // The gate of a reserved slot may wait on the database: not on the I/O thread.
        if (route && route->on_io_thread && kind() != SlotKind::Reserved) {
            Response res = router.handle(req);
            if constexpr (!is_tls) {
                const Answer answer = answer_from_worker(res);
                if (answer == Answer::Handed)
                    return;
                if (answer == Answer::Written) {
                    // A request already buffered is taken later: no recursion per request.
                    if (buffer_.size() > 0)
                        return net::post(stream_.get_executor(),
                                         [self = self()] { self->wait_for_request(); });
                    return wait_for_request();
                }
            }
            return send(std::move(res));
        }
        // No deadline while the call runs: the reply's own starts when it is written.
        lowest().expires_never();
        if (inline_thread_.load() == std::this_thread::get_id()) {
            // A worker waiting on this connection runs it (see next_request_here).
            inline_request_ = std::move(req);
            return;
        }
        ++shared_.queued;
        net::post(shared_.workers, [self = self(), req = std::move(req)]() mutable {
            const Shared::Running running(self->shared_);
            self->run_calls(std::move(req));
        });
    }

    // On a file worker, with a place of its own; the reply goes out from the I/O thread, and the
    // place is given back once it is written.
    void dispatch_file_work(Request req) {
        file_slot_ = FileSlot::take(shared_);
        if (!file_slot_)
            return send(files_busy_reply());
        lowest().expires_never();
        net::post(shared_.file_workers, [self = self(), req = std::move(req)]() mutable {
            Response res = self->shared_.router->handle(req);
            net::post(self->stream_.get_executor(),
                      [self, res = std::move(res)]() mutable { self->send(std::move(res)); });
        });
    }

    // On a worker: the call and its reply, then, on a plain connection and while every call
    // waiting has a free worker, the calls that follow on the same connection.
    void run_calls(Request req) {
        for (;;) {
            Response res = answer_call(req);
            if constexpr (!is_tls) {
                std::unique_lock lock(drive_);
                const Answer answer = answer_from_worker(res);
                if (answer == Answer::Handed)
                    return;
                if (answer == Answer::Written) {
                    if (next_request_here(req))
                        continue;
                    return;
                }
            }
            net::post(stream_.get_executor(), [self = self(), res = std::move(res)]() mutable {
                self->send(std::move(res));
            });
            return;
        }
    }

    enum class Answer {
        NotMine, // not a plain reply: the I/O thread sends it
        Handed,  // the connection is in the I/O thread's hands again (or closed)
        Written, // written whole and kept alive: the worker decides what comes next
    };

    // On the worker that produced it, with `drive_` held (or on the I/O thread, for its own
    // routes): a plain reply (200, a body, no headers of its own) is written straight to the
    // socket, head and body in one call without a copy. A hand-over back to the I/O thread would
    // wait for the scheduler, on a busy machine about as long as the call itself. The I/O thread
    // is not touching the connection meanwhile: it handed the call over with nothing pending
    // but the stop, which takes `drive_` first. What the socket does not take at once is written
    // from the I/O thread.
    Answer answer_from_worker(Response& res) {
        if (res.stream || res.status != 200 || !res.headers.empty() || res.body.empty())
            return Answer::NotMine;
        const bool keep = keep_alive_ && !shared_.stopping;
        head_.assign("HTTP/1.1 200 OK\r\nContent-Type: ");
        head_ += res.content_type;
        head_ += keep ? "\r\n" : "\r\nConnection: close\r\n";
        head_ += "Content-Length: ";
        head_ += std::to_string(res.body.size());
        head_ += "\r\n\r\n";
        iovec parts[2] = {{head_.data(), head_.size()}, {res.body.data(), res.body.size()}};
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = 2;
        const ssize_t sent =
            ::sendmsg(lowest().socket().native_handle(), &message, MSG_DONTWAIT | MSG_NOSIGNAL);
        const std::size_t total = head_.size() + res.body.size();
        if (sent >= 0 && static_cast<std::size_t>(sent) == total) {
            if (keep)
                return Answer::Written;
            net::post(stream_.get_executor(), [self = self()] { self->after_reply({}, false); });
            return Answer::Handed;
        }
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            close();
            return Answer::Handed;
        }
        // The body moves, uncopied, with what it holds of the reply memory.
        const std::size_t done = sent < 0 ? 0 : static_cast<std::size_t>(sent);
        rest_head_ = done < head_.size() ? head_.substr(done) : std::string();
        rest_ = std::move(res.body);
        const std::size_t body_done = done < head_.size() ? 0 : done - head_.size();
        net::post(stream_.get_executor(), [self = self(), keep, body_done,
                                           hold = std::move(res.hold)]() mutable {
            self->phase_ = Phase::Writing;
            const std::array<net::const_buffer, 2> parts{net::buffer(self->rest_head_),
                                                         net::buffer(self->rest_) + body_done};
            self->write_all(parts, [self, keep, hold = std::move(hold)](beast::error_code ec) {
                self->rest_head_ = std::string();
                self->rest_ = std::string();
                self->after_reply(ec, keep);
            });
        });
        return Answer::Handed;
    }

    // With `drive_` held, after a reply written whole: while every call waiting has a free worker,
    // this worker waits a moment for the connection's next request and, when it comes whole,
    // takes it into `req` (true) instead of handing it to the I/O thread and then to another
    // worker, two scheduler wake-ups a call. The wait is a few hundred microseconds at most, so
    // a connection never holds a worker for longer than that without a call. Anything else (no
    // request yet, a part of one, a refusal) goes on as any request does, on the I/O thread.
    bool next_request_here(Request& req) {
        const auto linger = shared_.options.worker_linger;
        if (linger.count() <= 0 || shared_.stopping || !shared_.workers_to_spare()) {
            wait_for_request();
            return false;
        }
        new_parser();
        phase_ = Phase::Head;
        waiting();
        const int fd = lowest().socket().native_handle();
        const auto until = std::chrono::steady_clock::now() + linger;
        bool arrived = buffer_.size() > 0;
        // What is buffered first, then reads until the request is whole or the wait is over
        // (a part of a request that the parser cannot take yet stays buffered for the next).
        if (arrived && !put_buffered())
            return false;
        while (!parser_->is_done()) {
            const auto left = until - std::chrono::steady_clock::now();
            if (left <= std::chrono::nanoseconds::zero())
                break;
            pollfd ready{fd, POLLIN, 0};
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            const timespec wait{static_cast<time_t>(ns / 1'000'000'000),
                                static_cast<long>(ns % 1'000'000'000)};
            if (::ppoll(&ready, 1, &wait, nullptr) <= 0)
                break;
            const auto space = buffer_.prepare(4096);
            const ssize_t n = ::recv(fd, space.data(), space.size(), MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                close(); // the client hung up
                return false;
            }
            if (n < 0)
                continue;
            buffer_.commit(static_cast<std::size_t>(n));
            arrived = true;
            if (!put_buffered())
                return false;
        }
        if (!arrived) {
            // Nothing yet: the connection is idle, with the idle deadline.
            wait_for_request();
            return false;
        }
        // Only this thread's own parsing: a read it starts may complete on the I/O thread
        // before this function returns.
        inline_thread_ = std::this_thread::get_id();
        go_on_parsed();
        inline_thread_ = std::thread::id();
        if (!inline_request_)
            return false;
        req = std::move(*inline_request_);
        inline_request_.reset();
        return true;
    }

    template <class Message> void set_head(Message& m, const Response& res) {
        m.result(static_cast<unsigned>(res.status));
        m.version(11);
        if (res.stream || !res.body.empty())
            m.set(bhttp::field::content_type, res.content_type);
        for (const auto& [name, value] : res.headers)
            m.insert(name, value);
        m.keep_alive(keep_alive_ && !shared_.stopping);
    }

    void send(Response res) {
        if (res.stream)
            return send_stream(std::move(res));
        reply_.emplace();
        set_head(*reply_, res);
        reply_->body() = std::move(res.body);
        reply_->prepare_payload();
        phase_ = Phase::Writing;
        write_reply([self = self(), hold = std::move(res.hold)](beast::error_code ec) {
            self->after_reply(ec, self->reply_->keep_alive());
        });
    }

    // The writes of a reply have a deadline each, from the last byte the client took: a reader
    // that keeps taking bytes, however slowly, gets the whole reply, and one that takes none for
    // the write timeout is cut off, whatever the size of the reply.

    // `reply_`, then `done(ec)`.
    template <class Done> void write_reply(Done done) {
        reply_writer_.emplace(*reply_);
        write_reply_rest(std::move(done));
    }
    template <class Done> void write_reply_rest(Done done) {
        lowest().expires_after(limits().write_timeout);
        bhttp::async_write_some(
            stream_, *reply_writer_,
            [self = self(), done = std::move(done)](beast::error_code ec, std::size_t) mutable {
                if (ec || self->reply_writer_->is_done())
                    return done(ec);
                self->write_reply_rest(std::move(done));
            });
    }

    // Every byte of `buffers` (which must stay valid until then), then `done(ec)`.
    template <class Buffers, class Done> void write_all(const Buffers& buffers, Done done) {
        write_rest(std::make_shared<beast::buffers_suffix<Buffers>>(buffers), std::move(done));
    }
    template <class Rest, class Done> void write_rest(std::shared_ptr<Rest> rest, Done done) {
        if (net::buffer_size(*rest) == 0)
            return done(beast::error_code());
        lowest().expires_after(limits().write_timeout);
        stream_.async_write_some(*rest, [self = self(), rest, done = std::move(done)](
                                            beast::error_code ec, std::size_t n) mutable {
            if (ec)
                return done(ec);
            rest->consume(n);
            self->write_rest(std::move(rest), std::move(done));
        });
    }

    void after_reply(beast::error_code ec, bool keep_alive) {
        reply_writer_.reset();
        reply_.reset();
        file_slot_.reset();
        if (ec)
            return close();
        if (!keep_alive || shared_.stopping)
            return close_gracefully();
        wait_for_request();
    }

    // Streaming: the head, then one chunk per piece, each produced on a worker once the one
    // before it has been written.
    void send_stream(Response res) {
        // The head first: it tells a streamed reply by the producer, which moves out after.
        stream_head_.emplace();
        set_head(*stream_head_, res);
        producer_ = std::move(res.stream);
        stream_head_->chunked(true);
        serializer_.emplace(*stream_head_);
        phase_ = Phase::Writing;
        lowest().expires_after(limits().write_timeout);
        bhttp::async_write_header(stream_, *serializer_,
                                  [self = self()](beast::error_code ec, std::size_t) {
                                      if (ec)
                                          return self->close();
                                      self->produce_piece();
                                  });
    }

    void produce_piece() {
        if (file_slot_)
            return net::post(shared_.file_workers, [self = self()] { self->next_piece(); });
        ++shared_.queued;
        net::post(shared_.workers, [self = self()] {
            const Shared::Running running(self->shared_);
            self->next_piece();
        });
    }

    void next_piece() {
        std::string piece;
        bool more = false, failed = false;
        try {
            more = producer_(piece);
        } catch (...) {
            failed = true;
        }
        net::post(stream_.get_executor(),
                  [self = self(), piece = std::move(piece), more, failed]() mutable {
                      if (failed)
                          return self->close();
                      self->write_piece(std::move(piece), more);
                  });
    }

    void write_piece(std::string piece, bool more) {
        piece_ = std::move(piece);
        auto next = [self = self(), more](beast::error_code ec, std::size_t) {
            if (ec)
                return self->close();
            if (more)
                return self->produce_piece();
            self->lowest().expires_after(self->limits().write_timeout);
            net::async_write(self->stream_, bhttp::make_chunk_last(),
                             [self](beast::error_code ec, std::size_t) {
                                 const bool keep = self->stream_head_->keep_alive();
                                 self->producer_ = nullptr;
                                 self->serializer_.reset();
                                 self->stream_head_.reset();
                                 self->after_reply(ec, keep);
                             });
        };
        if (piece_.empty())
            return next({}, 0);
        write_all(bhttp::make_chunk(net::buffer(piece_)),
                  [next = std::move(next)](beast::error_code ec) mutable { next(ec, 0); });
    }

    // Answers, then reads and drops what the client still sends for a moment before closing:
    // closing at once would reset the connection and the client could lose the answer.
    void refuse(Response res) {
        keep_alive_ = false;
        reply_.emplace();
        set_head(*reply_, res);
        reply_->keep_alive(false);
        reply_->body() = std::move(res.body);
        reply_->prepare_payload();
        phase_ = Phase::Writing;
        write_reply([self = self()](beast::error_code ec) {
            self->reply_writer_.reset();
            self->reply_.reset();
            if (ec)
                return self->close();
            if constexpr (!is_tls) {
                beast::error_code ignored;
                self->lowest().socket().shutdown(tcp::socket::shutdown_send, ignored);
            }
            self->drained_ = 0;
            self->lowest().expires_after(linger_time);
            self->drain();
        });
    }

    void drain() {
        buffer_.clear();
        stream_.async_read_some(
            buffer_.prepare(64 * 1024), [self = self()](beast::error_code ec, std::size_t n) {
                self->drained_ += n;
                // A body just past the limit is read whole: closing then resets nothing the
                // client still sends.
                if (ec || self->drained_ > self->limits().max_body_bytes + drain_margin)
                    return self->close();
                self->drain();
            });
    }

    void close_gracefully() {
        if constexpr (is_tls) {
            phase_ = Phase::Closed;
            lowest().expires_after(std::chrono::seconds(1));
            stream_.async_shutdown([self = self()](beast::error_code) { self->close(); });
        } else {
            beast::error_code ignored;
            lowest().socket().shutdown(tcp::socket::shutdown_send, ignored);
            close();
        }
    }

    void close() {
        phase_ = Phase::Closed;
        file_slot_.reset();
        beast::error_code ignored;
        lowest().socket().shutdown(tcp::socket::shutdown_both, ignored);
        lowest().close();
    }

    Stream stream_;
    std::string peer_;
    std::size_t body_limit_ = 0;   // of the request being read
    std::string too_large_advice_; // of its route
    beast::flat_buffer buffer_;
    std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
    std::optional<bhttp::response<bhttp::string_body>> reply_;
    std::optional<bhttp::response_serializer<bhttp::string_body>> reply_writer_;
    std::optional<bhttp::response<bhttp::empty_body>> stream_head_;
    std::optional<bhttp::response_serializer<bhttp::empty_body>> serializer_;
    Producer producer_;
    // Held by a request of a file route until its reply is written.
    std::unique_ptr<FileSlot> file_slot_;
    std::string piece_;
    std::size_t drained_ = 0;
    // Written by the stop's and the shedding's handlers while a worker may be answering.
    std::atomic<bool> keep_alive_ = true;
    std::atomic<bool> shed_ = false; // let go to make room: closes once its call is answered
    // Read by the stop on the I/O thread while a worker may be answering.
    std::atomic<Phase> phase_ = Phase::Idle;
    // Held by a worker answering on the socket and by the stop (see answer_from_worker).
    std::mutex drive_;
    std::string head_;             // the head of a reply the worker writes
    std::string rest_head_, rest_; // what the socket did not take of it at once
    // The worker parsing what it read itself: a whole request it finds then goes to it.
    std::atomic<std::thread::id> inline_thread_{};
    std::optional<Request> inline_request_;
};

} // namespace

struct Listener::Impl {
    Impl(ListenerOptions o, std::shared_ptr<const Router> r)
        : shared(std::move(o), std::move(r)), acceptor(*shared.contexts[0]),
          retry(acceptor.get_executor()) {
        for (auto& c : shared.contexts)
            guards.push_back(net::make_work_guard(*c));
    }

    Shared shared;
    tcp::acceptor acceptor;
    std::vector<net::executor_work_guard<net::io_context::executor_type>> guards;
    net::steady_timer retry;
    std::vector<std::thread> io;
    int port = 0;
    std::atomic<bool> stopped{false};

    void accept();
    void on_accept(beast::error_code ec, tcp::socket socket);
};

void Listener::Impl::accept() {
    net::io_context& context = *shared.contexts[shared.next_context++ % shared.contexts.size()];
    acceptor.async_accept(context, [this](beast::error_code ec, tcp::socket socket) {
        on_accept(ec, std::move(socket));
    });
}

void Listener::Impl::on_accept(beast::error_code ec, tcp::socket socket) {
    if (ec == net::error::operation_aborted || shared.stopping)
        return;
    if (ec) {
        // Out of file descriptors, most likely: wait a little instead of spinning.
        retry.expires_after(std::chrono::milliseconds(50));
        retry.async_wait([this](beast::error_code e) {
            if (!e && !shared.stopping)
                accept();
        });
        return;
    }
    beast::error_code ignored;
    // Without it a keep-alive client waits for delayed ACKs: about 16 calls a second.
    socket.set_option(tcp::no_delay(true), ignored);
    const auto remote = socket.remote_endpoint(ignored);
    const std::string address = ignored ? std::string() : remote.address().to_string();
    std::shared_ptr<SessionBase> session;
    if (shared.tls)
        session = std::make_shared<Session<beast::ssl_stream<beast::tcp_stream>>>(
            shared, std::move(socket));
    else
        session = std::make_shared<Session<beast::tcp_stream>>(shared, std::move(socket));
    // Placed and registered under the lock; both dropped by this function after it (dropping the
    // last reference to a session takes the lock). A session without a slot closes unanswered.
    std::shared_ptr<SessionBase> shed;
    {
        std::lock_guard lock(shared.mutex);
        if (Occupant* victim = shared.slots.enter(*session, address)) {
            const auto at = shared.live.find(static_cast<SessionBase*>(victim));
            if (at != shared.live.end())
                shed = at->second.lock();
        }
        if (session->kind() != SlotKind::None)
            session->start();
    }
    if (shed)
        shed->shed();
    shed.reset();
    session.reset();
    accept();
}

Listener::Listener(ListenerOptions options, std::shared_ptr<const Router> router)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(router))) {
    Impl& m = *impl_;
    const ListenerOptions& o = m.shared.options;
    const std::string where = o.host + ":" + std::to_string(o.port);
    if (o.tls_cert.empty() != o.tls_key.empty())
        throw std::invalid_argument("TLS precisa do certificado e da chave juntos");
    if (!o.tls_cert.empty()) {
        try {
            ssl::context ctx(ssl::context::tls_server);
            ctx.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                            ssl::context::no_sslv3 | ssl::context::no_tlsv1 |
                            ssl::context::no_tlsv1_1 | ssl::context::single_dh_use);
            // TLS 1.2 with forward secrecy and authenticated encryption only: no static-RSA key
            // exchange (a stolen key would open every recorded session) and no CBC suites.
            // TLS 1.3 has nothing else to offer.
            if (SSL_CTX_set_cipher_list(ctx.native_handle(),
                                        "ECDHE+AESGCM:ECDHE+CHACHA20:!aNULL") != 1)
                throw std::runtime_error("Não foi possível escolher as cifras TLS.");
            SSL_CTX_set_options(ctx.native_handle(), SSL_OP_CIPHER_SERVER_PREFERENCE);
            ctx.use_certificate_chain_file(o.tls_cert);
            ctx.use_private_key_file(o.tls_key, ssl::context::pem);
            m.shared.tls.emplace(std::move(ctx));
        } catch (const boost::system::system_error& e) {
            throw std::runtime_error("Não foi possível ler o certificado ou a chave TLS (" +
                                     o.tls_cert + ", " + o.tls_key + "): " + e.what());
        }
    }
    try {
        tcp::resolver resolver(*m.shared.contexts[0]);
        const auto endpoint =
            resolver.resolve(o.host, std::to_string(o.port), tcp::resolver::passive)
                .begin()
                ->endpoint();
        m.acceptor.open(endpoint.protocol());
        // Without SO_REUSEPORT: a second server on the same port must fail, not share it.
        m.acceptor.set_option(net::socket_base::reuse_address(true));
        m.acceptor.bind(endpoint);
        m.acceptor.listen(1024);
        m.port = m.acceptor.local_endpoint().port();
    } catch (const boost::system::system_error& e) {
        throw std::runtime_error("Não foi possível escutar em " + where + ": " + e.what());
    }
    m.accept();
    for (auto& c : m.shared.contexts)
        m.io.emplace_back([&c] { c->run(); });
}

Listener::~Listener() {
    stop();
}

int Listener::port() const {
    return impl_->port;
}

void Listener::stop() {
    Impl& m = *impl_;
    if (m.stopped.exchange(true))
        return;
    m.shared.stopping = true;
    // Closed before stop() returns: a client connecting afterwards must find nobody there.
    std::promise<void> closed;
    net::post(m.acceptor.get_executor(), [&m, &closed] {
        beast::error_code ignored;
        m.acceptor.close(ignored);
        m.retry.cancel();
        closed.set_value();
    });
    closed.get_future().wait();
    std::vector<std::shared_ptr<SessionBase>> sessions;
    {
        std::lock_guard lock(m.shared.mutex);
        for (auto& [_, weak] : m.shared.live)
            if (auto s = weak.lock())
                sessions.push_back(std::move(s));
    }
    // Outside the lock: dropping the last reference to a session takes it.
    for (auto& s : sessions)
        s->on_stop();
    sessions.clear();
    {
        // Each connection left ends within its deadlines: answering, or reading and closing.
        std::unique_lock lock(m.shared.mutex);
        m.shared.all_closed.wait(lock, [&] { return m.shared.live.empty(); });
    }
    for (auto& g : m.guards)
        g.reset();
    for (auto& c : m.shared.contexts)
        c->stop();
    for (auto& t : m.io)
        t.join();
    m.shared.workers.join();
    m.shared.file_workers.join();
}

} // namespace objv::server::http
