#include "storage.hpp"

#include <algorithm>

namespace objv::server {

Storage::Storage(const std::string& url, std::size_t connections)
    : url_(url), dialect_(parse_database_url(url).dialect),
      pool_(std::max<std::size_t>(connections, 1)) {
    for (std::size_t i = 0; i < std::max<std::size_t>(connections, 1); ++i)
        open_session(pool_.at(i), url_);
}

void Storage::reconnect(soci::session& sql) noexcept {
    try {
        sql.close();
        open_session(sql, url_);
    } catch (...) {
        // Still unreachable: the next call reports the failure and tries again.
    }
}

} // namespace objv::server
