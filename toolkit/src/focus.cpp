// The focus rules of a form (see form.hpp): exits innermost first, enters outermost first, a
// throwing exit handler stops the move where the focus is at that moment, and a move made by
// a handler ends the outer one.
#include "objv/toolkit/form.hpp"

#include <algorithm>
#include <climits>

namespace objv::tk {

void Form::set_focused(Control* c) {
    Control* old = focused_;
    focused_ = c;
    ++focus_serial_;
    focus_observers_.notify(*this, old, c);
}

bool Form::set_focus(Control& target) {
    if (focused_ == &target)
        return true;
    if (target.form() != this || &target == this || !target.can_focus())
        return false;

    // Whatever happens, the caller's move (if any) finds its own state again.
    struct Restore {
        Form& f;
        bool leaving;
        Control* at;
        ~Restore() {
            f.leaving_ = leaving;
            f.leaving_at_ = at;
        }
    } restore{*this, leaving_, leaving_at_};

    const bool nested = leaving_;
    Control* const from = nested ? leaving_at_ : focused_;
    const auto serial = focus_serial_;
    const auto moved_elsewhere = [&] { return focus_serial_ != serial; };

    leaving_ = true;
    if (!nested && focused_) {
        leaving_at_ = focused_;
        focused_->focus_leaving();
        if (moved_elsewhere())
            return focused_ == &target;
    }
    // A and the containers that hold A but not B, innermost first.
    for (Control* c = from; c && c != this && !target.is_within(*c); c = c->parent()) {
        if (std::find(exiting_.begin(), exiting_.end(), c) != exiting_.end())
            continue; // its exit handler is the one that started this move
        leaving_at_ = c;
        exiting_.push_back(c);
        try {
            if (c->on_exit)
                c->on_exit(*c);
        } catch (...) {
            exiting_.pop_back();
            throw;
        }
        exiting_.pop_back();
        leaving_at_ = c->parent();
        if (moved_elsewhere())
            return focused_ == &target;
    }
    // A handler may have disabled or hidden the target on the way.
    if (!target.can_focus())
        return false;

    leaving_ = false;
    set_focused(&target);
    const auto arrived = focus_serial_;
    // The containers that hold B but not where the focus came from, outermost first, then B.
    std::vector<Control*> entered;
    for (Control* c = &target; c && c != this && !(from && from->is_within(*c)); c = c->parent())
        entered.push_back(c);
    std::reverse(entered.begin(), entered.end());
    for (Control* c : entered) {
        if (c->on_enter)
            c->on_enter(*c);
        if (focus_serial_ != arrived)
            return focused_ == &target;
    }
    target.focus_arrived();
    return focused_ == &target;
}

namespace {

void collect_tab_sequence(const Control& container, std::vector<Control*>& out) {
    std::vector<Control*> kids = container.children();
    // Controls without a tab order keep their creation order after those that have one.
    std::stable_sort(kids.begin(), kids.end(), [](const Control* a, const Control* b) {
        const int ka = a->tab_order() < 0 ? INT_MAX : a->tab_order();
        const int kb = b->tab_order() < 0 ? INT_MAX : b->tab_order();
        return ka < kb;
    });
    for (Control* c : kids) {
        if (c->can_focus() && c->tab_stop())
            out.push_back(c);
        collect_tab_sequence(*c, out);
    }
}

} // namespace

std::vector<Control*> Form::tab_sequence() const {
    std::vector<Control*> out;
    collect_tab_sequence(*this, out);
    return out;
}

bool Form::user_tab(bool backwards) {
    const auto seq = tab_sequence();
    if (seq.empty())
        return false;
    const auto n = static_cast<long>(seq.size());
    const auto it = std::find(seq.begin(), seq.end(), focused_);
    long next = 0;
    if (it == seq.end())
        next = backwards ? n - 1 : 0;
    else
        next = ((it - seq.begin()) + (backwards ? n - 1 : 1)) % n;
    return set_focus(*seq[static_cast<std::size_t>(next)]);
}

} // namespace objv::tk
