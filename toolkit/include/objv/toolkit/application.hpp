// The application object: it owns the open forms, knows the active one and the screen cursor,
// releases forms after the handler that asked for it has returned, and runs the person's actions
// so that a silent abort is swallowed and any other error is shown.
#pragma once

#include "objv/toolkit/form.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace objv::tk {

enum class Cursor { Default, Busy };
enum class AppEvent { FormAdded, FormActivated, FormReleased, CursorChanged };

class Application {
public:
    static Application& instance();

    // Takes ownership of a form (forms owned by the application live until released).
    Form& adopt(std::unique_ptr<Form> form);
    template <typename T, typename... Args> T& create_form(Args&&... args) {
        auto f = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *f;
        adopt(std::move(f));
        return ref;
    }
    std::vector<Form*> forms() const;
    // By name or class name; null when absent.
    Form* find_form(std::string_view name) const;
    bool owns(const Form* f) const;

    Form* active_form() const { return active_; }
    // Brings the form forward. When it was not the active one, its on_activate runs (no focus
    // handler runs: each form keeps its own focused control).
    void activate(Form& f);
    // Destroys the form once the current action has ended: at the end of the outermost
    // dispatch, or by process_releases() outside any dispatch.
    void release(Form& f);
    void process_releases();

    Cursor cursor() const { return cursor_; }
    void set_cursor(Cursor c);

    // Runs one action of the person: a silent Abort is swallowed; an Error or other exception
    // is shown through show_error. Pending releases are processed afterwards. Returns whether the
    // action ended normally.
    bool dispatch(const std::function<void()>& action);

    // Set by the shell: how an unexpected error reaches the person.
    std::function<void(const std::string&)> show_error;

    [[nodiscard]] Subscription observe(std::function<void(AppEvent, Form*)> cb) {
        return observers_.subscribe(std::move(cb));
    }

    // Drops every form at once (tests, shell shutdown).
    void reset();

    ~Application();

private:
    friend class Form;
    Application() = default;
    // A form being destroyed leaves the application's lists.
    void forget(const Form* f);
    int dispatch_depth_ = 0;
    std::vector<std::unique_ptr<Form>> forms_;
    std::vector<Form*> pending_release_;
    Form* active_ = nullptr;
    Cursor cursor_ = Cursor::Default;
    ObserverList<AppEvent, Form*> observers_;
};

inline Application& app() {
    return Application::instance();
}

// Sets the busy cursor for its lifetime.
class BusyCursor {
public:
    BusyCursor() : previous_(app().cursor()) { app().set_cursor(Cursor::Busy); }
    ~BusyCursor() { app().set_cursor(previous_); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    Cursor previous_;
};

} // namespace objv::tk
