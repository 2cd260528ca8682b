// TNetConnection: the connection to the application server, and calls by name on its server
// object over the wire encoding (JSON-RPC over HTTP, keep-alive, a timeout).
#pragma once

#include "objv/toolkit/control.hpp"
#include "objv/wire/packet.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace objv::host {

// One positional argument of a server call.
using ServerArg = std::variant<std::string, wire::Date, wire::ChangeSet, bool, double>;

// What a call returned: a data packet (possibly empty), or the server's failure text.
struct RawResult {
    bool ok = false;
    std::optional<wire::DataPacket> packet; // absent when the result was null or not a packet
    std::string error;                       // the text for the user when !ok
};

// The wire form of a call's arguments ([...] as JSON text), for transcripts and logs.
std::string format_args(const std::vector<ServerArg>& args);

// Observers and test hooks of every server call this process makes.
struct CallHooks {
    // Sees each call before it is sent (the script transcript prints it).
    std::function<void(const std::string& method, const std::vector<ServerArg>& args)> on_call;
    // May answer instead of the server (a scripted failure); nullopt sends the call.
    std::function<std::optional<RawResult>(const std::string& method,
                                           const std::vector<ServerArg>& args)>
        intercept;
};
CallHooks& call_hooks();

class TNetConnection;

// The connection's server object: calls by name.
class AppServer {
public:
    explicit AppServer(TNetConnection& c) : conn_(c) {}
    // A transport failure (no server, timeout, malformed answer) comes back as a failed result
    // with a clear text, like a server refusal; it never throws for those.
    RawResult call(const std::string& method, std::vector<ServerArg> args);

private:
    TNetConnection& conn_;
};

class TNetConnection : public tk::Component {
public:
    TNetConnection(tk::Form* f, std::string name, tk::Control* parent);
    ~TNetConnection() override;

    std::string ServerName;        // the path the calls go to, e.g. "Vnd06800.rdmObjtVenda"
    bool ThrowException = true;    // false: a failed connection attempt is not raised
    std::string Host;
    int Port = 0;
    int TimeoutSeconds = 30;
    // Runs at each opening, before the connection is made (the screen sets host and port).
    std::function<void(TNetConnection&)> BeforeConnect;

    // Opens the connection: runs BeforeConnect, then connects. A failure is raised as tk::Error
    // when ThrowException, else remembered in LastError() and Connected() stays false.
    void Open();
    void Close();
    bool Connected() const;
    const std::string& LastError() const { return last_error_; }
    // How many times a connection was opened (tests check that a second IniProc opens none).
    int OpenCount() const { return open_count_; }

    AppServer& Server() { return server_; }

    // Used by AppServer.
    RawResult send(const std::string& method, const std::vector<ServerArg>& args);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    AppServer server_;
    std::string last_error_;
    int open_count_ = 0;
};

} // namespace objv::host
