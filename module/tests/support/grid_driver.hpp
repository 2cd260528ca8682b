// The person working in a grid, one step at a time. Each step is one action of the person: the
// person clicks into the grid first when it does not hold the focus (which may be refused), and a
// refused step shows its message and ends as the application ends it. A step returns false when
// the action ended with an error.
#pragma once

#include "objv/toolkit/toolkit.hpp"

#include <functional>
#include <string>

namespace objv::test {

class GridDriver {
public:
    // Runs an action as the person: a silent abort swallowed, any other error shown.
    using Act = std::function<bool(const std::function<void()>&)>;

    GridDriver(tk::Grid& grid, Act act) : grid_(grid), act_(std::move(act)) {}

    bool append() {
        return step([](tk::Grid& g) { g.user_append(); });
    } // Insert
    bool post() {
        return step([](tk::Grid& g) { g.user_post(); });
    } // Enter
    bool cancel() {
        return step([](tk::Grid& g) { g.user_cancel(); });
    } // Esc
    bool remove() {
        return step([](tk::Grid& g) { g.user_delete(); });
    } // Ctrl+Delete
    bool button() {
        return step([](tk::Grid& g) { g.user_edit_button(); });
    }
    // Moves to the field's column; the column being left runs its exit rule.
    bool column(const std::string& field) {
        return step([&](tk::Grid& g) { g.user_select_column(field); });
    }
    // Types the text over the selected cell, key by key.
    bool type(const std::string& text) {
        return step([&](tk::Grid& g) { g.user_type_cell(text); });
    }
    // The field's column chosen and the text typed into it (nothing typed when empty).
    void enter(const std::string& field, const std::string& text) {
        column(field);
        if (!text.empty())
            type(text);
    }

    tk::Grid& grid() const { return grid_; }

private:
    bool step(const std::function<void(tk::Grid&)>& action) {
        return act_([&] {
            if (grid_.form()->active_control() == &grid_ || grid_.form()->user_focus(grid_))
                action(grid_);
        });
    }

    tk::Grid& grid_;
    Act act_;
};

} // namespace objv::test
