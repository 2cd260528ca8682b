// Every action of the person reaches the model through here: the action runs inside the
// application's dispatch (a silent abort is swallowed, any other error is shown), and once the
// outermost action has ended the views put the Qt focus and state back where the model has them.
#pragma once

#include "objv/toolkit/observer.hpp"

#include <functional>

namespace objv::shell::qt {

class PersonActions {
public:
    // Runs one action of the person; returns whether it ended normally.
    static bool run(const std::function<void()>& action);
    // True while an action runs (including the modal dialogs it opens): Qt events that the
    // mirroring itself causes (focus moves, window activation) are then not the person's.
    static bool running();
    // Called after each outermost action.
    [[nodiscard]] static tk::Subscription after_action(std::function<void()> cb);
};

// Marks Qt changes the shell makes itself (mirroring the model), so that the event hooks do not
// take them for the person's.
class MirrorGuard {
public:
    MirrorGuard();
    ~MirrorGuard();
    MirrorGuard(const MirrorGuard&) = delete;
    MirrorGuard& operator=(const MirrorGuard&) = delete;
    static bool active();
};

} // namespace objv::shell::qt
