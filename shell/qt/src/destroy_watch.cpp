#include "objv/shell/qt/destroy_watch.hpp"

namespace objv::shell::qt {

DestroyWatch::DestroyWatch(tk::Control& control, std::function<void()> gone)
    : cancelled_(std::make_shared<bool>(false)) {
    auto token = std::make_shared<Token>();
    token->cancelled = cancelled_;
    token->gone = std::move(gone);
    // The callback does nothing; only its lifetime matters.
    sub_ = control.observe([token](tk::Control&, tk::Prop) {});
}

DestroyWatch::~DestroyWatch() {
    *cancelled_ = true;
    sub_.reset();
}

} // namespace objv::shell::qt
