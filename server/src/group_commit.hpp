// Group commit: concurrent writers that wait for the one write lock share one transaction.
//
// SQLite lets one writer in at a time, and each commit costs a journal write and, at times, a
// sync: with every writer committing on its own, writers spend most of their time queued. Here
// the writer that finds the lock free leads: it takes every change queued so far, runs each in
// a savepoint of one transaction on its own connection, commits once and hands each writer its
// own outcome. A refused change is rolled back to its savepoint alone, so its neighbours are
// still committed; when the transaction itself fails (its start or its commit), no change of the
// group was written and every writer gets that failure.
#pragma once

#include "connection.hpp"

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

namespace objv::server {

class GroupCommit {
public:
    using Change = std::function<void(Connection&)>;

    // Runs `change` on `c` or on the connection of a writer leading at the same moment, and
    // returns once it is committed; rethrows what the change threw, or the failure of the
    // transaction. `change` must write through the connection it is given.
    void run(Connection& c, const Change& change);

    // Changes waiting for the next group (a group being written is not counted).
    std::size_t waiting() const;

private:
    // Each writer waits on its own condition, woken when its change is written or when it is
    // its turn to lead: one wake-up per writer, where waking every writer on each commit
    // woke the ones still queued for nothing, and on a busy machine each wake-up waits for the
    // scheduler.
    struct Job {
        const Change* change = nullptr;
        std::exception_ptr error;
        bool done = false; // under mutex_
        bool lead = false; // under mutex_: handed the lead for the next group
        std::condition_variable wake;
    };
    static void lead(Connection& c, const std::vector<Job*>& group);

    mutable std::mutex mutex_;
    // Each waiting writer holds a pooled connection, so a group holds at most as many changes
    // as the pool has connections.
    std::vector<Job*> queue_;
    bool leading_ = false;
};

} // namespace objv::server
