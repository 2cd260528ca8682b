// A request to the configured application server besides its calls (a file sent for import, a
// file received from an export), with the signed-in session's token, as the server connection
// sends it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace objv::host {

struct ServerReply {
    int status = 0;    // the HTTP status; 0 when no answer came
    std::string body;  // as the server sent it
    std::string error; // when no answer came: why, for the person
    std::vector<std::pair<std::string, std::string>> headers;

    // The value of the header `name` (any case), "" when absent.
    std::string header(std::string_view name) const;
};

// POSTs `body` to `target` (a path with its query) of shell_config()'s server. A refusal for
// want of a session asks the person to sign in (server_sign_in()) and sends once more.
ServerReply post_to_server(const std::string& target, const std::string& body,
                           const std::string& content_type, int timeout_seconds);

// Takes the next piece of a reply's body; false stops the transfer.
using BodySink = std::function<bool(std::string_view piece)>;

// As above, but the body of a reply with status 200 goes to `sink` piece by piece as it arrives,
// never whole in memory (ServerReply::body stays empty). The body of any other reply is kept in
// ServerReply::body. A transfer cut short (by the server, the network or the sink) is a reply
// with status 0: what the sink took by then is not the whole body.
ServerReply post_to_server(const std::string& target, const std::string& body,
                           const std::string& content_type, int timeout_seconds,
                           const BodySink& sink);

} // namespace objv::host
