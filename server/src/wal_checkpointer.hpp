// Checkpoints of the SQLite write-ahead log, away from the writers.
//
// SQLite copies its log back into the database file (a checkpoint) inside the commit that finds
// the log past 1,000 pages: that commit, and every writer queued behind it, then waits for the
// copy and its sync. Here the pool's connections only tell, after each commit, how long the log
// is, and a thread with a connection of its own runs the checkpoint in passive mode, which never
// stops a writer or a reader.
#pragma once

#include <soci/soci.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace objv::server {

class WalCheckpointer {
public:
    // Opens the connection of its own on `url` (an SQLite URL) and starts the thread.
    explicit WalCheckpointer(const std::string& url);
    // Stops the thread; a checkpoint under way ends first.
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // Takes over the checkpoints of `sql`, a session on the same file, for as long as both live.
    void watch(soci::session& sql);

private:
    static int on_commit(void* self, sqlite_api::sqlite3*, const char*, int pages);
    void run();

    std::unique_ptr<soci::session> own_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool due_ = false;
    bool stop_ = false;
    std::thread thread_;
};

} // namespace objv::server
