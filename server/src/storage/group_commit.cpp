/*
 * Each writer's run() queues a Job under mutex_ and then either leads or blocks in await() until
 * tell() changes its state. The leader swaps out the whole queue, releases the mutex while lead()
 * writes the group, and takes it again to look for more work. Outcomes travel back through
 * job->error, which is set before the state changes.
 */
#include "storage/group_commit.hpp"

#include <algorithm>
#include <thread>

namespace objv::server {

namespace {

inline void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

} // namespace

// The division rounds down, so 8 CPUs give 2 spinners; an unknown CPU count is reported as 0 and
// gives none.
GroupCommit::GroupCommit(LeadClock lead_clock)
    : max_spinners_(static_cast<int>(std::thread::hardware_concurrency() / 4)),
      lead_clock_(lead_clock) {}

int GroupCommit::await(Job& job) {
    using clock = std::chrono::steady_clock;
    const std::chrono::nanoseconds group(group_ns_.load(std::memory_order_relaxed));
    if (group <= max_spin) {
        // The count goes up even for a writer refused a spin, so the decrement below runs either
        // way. A 40 µs average allows 120 µs of spinning, and a 90 µs one is cut to max_spin.
        if (spinning_.fetch_add(1, std::memory_order_relaxed) < max_spinners_) {
            // The group under way and then the writer's own, with room for a slow one.
            const auto until = clock::now() + std::min<clock::duration>(3 * group, max_spin);
            for (unsigned i = 1; job.state.load(std::memory_order_acquire) == Queued; ++i) {
                if (i % 64 == 0 && clock::now() >= until)
                    break;
                cpu_relax();
            }
        }
        spinning_.fetch_sub(1, std::memory_order_relaxed);
    }
    int state = Queued;
    while ((state = job.state.load(std::memory_order_acquire)) == Queued)
        job.state.wait(Queued, std::memory_order_acquire);
    return state;
}

void GroupCommit::lead_timed(Connection& c, const std::vector<JobPtr>& group) {
    const auto start = std::chrono::steady_clock::now();
    lead(c, group);
    const std::int64_t took =
        std::chrono::nanoseconds(std::chrono::steady_clock::now() - start).count();
    const std::int64_t before = group_ns_.load(std::memory_order_relaxed);
    // From 80 µs, a group of 160 µs moves the average to 90 µs. One leader at a time writes it, so
    // a separate load and store lose no update.
    group_ns_.store(before == 0 ? took : (7 * before + took) / 8, std::memory_order_relaxed);
}

void GroupCommit::tell(Job& job, int state) {
    // The release pairs with the acquire in await(), making job->error visible to the woken
    // writer.
    job.state.store(state, std::memory_order_release);
    job.state.notify_one();
}

void GroupCommit::run(Connection& c, const Change& change) {
    const auto job = std::make_shared<Job>(change);
    std::unique_lock lock(mutex_);
    queue_.push_back(job);
    if (leading_) {
        lock.unlock();
        if (await(*job) == Done) {
            if (job->error)
                std::rethrow_exception(job->error);
            return;
        }
        // Handed the lead (leading_ stayed set): the next group is there for this writer.
        lock.lock();
    }
    leading_ = true;
    std::vector<JobPtr> group;
    std::chrono::steady_clock::time_point own_committed;
    for (bool first = true;; first = false) {
        group.clear();
        group.swap(queue_);
        lock.unlock();
        lead_timed(c, group);
        if (first)
            own_committed = lead_clock_();
        for (const JobPtr& j : group)
            if (j != job)
                tell(*j, Done);
        lock.lock();
        // Checking the queue and clearing leading_ under one lock keeps a writer from queueing in
        // between and waiting with no leader.
        if (queue_.empty()) {
            leading_ = false;
            break;
        }
        if (lead_clock_() - own_committed >= max_extra_lead) {
            // The job stays queued, so the new leader's first group includes its own change.
            const JobPtr next = queue_.front();
            lock.unlock();
            tell(*next, Lead);
            break;
        }
    }
    if (lock.owns_lock())
        lock.unlock();
    if (job->error)
        std::rethrow_exception(job->error);
}

std::size_t GroupCommit::waiting() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void GroupCommit::lead(Connection& c, const std::vector<JobPtr>& group) {
    try {
        WriteTransaction tx(c);
        for (const JobPtr& job : group) {
            Savepoint change(c);
            try {
                (*job->change)(c);
            } catch (...) {
                // Stored before the rollback, so this writer keeps its own error even if
                // roll_back() throws.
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
        for (const JobPtr& job : group)
            if (!job->error)
                job->error = std::current_exception();
    }
}

} // namespace objv::server
