/*
 * Maps navigation buttons to calls on the record set behind a data source. button_enabled() works
 * out each answer from the set's current state, with nothing cached, and user_click() asks it
 * before acting, so a click never runs on a missing or closed set. The source is watched only for
 * its destruction, which unbinds the navigator.
 */
#include "objv/toolkit/grid.hpp"

#include <array>

namespace objv::tk {

namespace {

// The order must match the NavButton enumerators, because both conversions below use the value as
// the index.
constexpr std::array<std::string_view, 10> kNames = {
    "first", "prior", "next", "last", "insert", "delete", "edit", "post", "cancel", "refresh"};

} // namespace

std::string_view nav_button_name(NavButton b) {
    return kNames[static_cast<std::size_t>(b)];
}

std::optional<NavButton> parse_nav_button(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name)
            return static_cast<NavButton>(i);
    return std::nullopt;
}

void Navigator::set_data_source(DataSource* ds) {
    if (ds == source_)
        return;
    // The old subscription goes first, so that the former source's end cannot clear the new
    // source_.
    source_gone_.reset();
    source_ = ds;
    if (source_)
        source_gone_ = source_->observe_destroy([this](DataSource&) {
            source_ = nullptr;
            changed(Prop::DataSource);
        });
    changed(Prop::DataSource);
}

void Navigator::set_button_offered(NavButton b, bool offered) {
    bool& slot = offered_[static_cast<std::size_t>(b)];
    if (slot == offered)
        return;
    slot = offered;
    changed(Prop::Enabled);
}

bool Navigator::button_offered(NavButton b) const {
    return offered_[static_cast<std::size_t>(b)];
}

bool Navigator::button_enabled(NavButton b) const {
    const RecordSet* set = source_ ? source_->record_set() : nullptr;
    if (!effectively_enabled() || !button_offered(b) || !set || !set->active())
        return false;
    const bool editing = set->state() == DataSetState::Edit || set->state() == DataSetState::Insert;
    switch (b) {
    case NavButton::First:
    case NavButton::Prior:
        // recno() starts at 1 and is 0 for an empty set, so both move tests fail there; on row 5
        // of 5, Next and Last are off.
        return set->recno() > 1;
    case NavButton::Next:
    case NavButton::Last:
        return set->recno() < set->record_count();
    case NavButton::Insert:
        return !editing;
    case NavButton::Delete:
        return !set->is_empty();
    case NavButton::Edit:
        return !editing && !set->is_empty();
    case NavButton::Post:
    case NavButton::Cancel:
        return editing;
    case NavButton::Refresh:
        return !editing;
    }
    return false;
}

void Navigator::user_click(NavButton b) {
    if (!button_enabled(b))
        return;
    // button_enabled() has already proved source_ and its record set non-null.
    RecordSet& set = *source_->record_set();
    switch (b) {
    case NavButton::First:
        set.first();
        break;
    case NavButton::Prior:
        set.prior();
        break;
    case NavButton::Next:
        set.next();
        break;
    case NavButton::Last:
        set.last();
        break;
    case NavButton::Insert:
        set.insert();
        break;
    case NavButton::Delete:
        // Without a confirm_delete handler the row goes at once.
        if (!confirm_delete || confirm_delete(*this))
            set.delete_record();
        break;
    case NavButton::Edit:
        set.edit();
        break;
    case NavButton::Post:
        set.post();
        break;
    case NavButton::Cancel:
        set.cancel();
        break;
    case NavButton::Refresh:
        if (on_refresh)
            on_refresh(*this);
        break;
    }
}

} // namespace objv::tk
