/*
 * Stands between a record set and whatever shows it: the set's events are repeated to the source's
 * own observers, and the focus targets registered here follow when the set is exchanged. The set
 * points back through its sources_ list, so both a switch and destruction must undo that link and
 * take the targets out. state_ remembers the state last reported, which is how repeats are held
 * back.
 */
#include "objv/toolkit/data_source.hpp"

#include <algorithm>

namespace objv::tk {

DataSource::DataSource(std::string name, RecordSet* set) : name_(std::move(name)) {
    set_record_set(set);
}

DataSource::~DataSource() {
    // Observers hear of the end first, while set_ and the targets are still in place, so they can
    // drop their pointers.
    destroy_observers_.notify(*this);
    if (set_) {
        for (FieldFocusTarget* t : targets_)
            set_->remove_focus_target(t);
        std::erase(set_->sources_, this);
    }
}

void DataSource::set_record_set(RecordSet* set) {
    if (set == set_)
        return;
    if (set_) {
        for (FieldFocusTarget* t : targets_)
            set_->remove_focus_target(t);
        std::erase(set_->sources_, this);
        sub_.reset();
        // Must be null before update_state, which reads the state from set_. Going from a set in
        // Edit to one in Insert thus runs on_state_change twice, first with Inactive.
        set_ = nullptr;
        // Through inactive, so that handlers see every step.
        update_state(false);
    }
    set_ = set;
    if (set_) {
        set_->sources_.push_back(this);
        for (FieldFocusTarget* t : targets_)
            set_->add_focus_target(t);
        sub_ = set_->observe([this](RecordSet&, RecordSetEvent e) {
            // A reload keeps the state but is reported all the same (see RecordSet's load).
            if (e == RecordSetEvent::StateChanged)
                update_state(true);
            else if (e == RecordSetEvent::Reloaded)
                update_state(false);
            observers_.notify(*this, e);
            if (e != RecordSetEvent::StateChanged && e != RecordSetEvent::FieldsChanged &&
                on_data_change)
                on_data_change(*this);
        });
        update_state(false);
    }
    observers_.notify(*this, RecordSetEvent::Reloaded);
    if (on_data_change)
        on_data_change(*this);
}

void DataSource::update_state(bool reported) {
    const DataSetState s = set_ ? set_->state() : DataSetState::Inactive;
    if (s == state_ && !reported)
        return;
    state_ = s;
    if (on_state_change)
        on_state_change(*this);
}

void DataSource::add_focus_target(FieldFocusTarget* t) {
    if (!t || std::find(targets_.begin(), targets_.end(), t) != targets_.end())
        return;
    // Kept here even without a set, so that the next set_record_set can register it.
    targets_.push_back(t);
    if (set_)
        set_->add_focus_target(t);
}

void DataSource::remove_focus_target(FieldFocusTarget* t) {
    std::erase(targets_, t);
    if (set_)
        set_->remove_focus_target(t);
}

} // namespace objv::tk
