// A data source links data-aware controls to a record set and reports its state.
#pragma once

#include "objv/toolkit/record_set.hpp"

namespace objv::tk {

class DataSource {
public:
    explicit DataSource(std::string name = {}, RecordSet* set = nullptr);
    ~DataSource();
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;

    const std::string& name() const { return name_; }
    RecordSet* record_set() const { return set_; }
    // Rebinding passes through Inactive: the state-change event runs for each real change of
    // state(), so it ends with the state of the set just bound.
    void set_record_set(RecordSet* set);
    // The bound set's state, or Inactive when none is bound or it is closed. The state-change
    // event also runs after a load that leaves the set browsing, over new rows.
    DataSetState state() const { return state_; }

    std::function<void(DataSource&)> on_state_change;
    // Runs when the current row or its values change, or the set is reloaded.
    std::function<void(DataSource&)> on_data_change;

    [[nodiscard]] Subscription observe(std::function<void(DataSource&, RecordSetEvent)> cb) {
        return observers_.subscribe(std::move(cb));
    }

    // Runs when this data source is destroyed, so that controls bound to it can let go.
    [[nodiscard]] Subscription observe_destroy(std::function<void(DataSource&)> cb) {
        return destroy_observers_.subscribe(std::move(cb));
    }

    // Data-aware controls register to take the focus for a field (see Field::focus_control).
    void add_focus_target(FieldFocusTarget* t);
    void remove_focus_target(FieldFocusTarget* t);

private:
    // Takes the bound set's state; the event runs when it changed or the set `reported` a
    // change itself (a reload).
    void update_state(bool reported);
    std::string name_;
    RecordSet* set_ = nullptr;
    DataSetState state_ = DataSetState::Inactive;
    Subscription sub_;
    std::vector<FieldFocusTarget*> targets_;
    ObserverList<DataSource&, RecordSetEvent> observers_;
    ObserverList<DataSource&> destroy_observers_;
};

} // namespace objv::tk
