// A small observer list with RAII subscriptions, used by controls, record sets and the
// application so that a renderer (the Qt shell, the script transcript) can mirror every change.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace objv::tk {

// Ends the subscription when destroyed; safe to outlive the observed object.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& o) noexcept : cancel_(std::exchange(o.cancel_, nullptr)) {}
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            reset();
            cancel_ = std::exchange(o.cancel_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }
    void reset() {
        if (cancel_)
            std::exchange(cancel_, nullptr)();
    }

private:
    std::function<void()> cancel_;
};

template <typename... Args> class ObserverList {
public:
    using Callback = std::function<void(Args...)>;

    ObserverList() : alive_(std::make_shared<Slots>()) {}

    [[nodiscard]] Subscription subscribe(Callback cb) {
        auto id = next_id_++;
        alive_->push_back({id, std::move(cb)});
        std::weak_ptr<Slots> weak = alive_;
        return Subscription([weak, id] {
            if (auto slots = weak.lock())
                std::erase_if(*slots, [id](const auto& s) { return s.first == id; });
        });
    }

    void notify(Args... args) const {
        // Copy so that a callback may subscribe or unsubscribe while we iterate.
        auto slots = *alive_;
        for (auto& s : slots)
            s.second(args...);
    }

    bool empty() const { return alive_->empty(); }

private:
    using Slots = std::vector<std::pair<std::uint64_t, Callback>>;
    std::shared_ptr<Slots> alive_;
    std::uint64_t next_id_ = 1;
};

} // namespace objv::tk
