// Forms: a window that owns its controls, record sets and data sources, and keeps the focus.
//
// Focus: moving the focus from A to B runs A's focus_leaving() and on_exit, then on_exit of every
// container that holds A but not B, innermost first; then the focus is on B and on_enter runs for
// every container that holds B but not A, outermost first, then B's own, then B's
// focus_arrived(). If an exit handler throws, the move stops and the focus stays where it is at
// that moment (where the failing check put it, or on A) and the exception goes on. A focus move
// made inside a handler is a move of its own under the same rules; when a handler moved the
// focus elsewhere, the outer move ends there. A control that cannot take the focus (disabled,
// hidden, on an inactive tab sheet) is refused. A control that holds both A and B (A inside B,
// or B inside A) is neither left nor entered: only the controls the focus really leaves or
// enters run their handlers; focus_leaving() and focus_arrived() always run on A and B.
// A move made inside an exit handler starts where the outer move stands: the exits already
// run, and the one running, are not run again, and the control whose exit runs counts as still
// holding the focus (a panel whose check puts the focus on one of its editors is not entered
// again; only the editor is).
#pragma once

#include "objv/toolkit/control.hpp"
#include "objv/toolkit/data_source.hpp"
#include "objv/toolkit/errors.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace objv::tk {

enum class WindowKind { Normal, MdiChild, Dialog };
enum class WindowState { Normal, Minimized, Maximized };

class Form : public Control {
public:
    Form(std::string name, std::string class_name);
    ~Form() override;

    const std::string& class_name() const { return class_name_; }

    // Creates a control owned by this form inside `parent` (the form itself when null).
    template <typename T, typename... Args>
    T& add(std::string name, Control* parent = nullptr, Args&&... args) {
        auto owned = std::make_unique<T>(this, std::move(name), parent ? parent : this,
                                         std::forward<Args>(args)...);
        T& ref = *owned;
        adopt(std::move(owned));
        return ref;
    }
    RecordSet& add_record_set(std::string name);
    DataSource& add_data_source(std::string name, RecordSet* set = nullptr);

    // Lookup by exact name; null when absent.
    Control* find(std::string_view name) const;
    RecordSet* find_record_set(std::string_view name) const;
    DataSource* find_data_source(std::string_view name) const;
    // Lookup that throws Error naming the control when it is absent or of another type.
    template <typename T> T& get(std::string_view name) const {
        auto* c = dynamic_cast<T*>(find(name));
        if (!c)
            throw Error("no control named " + std::string(name) + " of the expected kind on " +
                        this->name());
        return *c;
    }
    const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }
    const std::vector<std::unique_ptr<RecordSet>>& record_sets() const { return record_sets_; }
    const std::vector<std::unique_ptr<DataSource>>& data_sources() const { return sources_; }

    WindowKind window_kind() const { return window_kind_; }
    void set_window_kind(WindowKind k) { window_kind_ = k; }
    WindowState window_state() const { return window_state_; }
    void set_window_state(WindowState s);
    int help_context() const { return help_context_; }
    void set_help_context(int v) { help_context_ = v; }
    const std::string& help_file() const { return help_file_; }
    void set_help_file(std::string v) { help_file_ = std::move(v); }

    // The focused control of this form (it keeps it while another window is active).
    Control* active_control() const { return focused_; }
    // Code moving the focus, under the rules above. Throws what a handler threw. Returns whether
    // the focus is on `target` afterwards.
    bool set_focus(Control& target);
    // The person clicking into a control or tabbing: the same move.
    bool user_focus(Control& target) { return set_focus(target); }
    // The focusable controls in tab order (depth first, by tab order within each container).
    std::vector<Control*> tab_sequence() const;
    // Tab and Shift+Tab: the next or previous control of the tab sequence.
    bool user_tab(bool backwards = false);
    // A shortcut key: clicks the effectively enabled menu item that has it. Returns whether one
    // was found.
    bool user_shortcut(int code);

    // Shows the form and brings it forward (the application activates it).
    void show();
    // Runs on_close; its handler decides whether the form is released (Application::release).
    void close();
    // Repaint request for renderers; the headless form only notifies.
    void repaint();

    std::function<void(Form&)> on_activate;
    std::function<void(Form&)> on_close;
    std::function<void(Form&)> on_show;

    // Reports every focus change: the control that lost it (or null) and the one that has it.
    [[nodiscard]] Subscription observe_focus(std::function<void(Form&, Control*, Control*)> cb) {
        return focus_observers_.subscribe(std::move(cb));
    }
    // Reports controls added after the form was built.
    [[nodiscard]] Subscription observe_controls(std::function<void(Form&, Control&)> cb) {
        return control_observers_.subscribe(std::move(cb));
    }

private:
    void adopt(std::unique_ptr<Control> c);
    void set_focused(Control* c);

    std::string class_name_;
    std::vector<std::unique_ptr<Control>> controls_;
    std::vector<std::unique_ptr<RecordSet>> record_sets_;
    std::vector<std::unique_ptr<DataSource>> sources_;
    Control* focused_ = nullptr;
    // Counts focus changes, so that a move can tell whether a handler moved the focus itself.
    std::uint64_t focus_serial_ = 0;
    // While a move runs its exit handlers: the control the focus is leaving at that moment,
    // and the controls whose exit handler is running, so that nested moves start from there.
    bool leaving_ = false;
    Control* leaving_at_ = nullptr;
    std::vector<Control*> exiting_;
    WindowKind window_kind_ = WindowKind::MdiChild;
    WindowState window_state_ = WindowState::Normal;
    int help_context_ = 0;
    std::string help_file_;
    ObserverList<Form&, Control*, Control*> focus_observers_;
    ObserverList<Form&, Control&> control_observers_;
};

} // namespace objv::tk
