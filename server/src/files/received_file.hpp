// What the import routes share: a query's values and the received file as a file of its own.
#pragma once

#include <string>
#include <string_view>

namespace objv::server {

// The value of `name` in the query of `target` ("/path?a=1&b=2"), empty when absent.
std::string query_value(const std::string& target, std::string_view name);

// The body in a private spool file of its own, removed at the end: the readers take a path.
class BodyFile {
public:
    explicit BodyFile(const std::string& body);
    ~BodyFile();
    BodyFile(const BodyFile&) = delete;
    BodyFile& operator=(const BodyFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

} // namespace objv::server
