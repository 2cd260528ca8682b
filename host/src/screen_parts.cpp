/*
 * Builds the controls and query fields that screens have in common, so that each screen states
 * only names, places and texts. The add functions create the control on the form under the given
 * parent, set it up and return a reference for further changes. The last two functions serve
 * code-and-name queries: one declares the fields before opening, the other reads a text
 * afterwards.
 */
#include "objv/host/screen_parts.hpp"

namespace objv::host {

tk::Label& add_label(tk::Form& f, const char* name, tk::Control* parent, tk::Bounds b,
                     const char* caption) {
    auto& l = f.add<tk::Label>(name, parent);
    l.set_bounds(b);
    l.set_caption(caption);
    return l;
}

TBtnPesquisa& add_lookup(tk::Form& f, const char* name, tk::Control* parent, tk::Bounds b,
                         const char* title, tk::DataSource* source, tk::Edit* associate) {
    auto& btn = f.add<TBtnPesquisa>(name, parent);
    btn.set_bounds(b);
    btn.set_hint("Pesquisar");
    // EmptyError is not set here, so an empty lookup shows the catalogue's message unless the
    // screen fills it in.
    btn.Title = title;
    // May be null: TBtnPesquisa::Execute treats that like a source without rows.
    btn.DataSource = source;
    btn.Associate = associate;
    return btn;
}

tk::Edit& add_name_box(tk::Form& f, const char* name, tk::Control* parent, tk::Bounds b,
                       std::optional<int> tab_order) {
    auto& e = f.add<tk::Edit>(name, parent);
    e.set_bounds(b);
    // Disabled and in the button face colour: the box shows a name and takes no typing.
    e.set_enabled(false);
    e.set_color(tk::Color::BtnFace);
    // A wider window shows more of the name.
    e.set_anchors(tk::AnchorLeft | tk::AnchorTop | tk::AnchorRight);
    // Without a value, the tab order the form gave the box stands.
    if (tab_order)
        e.set_tab_order(*tab_order);
    return e;
}

tk::GroupBox& add_group(tk::Form& f, const char* name, tk::Control* parent, tk::Bounds b,
                        const char* caption, int tab_order) {
    auto& g = f.add<tk::GroupBox>(name, parent);
    g.set_caption(caption);
    g.set_bounds(b);
    g.set_tab_order(tab_order);
    return g;
}

tk::RadioButton& add_radio(tk::Form& f, const char* name, tk::Control* parent, tk::Bounds b,
                           const char* caption, int tab_order) {
    auto& r = f.add<tk::RadioButton>(name, parent);
    r.set_caption(caption);
    r.set_bounds(b);
    r.set_tab_order(tab_order);
    return r;
}

void add_code_name_fields(TADOIBQuery& q, const char* code, int code_size, const char* name,
                          int name_size) {
    // Call this before Open, which takes the declared fields as the result's layout and matches
    // them to columns by name, ignoring case.
    q.Query().add_field(code, wire::FieldType::String, code_size).set_display_label("Código");
    q.Query().add_field(name, wire::FieldType::String, name_size).set_display_label("Nome");
}

std::string first_row_text(TADOIBQuery& q, const char* field) {
    // Gives an empty text for a closed query as well as for one without rows, so field() is
    // reached only when there is a row to read.
    return q.IsEmpty() ? std::string() : q.Query().field(field).as_string();
}

} // namespace objv::host
