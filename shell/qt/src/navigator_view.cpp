/*
 * Shows a record navigator as a row of ten tool buttons. A click goes to the navigator through
 * act, and the enabled states are then read again from it. They are also read again when the data
 * source reports an event, or when the navigator gets another source or its enabled state changes.
 * After an insert, the focus moves to the grid that shows the same records.
 */
#include "objv/shell/qt/navigator_view.hpp"

#include "objv/shell/qt/glyphs.hpp"
#include "objv/shell/qt/value_text.hpp"
#include "objv/toolkit/form.hpp"

#include <QHBoxLayout>
#include <QToolButton>

#include <array>

namespace objv::shell::qt {

namespace {
struct NavInfo {
    tk::NavButton button;
    const char* hint;
};
// The order here is the order on screen, left to right, and the array's size sets the natural
// width: ten buttons of 22 give 220 by 25.
constexpr std::array<NavInfo, 10> nav_buttons = {{
    {tk::NavButton::First, "Primeiro"},
    {tk::NavButton::Prior, "Anterior"},
    {tk::NavButton::Next, "Próximo"},
    {tk::NavButton::Last, "Último"},
    {tk::NavButton::Insert, "Incluir"},
    {tk::NavButton::Delete, "Excluir"},
    {tk::NavButton::Edit, "Alterar"},
    {tk::NavButton::Post, "Gravar"},
    {tk::NavButton::Cancel, "Cancelar"},
    {tk::NavButton::Refresh, "Atualizar"},
}};
constexpr int kButton = 22;
} // namespace

NavigatorView::NavigatorView(FormView& form, tk::Navigator& nav, QWidget* host)
    : ControlView(form, nav, new QWidget(host)), nav_(nav) {
    auto* row = new QHBoxLayout(widget());
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (const auto& info : nav_buttons) {
        auto* b = new QToolButton(widget());
        // One name serves as the button's object name and, after "nav-", as the key of its icon.
        const std::string name(tk::nav_button_name(info.button));
        b->setObjectName(qstr(name));
        b->setIcon(glyph_icon("nav-" + name));
        b->setToolTip(QString::fromUtf8(info.hint));
        // Without this a click would move Qt's focus from the control in use to the button.
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumSize(kButton, kButton);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        row->addWidget(b);
        buttons_.emplace_back(info.button, b);
        const tk::NavButton which = info.button;
        QObject::connect(b, &QToolButton::clicked, b, [this, which] {
            act([this, which] {
                nav_.user_click(which);
                if (which == tk::NavButton::Insert)
                    focus_new_row();
            });
            // The click may have detached the view, for instance by closing the form, so this is
            // checked before the navigator is asked again.
            if (!detached())
                refresh();
        });
    }
    // Comes after the buttons are made, because bind ends in a refresh that walks buttons_.
    bind();
}

void NavigatorView::focus_new_row() {
    // The grid that shows the navigator's rows takes the focus on the new row's first cell the
    // person can type into, as if the person had clicked it.
    tk::Form* form = nav_.form();
    // Without a source, or when the set did not end up inserting, the focus stays where it is.
    tk::RecordSet* set = nav_.data_source() ? nav_.data_source()->record_set() : nullptr;
    if (!form || !set || set->state() != tk::DataSetState::Insert)
        return;
    for (const auto& c : form->controls()) {
        auto* grid = dynamic_cast<tk::Grid*>(c.get());
        if (!grid || grid->data_source() != nav_.data_source() || !grid->effectively_visible())
            continue;
        // If the focus is refused, the method gives up and does not try another grid.
        if (form->active_control() != grid && !form->user_focus(*grid))
            return;
        const auto& columns = grid->columns();
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const tk::Field* f = set->find_field(columns[i].field_name);
            // The index counts hidden columns too: with column 0 read-only, 1 hidden and 2
            // editable, 2 is selected. If no column qualifies, the grid keeps its selection.
            if (columns[i].visible && !columns[i].read_only && f && !f->read_only()) {
                grid->set_selected_index(static_cast<int>(i));
                break;
            }
        }
        return;
    }
}

QSize NavigatorView::natural_size() const {
    return QSize(kButton * static_cast<int>(nav_buttons.size()), kButton + 3);
}

QToolButton* NavigatorView::button(tk::NavButton which) const {
    for (const auto& [b, w] : buttons_)
        if (b == which)
            return w;
    return nullptr;
}

void NavigatorView::bind() {
    // The old subscription is dropped first, so a replaced source no longer refreshes this view.
    // The refresh below runs even without a source, so the buttons never keep the old one's state.
    source_sub_.reset();
    if (tk::DataSource* ds = nav_.data_source())
        source_sub_ = ds->observe([this](tk::DataSource&, tk::RecordSetEvent) {
            if (!detached())
                refresh();
        });
    refresh();
}

void NavigatorView::refresh() {
    for (const auto& [b, w] : buttons_)
        w->setEnabled(nav_.button_enabled(b));
}

void NavigatorView::apply(tk::Prop p) {
    ControlView::apply(p);
    if (detached())
        return;
    if (p == tk::Prop::DataSource)
        bind();
    else if (p == tk::Prop::Enabled)
        refresh();
}

} // namespace objv::shell::qt
