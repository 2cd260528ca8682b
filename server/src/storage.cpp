#include "storage.hpp"

#include <algorithm>

namespace objv::server {

Storage::Storage(const std::string& url, std::size_t connections)
    : url_(url), dialect_(parse_database_url(url).dialect),
      pool_(std::max<std::size_t>(connections, 1)) {
    const std::size_t n = std::max<std::size_t>(connections, 1);
    for (std::size_t i = 0; i < n; ++i) {
        open_session(pool_.at(i), url_);
        connections_.push_back(std::make_unique<Connection>(
            pool_.at(i), dialect_, dialect_ == Dialect::SQLite ? &writers_ : nullptr));
    }
}

// The prepared statements go before the sessions they were prepared on.
Storage::~Storage() {
    connections_.clear();
}

void Storage::reconnect(std::size_t pos) noexcept {
    connections_[pos]->forget_statements();
    try {
        pool_.at(pos).close();
        open_session(pool_.at(pos), url_);
    } catch (...) {
        // Still unreachable: the next call reports the failure and tries again.
    }
}

} // namespace objv::server
