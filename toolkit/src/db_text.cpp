/*
 * Shows one field of the source's current row. No text is stored: text() reads the field afresh on
 * each call, and a Prop::Text notification only says that reading again is worthwhile.
 */
#include "objv/toolkit/grid.hpp"

namespace objv::tk {

void DBText::set_data_source(DataSource* ds) {
    if (ds == source_)
        return;
    sub_.reset();
    source_gone_.reset();
    source_ = ds;
    if (source_) {
        // Tell renderers that the text may have changed whenever the row or its values do.
        sub_ = source_->observe([this](DataSource&, RecordSetEvent e) {
            if (e != RecordSetEvent::StateChanged)
                changed(Prop::Text);
        });
        // The source is not owned; without this its end would leave source_ dangling for text().
        source_gone_ = source_->observe_destroy([this](DataSource&) {
            sub_.reset();
            source_ = nullptr;
            changed(Prop::DataSource);
        });
    }
    changed(Prop::DataSource);
}

void DBText::set_field_name(std::string v) {
    if (field_ == v)
        return;
    field_ = std::move(v);
    changed(Prop::Text);
}

std::string DBText::text() const {
    RecordSet* set = source_ ? source_->record_set() : nullptr;
    // No set, a closed set and no current row all read as empty, as does an unknown field name
    // below.
    if (!set || !set->active() || set->recno() == 0)
        return {};
    const Field* f = set->find_field(field_);
    return f ? f->as_string() : std::string();
}

} // namespace objv::tk
