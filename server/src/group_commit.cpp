#include "group_commit.hpp"

namespace objv::server {

void GroupCommit::run(Connection& c, const Change& change) {
    Job job;
    job.change = &change;
    std::unique_lock lock(mutex_);
    queue_.push_back(&job);
    if (leading_)
        job.wake.wait(lock, [&] { return job.done || job.lead; });
    if (!job.done) {
        // The lock was free, or the leader before handed it over (leading_ stays set then).
        leading_ = true;
        std::vector<Job*> group;
        group.swap(queue_);
        lock.unlock();
        lead(c, group);
        lock.lock();
        // Woken under the lock: a writer cannot return, and take its Job away, before this
        // function lets go of it.
        for (Job* j : group) {
            j->done = true;
            if (j != &job)
                j->wake.notify_one();
        }
        if (queue_.empty()) {
            leading_ = false;
        } else {
            queue_.front()->lead = true;
            queue_.front()->wake.notify_one();
        }
    }
    lock.unlock();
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
