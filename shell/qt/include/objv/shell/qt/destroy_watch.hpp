// Tells when a control is destroyed. The toolkit reports no such event (a form dropped by
// Application::reset() simply goes), but a control's observer list goes with it, and with the
// list every callback it holds: the watch keeps a token in one such callback and runs its
// function when the token is destroyed with the list.
#pragma once

#include "objv/toolkit/control.hpp"

#include <functional>
#include <memory>

namespace objv::shell::qt {

class DestroyWatch {
public:
    DestroyWatch(tk::Control& control, std::function<void()> gone);
    // Stops watching; `gone` does not run.
    ~DestroyWatch();
    DestroyWatch(const DestroyWatch&) = delete;
    DestroyWatch& operator=(const DestroyWatch&) = delete;

private:
    struct Token {
        std::shared_ptr<bool> cancelled;
        std::function<void()> gone;
        ~Token() {
            if (!*cancelled && gone)
                gone();
        }
    };
    std::shared_ptr<bool> cancelled_;
    tk::Subscription sub_;
};

} // namespace objv::shell::qt
