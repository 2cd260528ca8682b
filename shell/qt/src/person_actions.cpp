/*
 * Runs a user action through the application's dispatch and notifies subscribers when the
 * outermost action has finished. Two counters shared across this code, one for actions and one for
 * mirror guards, let callers ask whether either is under way.
 */
#include "objv/shell/qt/person_actions.hpp"

#include "objv/toolkit/application.hpp"

namespace objv::shell::qt {

namespace {
int action_depth = 0;
int mirror_depth = 0;

tk::ObserverList<>& after_observers() {
    static tk::ObserverList<> list;
    return list;
}
} // namespace

bool PersonActions::run(const std::function<void()>& action) {
    bool ok = false;
    {
        struct Depth {
            Depth() { ++action_depth; }
            ~Depth() { --action_depth; }
            Depth(const Depth&) = delete;
            Depth& operator=(const Depth&) = delete;
        } depth;
        ok = tk::app().dispatch(action);
    }
    // An action run from inside another still finds the depth at 1 here, so a nested pair notifies
    // once, after both are done.
    if (action_depth == 0)
        after_observers().notify();
    return ok;
}

bool PersonActions::running() {
    return action_depth > 0;
}

tk::Subscription PersonActions::after_action(std::function<void()> cb) {
    return after_observers().subscribe(std::move(cb));
}

MirrorGuard::MirrorGuard() {
    ++mirror_depth;
}
MirrorGuard::~MirrorGuard() {
    --mirror_depth;
}
bool MirrorGuard::active() {
    return mirror_depth > 0;
}

} // namespace objv::shell::qt
