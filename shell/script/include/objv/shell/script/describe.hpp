// How a script sees values and controls: the texts expects compare and the lines dumps print.
// Dates are dd/mm/yyyy, numbers carry no trailing zeros ("150", "1500.5"), texts are as stored.
#pragma once

#include "objv/toolkit/toolkit.hpp"
#include "objv/wire/packet.hpp"

#include <string>
#include <vector>

namespace objv::shell::script {

std::string value_text(const wire::Value& v);
std::string yes_no(bool v);
std::string_view kind_name(tk::ControlKind kind);

// What `expect text` compares: an edit's text, a data text's field, a grid's selected cell (the
// text being typed, else the field's), otherwise the caption.
std::string control_text(const tk::Control& control);

// "NAME STATE N row(s), change log K", then one line per row "  FIELD=VALUE ...".
std::vector<std::string> dump_rows(const std::string& name, const tk::RecordSet& set);
// "NAME data-source on SET STATE" (or "on nothing").
std::string dump_source(const tk::DataSource& source);
// One line of the control's properties; a grid adds a line per column, a form its focus.
std::vector<std::string> dump_control(const tk::Control& control);

} // namespace objv::shell::script
