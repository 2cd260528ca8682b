// Group commit: concurrent writers that wait for the one write lock share one transaction.
//
// SQLite lets one writer in at a time, and each commit costs a journal write and, at times, a
// sync: with every writer committing on its own, writers spend most of their time queued. Here
// the writer that finds the lock free leads: it takes every change queued so far, runs each in
// a savepoint of one transaction on its own connection, commits once and hands each writer its
// own outcome. A refused change is rolled back to its savepoint alone, so its neighbours are
// still committed; when the transaction itself fails (its start or its commit), no change of the
// group was written and every writer gets that failure.
//
// The writer that leads goes on with the changes that queued meanwhile, group after group, for
// up to max_extra_lead after its own change is committed: handing the lead to a writer that
// sleeps would leave the lock idle until the scheduler wakes it, on a busy machine about as long
// as a group takes. The bound is a time, not a number of groups, because a group that waits for
// the disk (synchronous=FULL) takes several times as long as one that does not.
//
// A writer whose change is in someone else's group spins before it sleeps, for about as long as
// recent groups took and never longer than max_spin: a group that does not wait for the disk
// takes tens of microseconds, less than going to sleep and being woken costs on a virtual
// machine, and its leader then has no one to wake. A group that waits for the disk takes longer
// than the bound, and its writers sleep at once. Spinning holds a CPU, so at most a quarter of
// the machine's CPUs spin at once (none on a machine of fewer than four).
#pragma once

#include "storage/connection.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace objv::server {

class GroupCommit {
public:
    using Change = std::function<void(Connection&)>;
    // What a leader reads to decide whether it has led long enough; a test passes a clock it
    // moves itself, so that the hand-over does not depend on how fast the machine is.
    using LeadClock = std::chrono::steady_clock::time_point (*)();

    explicit GroupCommit(LeadClock lead_clock = &std::chrono::steady_clock::now);

    // Runs `change` on `c` or on the connection of a writer leading at the same moment, and
    // returns once it is committed; rethrows what the change threw, or the failure of the
    // transaction. `change` must write through the connection it is given.
    void run(Connection& c, const Change& change);

    // Changes waiting for the next group (a group being written is not counted).
    std::size_t waiting() const;

    // How long a leader whose own change is committed goes on leading before it hands the
    // lead over: about what its own caller may wait for the others' (a group under way is
    // finished first).
    static constexpr std::chrono::microseconds max_extra_lead{300};

    // The longest a writer spins for its outcome before it sleeps.
    static constexpr std::chrono::microseconds max_spin{200};

private:
    // Each writer waits on a flag of its own, without the mutex: woken, it does not queue again
    // for the mutex that its waker may still hold. The leader holds it too, so it may wake a
    // writer that has already seen its outcome and gone.
    struct Job {
        explicit Job(const Change& c) : change(&c) {}
        const Change* change;
        std::exception_ptr error; // set by the leader before it says Done
        std::atomic<int> state{0};
    };
    enum : int { Queued = 0, Done = 1, Lead = 2 };
    using JobPtr = std::shared_ptr<Job>;
    static void lead(Connection& c, const std::vector<JobPtr>& group);
    static void tell(Job& job, int state);
    // Waits until the leader changes `job`'s state from Queued, and returns the new state.
    int await(Job& job);
    void lead_timed(Connection& c, const std::vector<JobPtr>& group);

    mutable std::mutex mutex_;
    std::vector<JobPtr> queue_;
    bool leading_ = false; // a writer leads, or has been handed the lead and is waking up
    // How long recent groups took, nanoseconds (a moving average the leaders keep).
    std::atomic<std::int64_t> group_ns_{0};
    std::atomic<int> spinning_{0};
    const int max_spinners_;
    const LeadClock lead_clock_;
};

} // namespace objv::server
