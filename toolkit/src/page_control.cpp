/*
 * Keeps the active tab sheet: set_active_page() is the program's way, without on_change, and
 * user_select() adds the enabled and visible checks and the handler.
 */
#include "objv/toolkit/page_control.hpp"

namespace objv::tk {

std::vector<TabSheet*> PageControl::pages() const {
    std::vector<TabSheet*> out;
    for (Control* c : children())
        if (c->kind() == ControlKind::TabSheet)
            out.push_back(static_cast<TabSheet*>(c));
    return out;
}

// A null page is accepted and leaves none active; a sheet of another parent is ignored.
void PageControl::set_active_page(TabSheet* page) {
    if (page == active_ || (page && page->parent() != this))
        return;
    active_ = page;
    changed(Prop::ActivePage);
}

bool PageControl::user_select(TabSheet& page) {
    if (page.parent() != this || !page.enabled() || !page.visible() || !effectively_enabled())
        return false;
    if (&page == active_)
        return true;
    set_active_page(&page);
    if (on_change)
        on_change(*this);
    return true;
}

} // namespace objv::tk
