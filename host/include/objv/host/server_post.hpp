// A request to the configured application server besides its calls (a file sent for import),
// with the signed-in session's token, as the server connection sends it.
#pragma once

#include <string>

namespace objv::host {

struct ServerReply {
    int status = 0;    // the HTTP status; 0 when no answer came
    std::string body;  // as the server sent it
    std::string error; // when no answer came: why, for the person
};

// POSTs `body` to `target` (a path with its query) of shell_config()'s server. A refusal for
// want of a session asks the person to sign in (server_sign_in()) and sends once more.
ServerReply post_to_server(const std::string& target, const std::string& body,
                           const std::string& content_type, int timeout_seconds);

} // namespace objv::host
