#include "storage/wal_checkpointer.hpp"

#include "objv/server/database.hpp"

namespace objv::server {

namespace {

// The tail left for the copy that holds the writers off: a few groups of changes. Its two
// syncs (the log's, the database file's) are most of that copy's time.
constexpr int short_tail = 64;
// Copies beside the writers before what is left is copied with the writers held off anyway.
constexpr int max_passes = 4;

sqlite_api::sqlite3* native(soci::session& sql) {
    return static_cast<soci::sqlite3_session_backend*>(sql.get_backend())->conn_;
}

} // namespace

WalCheckpointer::WalCheckpointer(const std::string& url, std::mutex& writers, int pages)
    : own_(open_session(url)), writers_(writers), pages_(pages) {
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
    auto* c = static_cast<WalCheckpointer*>(self);
    c->log_pages_.store(pages, std::memory_order_relaxed);
    if (pages >= c->pages_) {
        {
            std::lock_guard lock(c->mutex_);
            c->due_ = true;
            c->wants_.store(true, std::memory_order_release);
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
        wants_.store(false, std::memory_order_release);
        // Commits from before the log started again may still ask.
        if (log_pages_.load(std::memory_order_relaxed) < pages_)
            continue;
        lock.unlock();
        // A log that readers still need is copied as far as it can be, and then the writers are
        // not held off: the log cannot start again before those readers end, and the next long
        // commit asks again. Otherwise what the writers add meanwhile is copied too, until the
        // tail is short or the passes run out, and the writers wait for the copy of the rest.
        bool whole = true;
        for (int pass = 0; pass < max_passes; ++pass) {
            int log = 0, copied = 0;
            whole = sqlite_api::sqlite3_wal_checkpoint_v2(native(*own_), nullptr,
                                                          SQLITE_CHECKPOINT_PASSIVE, &log,
                                                          &copied) == SQLITE_OK &&
                    copied == log;
            if (!whole || log_pages_.load(std::memory_order_relaxed) - copied <= short_tail)
                break;
        }
        if (whole) {
            wants_.store(true, std::memory_order_release);
            const std::lock_guard hold(writers_);
            wants_.store(false, std::memory_order_release);
            sqlite_api::sqlite3_wal_checkpoint_v2(native(*own_), nullptr, SQLITE_CHECKPOINT_PASSIVE,
                                                  nullptr, nullptr);
        }
        lock.lock();
    }
}

} // namespace objv::server
