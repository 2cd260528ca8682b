/*
 * Reads single values out of a request's query and puts a request body on disk for readers that
 * need a path.
 */
#include "files/received_file.hpp"

#include "files/private_files.hpp"

#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace objv::server {

std::string query_value(const std::string& target, std::string_view name) {
    const std::size_t q = target.find('?');
    if (q == std::string::npos)
        return {};
    std::string_view rest(target);
    rest.remove_prefix(q + 1);
    while (!rest.empty()) {
        const std::size_t amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        const std::size_t eq = pair.find('=');
        // The name must match exactly and the first match wins; a name without "=" gives an empty
        // text, and the value is returned undecoded.
        if (pair.substr(0, eq) == name)
            return eq == std::string_view::npos ? std::string() : std::string(pair.substr(eq + 1));
        if (amp == std::string_view::npos)
            break;
        rest.remove_prefix(amp + 1);
    }
    return {};
}

BodyFile::BodyFile(const std::string& body) {
    int fd = -1;
    try {
        path_ = create_spool(import_spool_prefix, "", fd).string();
    } catch (const std::runtime_error&) {
        // The message of create_spool names the temporary folder, so a general one replaces it.
        throw std::runtime_error("Não foi possível guardar o arquivo recebido.");
    }
    std::size_t at = 0;
    // write may take fewer bytes than asked, so each call goes on from where the last one stopped;
    // an empty body leaves an empty file.
    while (at < body.size()) {
        const ssize_t n = ::write(fd, body.data() + at, body.size() - at);
        if (n <= 0) {
            ::close(fd);
            throw std::runtime_error("Não foi possível guardar o arquivo recebido.");
        }
        at += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

BodyFile::~BodyFile() {
    if (!path_.empty())
        std::remove(path_.c_str());
}

} // namespace objv::server
