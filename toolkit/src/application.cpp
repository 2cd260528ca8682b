/*
 * Owns the program's forms, tracks the active one and the cursor, and runs user actions so that
 * Abort or a standard exception ends the action, not the program. Forms enter through adopt and
 * stay until they are released. A release is only queued: dispatch empties the queue through
 * process_releases once its action has ended, and nested dispatches leave that to the outermost
 * one.
 */
#include "objv/toolkit/application.hpp"

#include <algorithm>
#include <iostream>

namespace objv::tk {

Application& Application::instance() {
    static Application app;
    return app;
}

Application::~Application() {
    reset();
}

Form& Application::adopt(std::unique_ptr<Form> form) {
    Form& ref = *form;
    forms_.push_back(std::move(form));
    observers_.notify(AppEvent::FormAdded, &ref);
    return ref;
}

std::vector<Form*> Application::forms() const {
    std::vector<Form*> out;
    out.reserve(forms_.size());
    for (const auto& f : forms_)
        out.push_back(f.get());
    return out;
}

Form* Application::find_form(std::string_view name) const {
    for (const auto& f : forms_)
        if (f->name() == name || f->class_name() == name)
            return f.get();
    return nullptr;
}

bool Application::owns(const Form* f) const {
    return std::any_of(forms_.begin(), forms_.end(), [f](const auto& p) { return p.get() == f; });
}

void Application::activate(Form& f) {
    if (active_ == &f)
        return;
    active_ = &f;
    observers_.notify(AppEvent::FormActivated, &f);
    if (f.on_activate)
        f.on_activate(f);
}

void Application::release(Form& f) {
    if (std::find(pending_release_.begin(), pending_release_.end(), &f) == pending_release_.end())
        pending_release_.push_back(&f);
}

// A form leaves forms_ before it is destroyed, so observers of FormReleased still get a live
// object that owns() already denies. A queued pointer that matches no owned form is skipped
// without being dereferenced.
void Application::process_releases() {
    // A handler still on the stack may belong to a form waiting here: wait for the outermost
    // action to end.
    if (dispatch_depth_ > 0)
        return;
    // The front is read anew on each round, because an observer or a form's destructor may queue
    // or forget forms meanwhile.
    while (!pending_release_.empty()) {
        Form* f = pending_release_.front();
        pending_release_.erase(pending_release_.begin());
        auto it =
            std::find_if(forms_.begin(), forms_.end(), [f](const auto& p) { return p.get() == f; });
        if (it == forms_.end())
            continue;
        std::unique_ptr<Form> owned = std::move(*it);
        forms_.erase(it);
        if (active_ == f)
            active_ = nullptr;
        observers_.notify(AppEvent::FormReleased, f);
        owned.reset();
    }
}

void Application::forget(const Form* f) {
    if (active_ == f)
        active_ = nullptr;
    std::erase(pending_release_, f);
}

void Application::set_cursor(Cursor c) {
    if (cursor_ == c)
        return;
    cursor_ = c;
    observers_.notify(AppEvent::CursorChanged, nullptr);
}

bool Application::dispatch(const std::function<void()>& action) {
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
        Depth(const Depth&) = delete;
        Depth& operator=(const Depth&) = delete;
    };
    bool ok = false;
    {
        // This guard must be gone before process_releases runs: with the depth still at 1, even
        // the outermost action would release nothing.
        Depth guard(dispatch_depth_);
        try {
            action();
            ok = true;
        } catch (const Abort&) {
            // The message was shown by whoever aborted.
        } catch (const std::exception& e) {
            if (show_error)
                show_error(e.what());
            else
                std::cerr << e.what() << '\n';
        }
    }
    process_releases();
    return ok;
}

void Application::reset() {
    pending_release_.clear();
    active_ = nullptr;
    // Move the forms out first: a form's destructor calls back into forget().
    auto doomed = std::move(forms_);
    forms_.clear();
    // Forms go in reverse order of adoption, and forms_ is already empty, so lookups made by their
    // destructors find nothing.
    while (!doomed.empty())
        doomed.pop_back();
    active_ = nullptr;
}

} // namespace objv::tk
