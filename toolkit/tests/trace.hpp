// Records the events of a record set and of a data source bound to it, as short texts, so that
// tests can compare whole sequences.
#pragma once

#include "objv/toolkit/data_source.hpp"

#include <string>
#include <vector>

namespace objv::tk::testing {

struct Trace {
    std::vector<std::string> events;

    void hook(RecordSet& rs, DataSource& ds) {
        const auto on = [this](std::function<void(RecordSet&)>& slot, std::string name) {
            slot = [this, name](RecordSet&) { events.push_back(name); };
        };
        on(rs.before_insert, "before_insert");
        on(rs.after_insert, "after_insert");
        on(rs.on_new_record, "new_record");
        on(rs.before_edit, "before_edit");
        on(rs.after_edit, "after_edit");
        on(rs.before_post, "before_post");
        on(rs.after_post, "after_post");
        on(rs.before_delete, "before_delete");
        on(rs.after_delete, "after_delete");
        on(rs.before_cancel, "before_cancel");
        on(rs.after_cancel, "after_cancel");
        on(rs.after_scroll, "after_scroll");
        on(rs.after_open, "after_open");
        on(rs.before_close, "before_close");
        on(rs.after_close, "after_close");
        ds.on_state_change = [this](DataSource& s) {
            events.push_back("state:" + std::string(state_name(s.state())));
        };
    }
};

// A daily-target-like set: a day text and a value.
inline void declare_day_fields(RecordSet& rs) {
    rs.add_field("DIA", wire::FieldType::String, 2);
    rs.add_field("VALOR", wire::FieldType::Float);
}

inline wire::DataPacket day_packet(std::vector<std::pair<std::string, double>> rows) {
    wire::DataPacket p;
    p.fields = {{"DIA", wire::FieldType::String, 2}, {"VALOR", wire::FieldType::Float, 0}};
    for (auto& [day, value] : rows)
        p.rows.push_back({day, value});
    return p;
}

} // namespace objv::tk::testing
