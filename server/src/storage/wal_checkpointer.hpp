// Checkpoints of the SQLite write-ahead log, away from the writers.
//
// SQLite copies its log back into the database file (a checkpoint) inside the commit that finds
// the log past 1,000 pages: that commit, and every writer queued behind it, then waits for the
// copy and its sync. Here the pool's connections only tell, after each commit, how long the log
// is, and past a few thousand pages a thread with a connection of its own runs the checkpoint in
// passive mode, which never stops a writer or a reader.
//
// SQLite starts the log again from its beginning only when a writer begins while the whole log
// is in the database file. With writers committing back to back, a checkpoint that runs beside
// them never sees that moment, and the log grows without end: every commit then makes the file
// longer, which costs more than writing over what is there, and with synchronous=FULL each of its
// syncs also has the file's new size to write. So once the checkpoint has left a short tail, the
// thread holds this process's writers off (their mutex, see WriteTransaction) for the copy of
// that tail, and the next writer starts the log again.
#pragma once

#include <soci/soci.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace objv::server {

class WalCheckpointer {
public:
    // Past this many pages in the log a checkpoint is due: four times SQLite's own threshold
    // (16 MB of 4 KiB pages), as each checkpoint holds the writers off once, for about two
    // syncs of the disk.
    static constexpr int default_pages = 4000;

    // Opens the connection of its own on `url` (an SQLite URL) and starts the thread. `writers`
    // is the mutex this process's writers hold; it must outlive the checkpointer.
    WalCheckpointer(const std::string& url, std::mutex& writers, int pages = default_pages);
    // Stops the thread; a checkpoint under way ends first.
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // Takes over the checkpoints of `sql`, a session on the same file, for as long as both live.
    void watch(soci::session& sql);

    // True from the commit that finds the log long until the thread has taken that request,
    // and again while it waits for the writers' mutex. A writer that yields meanwhile behaves as
    // if that mutex were fair, whatever the scheduler does (the tests rely on it).
    bool wants_writers() const { return wants_.load(std::memory_order_acquire); }

private:
    static int on_commit(void* self, sqlite_api::sqlite3*, const char*, int pages);
    void run();

    std::unique_ptr<soci::session> own_;
    std::mutex& writers_;
    const int pages_;
    std::atomic<int> log_pages_{0}; // the log's length after the last commit
    std::atomic<bool> wants_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool due_ = false;
    bool stop_ = false;
    std::thread thread_;
};

} // namespace objv::server
