#include "group_commit.hpp"

namespace objv::server {

void GroupCommit::run(Connection& c, const Change& change) {
    Job job{&change, nullptr};
    std::unique_lock lock(mutex_);
    queue_.push_back(&job);
    while (!job.done) {
        if (leading_) {
            finished_.wait(lock);
            continue;
        }
        // Every job not yet done is still queued: a leader marks its group done before it
        // steps down.
        leading_ = true;
        std::vector<Job*> group;
        group.swap(queue_);
        lock.unlock();
        lead(c, group);
        lock.lock();
        for (Job* j : group)
            j->done = true;
        leading_ = false;
        finished_.notify_all();
    }
    if (job.error)
        std::rethrow_exception(job.error);
}

std::size_t GroupCommit::waiting() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void GroupCommit::lead(Connection& c, const std::vector<Job*>& group) {
    try {
        WriteTransaction tx(c);
        for (Job* job : group) {
            Savepoint change(c);
            try {
                (*job->change)(c);
            } catch (...) {
                job->error = std::current_exception();
                // Throws when the database cannot go back; the whole group then fails below.
                change.roll_back();
                continue;
            }
            change.release();
        }
        tx.commit();
    } catch (...) {
        // Nothing of the group was written: changes that went through get the failure too.
        for (Job* job : group)
            if (!job->error)
                job->error = std::current_exception();
    }
}

} // namespace objv::server
