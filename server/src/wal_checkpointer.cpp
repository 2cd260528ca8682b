#include "wal_checkpointer.hpp"

#include "objv/server/database.hpp"

namespace objv::server {

namespace {

// SQLite's own threshold for its automatic checkpoints.
constexpr int checkpoint_pages = 1000;

sqlite_api::sqlite3* native(soci::session& sql) {
    return static_cast<soci::sqlite3_session_backend*>(sql.get_backend())->conn_;
}

} // namespace

WalCheckpointer::WalCheckpointer(const std::string& url) : own_(open_session(url)) {
    thread_ = std::thread([this] { run(); });
}

WalCheckpointer::~WalCheckpointer() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void WalCheckpointer::watch(soci::session& sql) {
    // Replaces SQLite's automatic checkpoints on that connection (they use the same hook).
    sqlite_api::sqlite3_wal_hook(native(sql), &WalCheckpointer::on_commit, this);
}

int WalCheckpointer::on_commit(void* self, sqlite_api::sqlite3*, const char*, int pages) {
    if (pages >= checkpoint_pages) {
        auto* c = static_cast<WalCheckpointer*>(self);
        {
            std::lock_guard lock(c->mutex_);
            c->due_ = true;
        }
        c->wake_.notify_one();
    }
    return SQLITE_OK;
}

void WalCheckpointer::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return due_ || stop_; });
        if (stop_)
            return;
        due_ = false;
        lock.unlock();
        // A log that readers still need is copied as far as it can be; the next long commit
        // asks again.
        sqlite_api::sqlite3_wal_checkpoint_v2(native(*own_), nullptr, SQLITE_CHECKPOINT_PASSIVE,
                                              nullptr, nullptr);
        lock.lock();
    }
}

} // namespace objv::server
