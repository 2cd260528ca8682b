// The small parts the screens' filters are built of: a label, a lookup button, a name box beside
// a code, a group box, a radio button, the code and name fields of a lookup query and the text it
// found. Each sets what every screen sets the same way; the bounds, captions and tab order stay the
// screen's.
#pragma once

#include "objv/host/lookup_button.hpp"
#include "objv/host/query.hpp"
#include "objv/toolkit/toolkit.hpp"

#include <optional>
#include <string>

namespace objv::host {

tk::Label& add_label(tk::Form& f, const char* name, tk::Control* parent, tk::Bounds b,
                     const char* caption);
// A lookup button with the hint "Pesquisar" over `source`, filling `associate`.
TBtnPesquisa& add_lookup(tk::Form& f, const char* name, tk::Control* parent, tk::Bounds b,
                         const char* title, tk::DataSource* source, tk::Edit* associate);
// A name box beside its code: display only, in the button face colour.
tk::Edit& add_name_box(tk::Form& f, const char* name, tk::Control* parent, tk::Bounds b,
                       std::optional<int> tab_order = std::nullopt);
tk::GroupBox& add_group(tk::Form& f, const char* name, tk::Control* parent, tk::Bounds b,
                        const char* caption, int tab_order);
tk::RadioButton& add_radio(tk::Form& f, const char* name, tk::Control* parent, tk::Bounds b,
                           const char* caption, int tab_order);
// The two string fields of a code-and-name lookup, labelled "Código" and "Nome".
void add_code_name_fields(TADOIBQuery& q, const char* code, int code_size, const char* name,
                          int name_size);
// The first row's text of a field, or an empty text when the query found nothing.
std::string first_row_text(TADOIBQuery& q, const char* field);

} // namespace objv::host
